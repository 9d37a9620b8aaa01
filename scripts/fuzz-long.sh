#!/usr/bin/env bash
# Runs libFuzzer targets of an existing build with the fuzz targets
# (BRENIL_FUZZ_BUILD, build/check as scripts/test.sh makes it) for a given time
# each, keeping their corpora in <build>/corpus. Without target sources it runs
# them all.
#   bash scripts/fuzz-long.sh SECONDS [Tests/Fuzz/NameFuzz.cpp ...]
# BRENIL_FUZZ_JOBS targets run at once (the core count by default). Each
# target prints the new inputs it ran (those after it replayed its corpus and
# seeds, which prove nothing new). With BRENIL_FUZZ_MIN_EXECUTIONS set, a
# target must run new inputs at a tenth of the rate it runs them alone on a
# free core (Tests/Fuzz/new-inputs-alone.tsv), and at least that many; one
# that ran fewer was not fuzzed and fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: fuzz-long.sh SECONDS [target sources]}
shift
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(Tests/Fuzz/*Fuzz.cpp)
jobs=${BRENIL_FUZZ_JOBS:-$(nproc)}
build=${BRENIL_FUZZ_BUILD:-build/check}
min_executions=${BRENIL_FUZZ_MIN_EXECUTIONS:-0}
if [ ! -d "$build" ]; then
  echo "no fuzz build: run scripts/test.sh first"; exit 1
fi

run_one() {
  local name corpus seeds executions
  name=$(basename "$1" .cpp)
  corpus=$build/corpus/$name
  mkdir -p "$corpus"
  seeds=()
  [ -d "Tests/Fuzz/seeds/$name" ] && seeds=("Tests/Fuzz/seeds/$name")
  if ! "$build/$name" -max_total_time="$seconds" -print_final_stats=1 "$corpus" "${seeds[@]}" \
      >"$build/$name.log" 2>&1; then
    tail -n 60 "$build/$name.log"
    echo "fuzz target $name failed"
    return 1
  fi
  # libFuzzer's closing statistics count every input run, the corpus's and
  # the seeds' included; its "INITED" line counts those replayed.
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/$name.log" | tail -n 1)
  replayed=$(sed -n 's/^#\([0-9]*\)[[:space:]]*INITED.*/\1/p' "$build/$name.log" | head -n 1)
  if [ -z "$executions" ] || [ -z "$replayed" ]; then
    tail -n 20 "$build/$name.log"
    echo "fuzz target $name printed no count of the inputs it ran"
    return 1
  fi
  local fresh=$((executions - replayed)) floor=$min_executions alone
  alone=$(awk -v n="$name" '$1 == n { print $2 }' Tests/Fuzz/new-inputs-alone.tsv 2>/dev/null)
  if [ "$min_executions" -gt 0 ] && [ -n "$alone" ]; then
    local rate_floor=$((alone * seconds / 10))
    [ "$rate_floor" -gt "$floor" ] && floor=$rate_floor
  fi
  if [ "$fresh" -lt "$floor" ]; then
    echo "fuzz target $name ran $fresh new inputs in ${seconds}s (after $replayed replayed), fewer than the $floor it must run"
    return 1
  fi
  echo "-- $name: ${seconds}s, $fresh new inputs (after $replayed replayed), no fault"
}

failed=0
pids=()
for src in "${targets[@]}"; do
  run_one "$src" &
  pids+=($!)
  if [ ${#pids[@]} -ge "$jobs" ]; then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
  fi
done
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
exit $failed
