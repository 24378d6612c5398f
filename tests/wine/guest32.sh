#!/usr/bin/env bash
# End-to-end runs of the shipped 32-bit plug-in (scripts/HalvexPexaro.asi of the release zip
# that tools/build.sh puts in dist/, unpacked) inside the i686 stand-in game, under 32-bit Wine
# in an emulated Debian guest (tools/guest/). Runs the same scenarios as run.sh; prints each
# check and a closing "guest32: N passed, N failed".
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build/win32"
work="$root/build/guest32"
payload="$work/payload"
# autosave runs the background writer thread; dismiss, restore and reoffer are the restarts after
# it, each from what the last run left (record-again after record-first likewise); share-code
# takes the clipboard; recording keeps its flight on the background thread; scene-path draws the
# track into the picture of a 32-bit device through both of its projections, checks that
# Pexaro.log holds the FovScale measured from it, and projects the track's .chan made by the
# zip's 32-bit tools/pexaro-track.exe with that FovScale.
scenarios=${PEXARO_WINE_SCENARIOS:-unsupported full autosave dismiss restore reoffer share-code even-speed recording record-first record-again scene-path}

[ -f "$build/tests/wine/standin.exe" ] ||
  { echo "guest32: $build/tests/wine/standin.exe is missing: build the win32 preset"; echo "guest32: 0 passed, 1 failed"; exit 1; }
rm -rf "$payload"
# The game folder is the release zip unpacked, as players get it: its plug-in, settings and tools.
. "$root/tests/wine/release_zip.sh"
unpack_release "$payload/game" | sed 's/^/guest32: /'
[ "${PIPESTATUS[0]}" = 0 ] || { echo "guest32: 0 passed, 1 failed"; exit 1; }
cp "$build/tests/wine/standin.exe" "$payload/game/"
# Inside the guest: one Wine process a scenario, its output in a file (Wine's background
# processes would hold a pipe open) that is followed onto the console between markers.
cat > "$payload/test.sh" <<SCRIPT
cd /pexaro/payload/game || exit 1
mkdir -p /pexaro/out/shots
export WINEDEBUG=${PEXARO_GUEST_WINEDEBUG:--all}
for scenario in $scenarios; do
  case \$scenario in dismiss | restore | reoffer | record-again) ;; *) rm -rf scripts/Pexaro ;; esac
  echo "guest: scenario \$scenario"
  read -r began _ </proc/uptime
  : > /tmp/scenario.log
  tail -n +1 -f /tmp/scenario.log &
  follow=\$!
  timeout ${PEXARO_GUEST_SCENARIO_LIMIT:-900} /usr/lib/wine/wine standin.exe "\$scenario" 'Z:\\pexaro\\out\\shots' \\
    >>/tmp/scenario.log 2>&1
  code=\$?
  sleep 1
  kill \$follow
  wait \$follow 2>/dev/null
  read -r ended _ </proc/uptime
  echo "guest: scenario \$scenario took \$(( \${ended%%.*} - \${began%%.*} )) s of guest time"
  echo "guest: scenario \$scenario exit \$code"
done
SCRIPT

started=$SECONDS
"$root/tools/guest/boot.sh" "$payload" "$work" "${PEXARO_GUEST_LIMIT:-2100}" > "$work/boot.log" 2>&1
boot=$?
console="$work/console.log"
grep -E '^guest: (init|clock|Wine|ran|done|FAIL|no output|scenario .* took)|^guest root:' "$work/boot.log"

. "$root/tests/wine/scenario_result.sh"
total_pass=0 total_fail=0
for scenario in $scenarios; do
  echo "-- scenario $scenario (32-bit guest)"
  out=$(tr -d '\r' < "$console" 2>/dev/null | sed -n "/^guest: scenario $scenario\$/,/^guest: scenario $scenario exit/p")
  code=$(echo "$out" | sed -n 's/^guest: scenario .* exit \([0-9]*\)$/\1/p')
  count_scenario "$scenario" "$out" "$code" ", 124 is the time limit"
done
if [ $boot != 0 ]; then
  echo "FAIL the guest run: $(grep -E '^guest: FAIL' "$work/boot.log" | tail -n 1)"
  tail -n 30 "$work/boot.log"
  total_fail=$((total_fail + 1))
fi
[ -d "$work/out/shots" ] && echo "screenshots in $work/out/shots"
echo "guest32: run took $((SECONDS - started)) s"
echo "guest32: $total_pass passed, $total_fail failed"
[ "$total_fail" = 0 ]
