#!/usr/bin/env bash
# The include order of src/: every include of a project header, quoted or in angle brackets, must
# point at the file's own layer or one below it. Prints each offending line and fails on any.
#
#   host, hook     the host's addresses and the shared input types; the hooking kit (alone)
#   platform       the seam to the operating system
#   settings       the settings file and the tool settings
#   camera         camera math, free camera, view output
#   tracks         tracks, playback, track files (may use camera)
#   render         the render's clock, plan, blending and files (may use tracks and below)
#   ui             the overlay, over the records the app hands it (may use render and below)
#   app            frame step, actions, window input, camera update, start-up, tool state (may use ui)
#   cli            the command-line track tool, a program of its own over the tracks
#
# An include whose first folder is not a folder of src/ ("imgui.h", <nlohmann/json.hpp>, <sys/stat.h>)
# is a library's or the system's and is not checked.
# app/ declares no mutable global in its headers: its state is handed down from Tool().
# Usage: check_layers.sh [src folder]   (default: the project's src/)
set -euo pipefail
src=${1:-$(cd "$(dirname "$0")/.." && pwd)/src}

declare -A allowed=(
  [host]="host"
  [hook]="hook"
  [platform]="host platform"
  [settings]="host platform settings"
  [camera]="host platform settings camera"
  [tracks]="host platform settings camera tracks"
  [render]="host platform settings camera tracks render"
  [ui]="host platform settings camera tracks render ui"
  [app]="host platform settings camera tracks render ui app hook"
  [cli]="host platform settings camera tracks cli"
)

fail=0 checked=0
while IFS= read -r -d '' file; do
  rel=${file#"$src"/}
  layer=${rel%%/*}
  if [ -z "${allowed[$layer]+set}" ]; then
    echo "layers: $rel is in no declared layer"
    fail=1
    continue
  fi
  checked=$((checked + 1))
  while IFS=: read -r line target; do
    dir=${target%%/*}
    [ "$dir" = "$target" ] && continue  # a header beside it or a library's own ("imgui.h")
    [ -d "$src/$dir" ] || continue       # a library's ("nlohmann/json.hpp")
    if [ -z "${allowed[$dir]+set}" ]; then
      echo "layers: $rel:$line includes $target from no declared layer"
      fail=1
    elif [[ " ${allowed[$layer]} " != *" $dir "* ]]; then
      echo "layers: $rel:$line ($layer) includes $target ($dir), which it may not"
      fail=1
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' "$file" |
    sed -E 's/^([0-9]+):[^"<]*["<]([^">]+)[">].*/\1:\2/')
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) -print0 | sort -z)

# app/ hands its state down from the one accessor (Tool()): no header of app/ declares a mutable
# global for a step to reach past its arguments (a constant table is fine).
if [ -d "$src/app" ]; then
  while IFS= read -r hit; do
    echo "layers: ${hit#"$src"/}: app/ declares a global; hand the record down as an argument"
    fail=1
  done < <(grep -rnP '^\s*extern\s+((?!const\b|"C")|[^"]*[&])' "$src/app" --include='*.h' || true)
fi

if [ $fail = 0 ]; then
  echo "layers: $checked files include only their own layer or those below; app/ declares no global"
else
  exit 1
fi
