#!/usr/bin/env bash
# Sets up the machine, then builds the product into dist/: the release zip players download,
# Pexaro-<version>.zip, with its SHA256SUMS, and beside them the plug-in (32-bit
# HalvexPexaro.asi) and its settings file loose.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
tools/setup.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32
rm -rf dist
mkdir -p dist
cp build/win32/src/HalvexPexaro.asi resources/HalvexPexaro.ini build/win32/release/Pexaro-*.zip \
  build/win32/release/SHA256SUMS dist/
echo "build: dist/ holds $(cd dist && ls | tr '\n' ' ')"
