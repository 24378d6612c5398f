#!/usr/bin/env bash
# Boots the guest (qemu-system-x86_64, pure TCG emulation) with a payload and prints its console.
#   tools/guest/boot.sh PAYLOAD_DIR OUT_DIR [TIME_LIMIT_SECONDS]
# PAYLOAD_DIR holds test.sh and whatever it needs; the guest sees it as /pexaro/payload and runs
# test.sh there as root. What the test leaves in /pexaro/out comes back in OUT_DIR/out; the
# console is OUT_DIR/console.log. The first run on a machine also makes the Wine prefix in the
# guest and keeps it as a cpio layer beside the cached root.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
payload=$(cd "$1" && pwd)
outdir=$2
limit=${3:-1200}
fail() { echo "guest: FAIL $*"; exit 1; }

command -v qemu-system-x86_64 >/dev/null || fail "qemu-system-x86_64 is missing: run tools/setup.sh"
command -v cpio >/dev/null || fail "cpio is missing: run tools/setup.sh"
[ -f "$payload/test.sh" ] || fail "$payload has no test.sh"

cache=$("$here/root.sh") || fail "the guest root could not be built"
[ -f "$cache/done" ] || fail "the guest root could not be built"

mkdir -p "$outdir"
outdir=$(cd "$outdir" && pwd)
stage="$outdir/stage"
rm -rf "$stage" "$outdir/out" "$outdir"/*.img "$outdir/console.log"
mkdir -p "$stage/pexaro/modules"
cp "$here/init" "$stage/pexaro/init"
cp -r "$payload" "$stage/pexaro/payload"
cp "$cache"/modules/*.ko "$stage/pexaro/modules/" 2>/dev/null || true
if [ ! -x "$cache/insmod" ] || [ "$here/insmod.c" -nt "$cache/insmod" ]; then
  gcc -static -Os -o "$cache/insmod" "$here/insmod.c" || fail "the static insmod did not build (gcc, libc6-dev)"
fi
cp "$cache/insmod" "$stage/pexaro/insmod"
(cd "$stage" && find . -print0 | cpio --null -o -H newc --quiet) > "$outdir/run.cpio"

# The initramfs: the root, the Wine prefix when one is cached, then this run's layer.
layers=("$cache/root.cpio")
drives=(-drive "file=$outdir/out.img,format=raw,if=virtio")
truncate -s 256M "$outdir/out.img"
if [ -f "$cache/prefix.cpio" ]; then
  layers+=("$cache/prefix.cpio")
else
  truncate -s 2G "$outdir/prefix.img"
  drives+=(-drive "file=$outdir/prefix.img,format=raw,if=virtio")
fi
layers+=("$outdir/run.cpio")
cat "${layers[@]}" > "$outdir/layers.img"

log="$outdir/console.log"
started=$SECONDS
# The guest keeps time by the emulated HPET, which follows the host's clock, not by the TSC: the
# TSC rate is calibrated at boot, and on a busy host a bad calibration made guest time run fast
# enough to end a scenario by its time limit long before the host had spent it.
qemu-system-x86_64 -nodefaults -no-user-config -display none -serial "file:$log" \
  -accel tcg,thread=multi -cpu Nehalem -smp 2 -m "${PEXARO_GUEST_MEMORY:-6G}" -no-reboot \
  -kernel "$cache/vmlinuz" -initrd "$outdir/layers.img" "${drives[@]}" \
  -append "console=ttyS0 rdinit=/pexaro/init panic=-1 quiet ${PEXARO_GUEST_CLOCK:-tsc=reliable clocksource=hpet}" </dev/null >"$outdir/qemu.log" 2>&1 &
qemu=$!
trap 'kill $qemu 2>/dev/null || true' EXIT

# Watch the console: the guest must reach init within the boot limit and finish within the
# overall limit; whatever happens, the console is printed as it comes.
boot_limit=${PEXARO_GUEST_BOOT_LIMIT:-300}
shown=0 reached=0
show() {
  local n
  n=$(wc -l < "$log" 2>/dev/null || echo 0)
  if [ "$n" -gt "$shown" ]; then sed -n "$((shown + 1)),${n}p" "$log" | tr -d '\r'; shown=$n; fi
}
while kill -0 $qemu 2>/dev/null; do
  sleep 2
  show
  if [ $reached = 0 ] && grep -q '^guest: init' "$log" 2>/dev/null; then reached=1; fi
  if [ $reached = 0 ] && [ $((SECONDS - started)) -gt "$boot_limit" ]; then
    fail "the guest never reached init in $boot_limit s (see $log)"
  fi
  if [ $((SECONDS - started)) -gt "$limit" ]; then
    fail "the guest did not finish in $limit s"
  fi
done
wait $qemu || true
show
trap - EXIT
rm -f "$outdir/layers.img"
[ $reached = 1 ] || { cat "$outdir/qemu.log"; fail "the guest stopped before init"; }
grep -q '^guest: done' "$log" || fail "the guest stopped before its init script finished"
echo "guest: ran $((SECONDS - started)) s in the emulator"

mkdir -p "$outdir/out"
tar -xf "$outdir/out.img" -C "$outdir" 2>/dev/null || echo "guest: nothing came back on the output disk"
if [ -f "$outdir/prefix.img" ]; then
  if grep -q '^guest: Wine prefix saved' "$log"; then
    rm -rf "$stage/prefix" && mkdir -p "$stage/prefix"
    tar -xf "$outdir/prefix.img" -C "$stage/prefix"
    (cd "$stage/prefix" && find . -print0 | cpio --null -o -H newc --quiet) > "$cache/prefix.cpio.new"
    mv "$cache/prefix.cpio.new" "$cache/prefix.cpio"
    echo "guest: Wine prefix kept as $(du -h "$cache/prefix.cpio" | cut -f1) for the next runs"
  fi
  rm -f "$outdir/prefix.img"
fi
rm -rf "$stage"
