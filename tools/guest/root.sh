#!/usr/bin/env bash
# Builds the guest once a machine and caches it under <cache>/<key>/, keyed by the package list
# and this script: a Debian root with 32-bit Wine packed as an uncompressed cpio (the kernel
# unpacks it into RAM as the initramfs), the amd64 kernel that boots it and the virtio modules the
# init script loads. Packages come from the machine's own apt sources, read here at run time.
# The cache is machine-wide (PEXARO_GUEST_CACHE, by default /var/cache/pexaro-guest), so every
# clone on the machine (a CI run's fresh one too) shares one build; without write access there,
# it is build/guest in the tree, which is also where an older build of the same key is found.
# Progress goes to stderr; the cache folder is the only line on stdout.
set -euo pipefail
exec 3>&1 1>&2
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
fail() { echo "guest root: $*" >&2; exit 1; }

for tool in mmdebstrap cpio apt-get dpkg-deb sha256sum flock; do
  command -v "$tool" >/dev/null || fail "$tool is missing: run tools/setup.sh"
done
. /etc/os-release
suite=${PEXARO_GUEST_SUITE:-${VERSION_CODENAME:-}}
[ -n "$suite" ] || fail "cannot tell the Debian release from /etc/os-release"

mapfile -t packages < <(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$here/packages")
# Bump the layout number when what this script leaves in the cache changes.
layout=1
key=$( (echo "layout $layout"; cat "$here/packages") | sha256sum | cut -c1-16)
cache_root=${PEXARO_GUEST_CACHE:-/var/cache/pexaro-guest}
if [ -f "$root/build/guest/$key/done" ]; then
  cache_root="$root/build/guest"
elif ! mkdir -p "$cache_root" 2>/dev/null || [ ! -w "$cache_root" ]; then
  cache_root="$root/build/guest"
  mkdir -p "$cache_root"
fi
cache="$cache_root/$key"
# Two runs on one machine build it once: the second waits for the first and takes its cache.
exec 9>"$cache_root/$key.lock"
flock 9
if [ -f "$cache/done" ]; then
  echo "guest root: cached in $cache"
  echo "$cache" >&3
  exit 0
fi

# The machine's apt sources, in whichever of the two formats it keeps them.
sources=()
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] && grep -qE '^[[:space:]]*(deb |Types:.*\bdeb\b)' "$f" && sources+=("$f")
done
[ ${#sources[@]} -gt 0 ] || fail "no apt sources found under /etc/apt"

rm -rf "$cache"
mkdir -p "$cache"
work="$cache/tmp"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

echo "guest root: mmdebstrap $suite (${#packages[@]} packages) from ${sources[*]}"
started=$SECONDS
include=$(IFS=,; echo "${packages[*]}")
# i386 maintainer scripts fail with "Exec format error" on a host kernel without 32-bit
# support; the packages themselves unpack, and nothing in them needs their scripts to run.
timeout 1200 mmdebstrap --quiet --variant=essential --architectures=amd64,i386 --include="$include" \
  --dpkgopt='path-exclude=/usr/share/doc/*' --dpkgopt='path-exclude=/usr/share/man/*' \
  --dpkgopt='path-exclude=/usr/share/info/*' --dpkgopt='path-exclude=/usr/share/locale/*' \
  --dpkgopt='path-exclude=/usr/share/lintian/*' \
  "$suite" "$work/root" "${sources[@]}" > "$work/mmdebstrap.log" 2>&1 \
  || { tail -n 30 "$work/mmdebstrap.log" >&2; fail "mmdebstrap failed or took over 20 minutes"; }
[ -x "$work/root/usr/lib/wine/wine" ] || fail "the root has no 32-bit Wine (usr/lib/wine/wine)"
echo "guest root: packages in $((SECONDS - started)) s, $(du -sh "$work/root" | cut -f1)"

# The kernel: Debian's generic amd64 image (IA-32 emulation on), unpacked, not installed.
image=$(apt-cache depends linux-image-amd64 2>/dev/null | sed -n 's/.*Depends: \(linux-image-[0-9].*\)/\1/p' | head -n 1)
if [ -z "$image" ]; then
  apt-get update -qq || true
  image=$(apt-cache depends linux-image-amd64 | sed -n 's/.*Depends: \(linux-image-[0-9].*\)/\1/p' | head -n 1)
fi
[ -n "$image" ] || fail "apt knows no linux-image-amd64"
(cd "$work" && timeout 600 apt-get download -q -o APT::Sandbox::User=root "$image" >/dev/null) || fail "apt-get download $image failed"
dpkg-deb -x "$work"/linux-image-*.deb "$work/kernel"
cp "$work"/kernel/boot/vmlinuz-* "$cache/vmlinuz"
release=$(ls "$work/kernel/lib/modules")
mkdir -p "$cache/modules"
for m in virtio/virtio.ko virtio/virtio_ring.ko virtio/virtio_pci.ko virtio/virtio_pci_modern_dev.ko \
         virtio/virtio_pci_legacy_dev.ko block/virtio_blk.ko; do
  f=$(find "$work/kernel/lib/modules/$release/kernel/drivers" -path "*/$m*" | head -n 1)
  [ -n "$f" ] && cp "$f" "$cache/modules/"
done
echo "guest root: kernel $release"

started=$SECONDS
(cd "$work/root" && find . -print0 | cpio --null -o -H newc --quiet) > "$cache/root.cpio" \
  || fail "packing the root as cpio failed"
echo "guest root: packed $(du -h "$cache/root.cpio" | cut -f1) in $((SECONDS - started)) s"
printf '%s\n' "${packages[@]}" > "$cache/packages"
rm -rf "$work"
touch "$cache/done"
echo "$cache" >&3
