#!/usr/bin/env bash
# Sets up the machine, then builds the product (32-bit HalvexPexaro.asi) and the shipped
# settings file into dist/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
tools/setup.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32
mkdir -p dist
cp build/win32/src/HalvexPexaro.asi dist/
[ -f resources/HalvexPexaro.ini ] && cp resources/HalvexPexaro.ini dist/
echo "build: dist/ holds $(cd dist && ls | tr '\n' ' ')"
