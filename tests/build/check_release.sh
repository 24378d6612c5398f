#!/usr/bin/env bash
# The release zip: its contents (check_release.py), the changelog gate of the build, and the
# same bytes from a second build. Expects the win32 preset to be built.
#   usage: check_release.sh [BUILD-DIR]   (default build/win32)
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/win32}
passed=0 failed=0
result() { if [ "$1" = 0 ]; then passed=$((passed + 1)); else echo "FAIL: $2"; failed=$((failed + 1)); fi; }

out=$(python3 "$root/tests/build/check_release.py" "$build" "$root")
code=$?
echo "$out" | grep -v ' passed, '
counts=$(echo "$out" | sed -n 's/^\([0-9]*\) passed, \([0-9]*\) failed$/\1 \2/p')
[ -n "$counts" ] || counts="0 1"
passed=$((passed + ${counts% *})) failed=$((failed + ${counts#* }))
[ $code = 0 ] || [ "${counts#* }" != 0 ] || { echo "FAIL: check_release.py exited $code"; failed=$((failed + 1)); }

# The build stops when CHANGELOG.md's top entry names another version than the project's.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
gate() { cmake -DCHANGELOG="$1" -DVERSION="$version" -P "$root/cmake/changelog.cmake" >"$scratch/gate.log" 2>&1; }
gate "$root/CHANGELOG.md"
result $? "the changelog gate refuses CHANGELOG.md for version $version: $(cat "$scratch/gate.log")"
# Each wrong top entry sits above a right one, which must not count; the last has no entry.
for top in "## [0.9] - 2026-01-01" "## Unreleased" "## [$version.1] - 2026-01-01" "## [${version}9] - 2026-01-01" \
  "## [$version]" ""; do
  if [ -n "$top" ]; then
    printf '# Changelog\n\n%s\n\n## [%s] - 2026-01-01\n' "$top" "$version" >"$scratch/CHANGELOG.md"
  else
    printf '# Changelog\n\nNothing yet.\n' >"$scratch/CHANGELOG.md"
  fi
  gate "$scratch/CHANGELOG.md"
  [ $? != 0 ] && grep -q "CHANGELOG.md" "$scratch/gate.log"
  result $? "the changelog gate let through a top entry \"${top:-(none)}\" for version $version"
done

# Built twice, the same zip: relink both programs a second later and pack again.
zip=$(ls "$build"/release/Pexaro-*.zip)
first=$(sha256sum <"$zip")
rm -f "$build/src/HalvexPexaro.asi" "$build/src/pexaro-track.exe"
sleep 1
cmake --build "$build" --target release >"$scratch/rebuild.log" 2>&1
result $? "the second build failed: $(tail -n 5 "$scratch/rebuild.log")"
second=$(sha256sum <"$zip")
[ "$first" = "$second" ]
result $? "a second build gave another zip: ${first%% *} then ${second%% *}"
grep -q "${second%% *}  $(basename "$zip")" "$build/release/SHA256SUMS"
result $? "SHA256SUMS does not hold the rebuilt zip's checksum"

echo "release check: $passed passed, $failed failed"
[ $failed = 0 ]
