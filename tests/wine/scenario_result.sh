# Sourced by the Wine runs: adds one scenario's output to the run's totals.
#   count_scenario NAME OUTPUT EXIT-CODE [NOTE]
# Prints the scenario's PASS and FAIL lines; a scenario without its closing "N passed, N failed"
# line, or one that failed nothing but exited non-zero, counts as one more failure.
count_scenario() {
  local name=$1 out=$2 code=$3 note=${4:-} line p f
  echo "$out" | grep -E '^(PASS|FAIL)'
  line=$(echo "$out" | grep -E '^[0-9]+ passed, [0-9]+ failed' | tail -n 1)
  if [ -z "$line" ]; then
    echo "FAIL scenario $name ended without a result (exit ${code:-none}$note)"
    echo "$out" | tail -n 20
    total_fail=$((total_fail + 1))
    return
  fi
  p=${line%% passed*}; f=${line#*passed, }; f=${f%% failed*}
  total_pass=$((total_pass + p)); total_fail=$((total_fail + f))
  [ "$code" = 0 ] || [ "$f" != 0 ] || { echo "FAIL scenario $name exit code $code"; total_fail=$((total_fail + 1)); }
}
