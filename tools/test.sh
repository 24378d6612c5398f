#!/usr/bin/env bash
# Sets up the machine, builds all three presets and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# Each phase's wall time, printed at the end (and when a phase fails).
phases=()
phase_started=$SECONDS
phase_name="setup"
phase() {
  phases+=("$(printf '%6d s  %s' $((SECONDS - phase_started)) "$phase_name")")
  phase_name=$1
  phase_started=$SECONDS
  echo "== $1"
}
report_phases() {
  phases+=("$(printf '%6d s  %s' $((SECONDS - phase_started)) "$phase_name")")
  echo "== time per phase"
  printf '%s\n' "${phases[@]}"
  printf '%6d s  in all\n' "$SECONDS"
}
trap report_phases EXIT
tools/setup.sh
jobs=$(nproc)

phase "include layers"
tools/check_layers.sh
# The check itself must catch a reach upwards: the camera including the tracks, quoted and in
# angle brackets, and the overlay including the app; and app/ declaring a global alias.
for seeded in 'camera/view_output.h:#include "tracks/track_player.h"' 'camera/view_output.h:#include <tracks/track_player.h>' \
  'ui/overlay.h:#include "app/actions.h"' 'app/tool_state.h:extern TrackPlayer& trackPlayer;'; do
  file=${seeded%%:*} include=${seeded#*:}
  scratch=$(mktemp -d)
  cp -r src "$scratch/"
  echo "$include" >>"$scratch/src/$file"
  if tools/check_layers.sh "$scratch/src" >/dev/null; then
    echo "FAIL: the layer check let ${file%%/*}/ $include"
    rm -rf "$scratch"
    exit 1
  fi
  rm -rf "$scratch"
done

phase "formatting"
tools/check_format.sh
# The check itself must catch an unformatted file, and name it.
scratch=$(mktemp -d)
cp -r .clang-format src tests bench tools "$scratch/"
printf 'namespace pexaro {\nint  SeededBadlyFormatted ( ) { return 0 ; }\n}\n' >>"$scratch/src/camera/view_output.cpp"
if tools/check_format.sh "$scratch" >"$scratch/format.log" || ! grep -q "src/camera/view_output.cpp" "$scratch/format.log"; then
  echo "FAIL: the format check let an unformatted src/camera/view_output.cpp through"
  rm -rf "$scratch"
  exit 1
fi
rm -rf "$scratch"

phase "motion tables"
# A motion value must come with its row (its word and its label): seeded as a third curve
# without a row and as one whose row has no label, the table's header must not compile. One
# translation unit with the native compiler; the header unseeded must compile, so that the
# failure is the seed's.
motion_compiles() {
  printf '#include "tracks/track_motion.h"\n' | c++ -std=c++20 -fsyntax-only -I"$1/src" -x c++ - 2>"$1/motion.log"
}
scratch=$(mktemp -d)
cp -r src "$scratch/"
if ! motion_compiles "$scratch"; then
  echo "FAIL: src/tracks/track_motion.h does not compile alone:"; cat "$scratch/motion.log"
  rm -rf "$scratch"
  exit 1
fi
header="$scratch/src/tracks/track_motion.h"
cp "$header" "$scratch/track_motion.h.orig"
for seeded in 'no row:one row per curve' 'no label:every motion value has a word and a label'; do
  case=${seeded%%:*} expected=${seeded#*:}
  cp "$scratch/track_motion.h.orig" "$header"
  sed -i 's/Centripetal = 1, Count }/Centripetal = 1, Chordal = 2, Count }/' "$header"
  [ "$case" = "no label" ] && sed -i 's/{"centripetal", "centripetal"}}/{"centripetal", "centripetal"}, {"chordal"}}/' "$header"
  if ! grep -q "Chordal = 2" "$header" || { [ "$case" = "no label" ] && ! grep -q '{"chordal"}' "$header"; }; then
    echo "FAIL: the motion seed ($case) no longer applies to src/tracks/track_motion.h"
    rm -rf "$scratch"
    exit 1
  fi
  if motion_compiles "$scratch" || ! grep -q "$expected" "$scratch/motion.log"; then
    echo "FAIL: a curve with $case compiled, or failed for another reason:"; cat "$scratch/motion.log"
    rm -rf "$scratch"
    exit 1
  fi
  grep -m1 "static assertion failed" "$scratch/motion.log"
done
rm -rf "$scratch"

phase "native build (Debug, ASan+UBSan)"
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"

phase "layer link check"
# The native build links every layer's library whole with only the layers below it
# (layer_link_<layer>). That link must fail on a reach upwards that no include shows: here the
# camera declaring and fetching the tool state, which only app/ defines, and the overlay calling the
# app's action runner.
seed="$root/build/layer-seed"
rm -rf "$seed"
mkdir -p "$seed"
cp -r CMakeLists.txt CHANGELOG.md cmake src tests bench resources tools "$seed/"
printf '\nnamespace pexaro {\nstruct ToolState;\nToolState& Tool();\nvoid* SeededUpwardReach() { return &Tool(); }\n}  // namespace pexaro\n' \
  >>"$seed/src/camera/view_output.cpp"
printf '\nnamespace pexaro {\nenum class ActionSource;\nbool RunAction(Action, ActionSource);\nbool SeededUpwardCall() { return RunAction(Action::PlayTrack, ActionSource{}); }\n}  // namespace pexaro\n' \
  >>"$seed/src/ui/camera_tab.cpp"
tools/check_layers.sh "$seed/src" >/dev/null
cmake -S "$seed" -B "$seed/build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DIMGUI_DIR="$root/.deps/imgui" >/dev/null
for layer in camera ui; do
  if cmake --build "$seed/build" -j "$jobs" --target layer_link_$layer >"$seed/build.log" 2>&1; then
    echo "FAIL: the layer link let $layer/ use a symbol of app/"
    exit 1
  fi
  grep -m1 "undefined reference" "$seed/build.log"
done
# The test programs below app/ link only their layer and those below: a track test that names
# the tool state's tracks does not link either.
printf '\nnamespace pexaro {\nstruct ToolState;\nToolState& Tool();\nvoid* SeededTestReach() { return &Tool(); }\n}  // namespace pexaro\n' \
  >>"$seed/tests/tracks/track_player_test.cpp"
if cmake --build "$seed/build" -j "$jobs" --target test_tracks >"$seed/build.log" 2>&1; then
  echo "FAIL: test_tracks linked a track test that uses the app's tool state"
  exit 1
fi
if ! grep -m1 "undefined reference to .pexaro::Tool()" "$seed/build.log"; then
  echo "FAIL: test_tracks did not build, but not for the seeded reach:"; tail -n 20 "$seed/build.log"
  exit 1
fi
rm -rf "$seed"

phase ".chan camera exports read by Blender's own importer"
if ! blender -b --factory-startup --python-exit-code 1 --python tests/cli/chan_blender_check.py -- \
  "$root/build/native/src/pexaro-track" "$root/build/chan" >"$root/build/chan.log" 2>&1; then
  grep -vE '^(Blender|Read prefs|$)' "$root/build/chan.log" | tail -n 30
  echo "FAIL: the .chan exports do not match in Blender"
  exit 1
fi
grep -E '^(PASS|FAIL|blender:)' "$root/build/chan.log"

phase "Windows builds (win32 product, win64 for Wine)"
for preset in win32 win64; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done

phase "product checks"
tests/build/check_product.sh build/win32/src/HalvexPexaro.asi
phase "release zip"
tests/build/check_release.sh build/win32

for script in tests/fuzz/run.sh tests/wine/run.sh tests/wine/guest32.sh; do
  if [ -x "$script" ]; then phase "$script"; "$script"; fi
done

phase "native tests"
ctest --preset native -j "$jobs"

phase "instruction-count guard (Release benchmarks under callgrind)"
tools/bench.sh --guard bench/instructions.baseline
