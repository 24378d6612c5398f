#!/usr/bin/env bash
# Every C and C++ file of src/, tests/, bench/ and tools/ must read as clang-format writes it by
# the project's .clang-format. Prints each file that does not and fails on any; --fix formats
# them in place instead (after a merge, say).
# Usage: check_format.sh [--fix] [project folder]   (default: this checkout)
set -euo pipefail
fix=0
if [ "${1:-}" = "--fix" ]; then
  fix=1
  shift
fi
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"
[ -f .clang-format ] || { echo "format: $root has no .clang-format"; exit 2; }
command -v clang-format >/dev/null || { echo "format: clang-format is not installed (tools/setup.sh)"; exit 2; }

mapfile -d '' files < <(find src tests bench tools -type f \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
if [ "$fix" -eq 1 ]; then
  clang-format -i --style=file "${files[@]}"
  exit 0
fi
# One run over every file: each difference is a diagnostic naming its file.
if report=$(clang-format --dry-run --Werror --style=file "${files[@]}" 2>&1); then
  echo "format: ${#files[@]} files as clang-format writes them"
  exit 0
fi
unformatted=$(grep -oE '^[^:]+:[0-9]+:[0-9]+: (warning|error)' <<<"$report" | cut -d: -f1 | sort -u)
if [ -z "$unformatted" ]; then
  echo "$report"
  exit 2
fi
sed 's/$/ is not as clang-format writes it/; s/^/format: /' <<<"$unformatted"
echo "format: tools/check_format.sh --fix formats them"
exit 1
