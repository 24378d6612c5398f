#!/usr/bin/env bash
# Builds every libFuzzer target (tests/fuzz/*_fuzz.cpp) with clang in build/fuzz and runs each
# for a fixed time from its committed seeds (tests/fuzz/corpus/<target>/). Any crash, sanitizer
# report, leak or time-out fails the run; the input that caused it is kept under
# build/fuzz/runs/<target>/artifacts/.
#   PEXARO_FUZZ_SECONDS  time per target (default 20)
#   JOBS                 build parallelism (default: number of cores)
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
build="$root/build/fuzz"
seconds=${PEXARO_FUZZ_SECONDS:-20}
jobs=${JOBS:-$(nproc)}

export CC=clang CXX=clang++
mkdir -p "$build"
# Debug with -O1: assertions and full sanitizer checks, at a speed where 20 s finds something.
if ! cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
    -DCMAKE_C_FLAGS_DEBUG="-g -O1" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DPEXARO_FUZZ=ON -DPEXARO_SANITIZE=ON >"$build/configure.log" 2>&1; then
  cat "$build/configure.log"
  echo "fuzz: configure failed"
  exit 1
fi
if ! cmake --build "$build" -j "$jobs" --target pexaro_fuzzers; then
  echo "fuzz: build failed"
  exit 1
fi

passed=0
failed=0
for source in "$root"/tests/fuzz/*_fuzz.cpp; do
  [ -e "$source" ] || continue
  name=$(basename "$source" .cpp)
  work="$build/runs/$name"
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/artifacts"
  corpora=("$work/corpus")
  [ -d "$root/tests/fuzz/corpus/$name" ] && corpora+=("$root/tests/fuzz/corpus/$name")
  if "$build/fuzzers/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$work/artifacts/" "${corpora[@]}" >"$work/log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")
    echo "fuzz: $name ok (${runs:-?} inputs in ${seconds}s)"
    passed=$((passed + 1))
  else
    tail -n 60 "$work/log"
    echo "fuzz: $name FAILED (log $work/log, inputs in $work/artifacts/)"
    failed=$((failed + 1))
  fi
done

echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
