#!/usr/bin/env bash
# Builds the benchmark program in Release (preset bench, no sanitizers) and runs it. Without
# arguments it prints the table of every case: median time, instructions per call (callgrind)
# and heap allocations per call, then the cost targets. Arguments go to the program:
#   --filter=TEXT            only the cases whose name contains TEXT
#   --guard FILE             the instruction-count guard against a baseline (tools/test.sh)
#   --write-baseline FILE    measure the guarded cases and rewrite the baseline
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
tools/setup.sh >/dev/null
cmake --preset bench >/dev/null
if ! log=$(cmake --build --preset bench -j "$(nproc)" 2>&1); then
  echo "$log" >&2
  exit 1
fi
exec build/bench/bench/pexaro_bench "$@"
