#!/usr/bin/env bash
# End-to-end runs of the 64-bit plug-in inside the stand-in game under 64-bit Wine and Xvfb.
# Expects the win64 preset to be built, and the win32 one for the release zip. Prints each check
# and a closing "N passed, N failed".
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build/win64"
work="$root/build/wine"
game="$work/game"
shots="$work/shots"
# The game folder as a player leaves it: the release zip unpacked, its settings file and layout
# as shipped. The zip's plug-in is the 32-bit product, which 64-bit Wine cannot load: the 64-bit
# build of the same sources takes its place (the 32-bit guest run loads the zip's own).
. "$root/tests/wine/release_zip.sh"
rm -rf "$game"
unpack_release "$game" || { echo "wine: 0 passed, 1 failed"; exit 1; }
mkdir -p "$shots"
cp "$build/tests/wine/standin.exe" "$game/"
cp "$build/src/HalvexPexaro.asi" "$game/scripts/"
# Its track tool likewise, which the scene-path scenarios run as a player would.
cp "$build/src/pexaro-track.exe" "$game/tools/"
shipped_ini="$work/HalvexPexaro.shipped.ini"
cp "$game/scripts/HalvexPexaro.ini" "$shipped_ini"

export WINEPREFIX="$work/prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=/usr/lib/wine/wine64

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; /usr/lib/wine/wineserver -k 2>/dev/null' EXIT
export DISPLAY=$display
sleep 1
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  timeout 300 "$wine" wineboot --init >/dev/null 2>&1 || true
  /usr/lib/wine/wineserver -w 2>/dev/null || true
fi
# Each program starts on a fresh Wine server: one that is timing out after the last program can
# drop a new program's connection on its way out. (No persistent server: its background services
# would inherit and hold open the pipe that captures a program's output.)
settle() { /usr/lib/wine/wineserver -w 2>/dev/null || true; }

. "$root/tests/wine/scenario_result.sh"
total_pass=0 total_fail=0
for scenario in ${PEXARO_WINE_SCENARIOS:-unsupported full typed-overflow cyrillic rebind rebound autosave dismiss restore reoffer share-code huge-import even-speed recording record-first record-again scene-path scene-path-horizontal reset-frames}; do
  # "dismiss", "restore" and "reoffer" are restarts after "autosave", "record-again" after
  # "record-first": each starts from what the last run left.
  case $scenario in dismiss | restore | reoffer | record-again) ;; *) rm -rf "$game/scripts/Pexaro" ;; esac
  # "rebound" reads the keys "rebind" wrote; every other scenario starts from the shipped keys (with
  # ToggleCamera on F11 it would also start a recording).
  case $scenario in rebound) ;; *) cp "$shipped_ini" "$game/scripts/HalvexPexaro.ini" ;; esac
  echo "-- scenario $scenario"
  settle
  out=$(cd "$game" && timeout 240 "$wine" standin.exe "$scenario" "Z:${shots//\//\\}" 2>&1)
  code=$?
  count_scenario "$scenario" "$out" "$code"
done
# The Windows build of the command-line track tool, through the same checks as the native one.
echo "-- pexaro-track.exe"
settle
if cli=$(timeout 300 "$root/tests/cli/track_tool_test.sh" "$build/src/pexaro-track.exe" "$wine" 2>&1); then
  echo "PASS pexaro-track.exe: $(echo "$cli" | tail -n 1)"
  total_pass=$((total_pass + 1))
else
  echo "$cli" | tail -n 20
  echo "FAIL pexaro-track.exe"
  total_fail=$((total_fail + 1))
fi
echo "screenshots in $shots"
echo "wine: $total_pass passed, $total_fail failed"
[ "$total_fail" = 0 ]
