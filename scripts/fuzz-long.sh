#!/usr/bin/env bash
# Runs libFuzzer targets of an existing fuzz build (build/fuzz, made by
# scripts/test.sh) for a given time each, keeping their corpora in
# build/fuzz/corpus. Without target sources it runs them all.
#   bash scripts/fuzz-long.sh SECONDS [Tests/Fuzz/NameFuzz.cpp ...]
# BRENIL_FUZZ_JOBS targets run at once (the core count by default).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: fuzz-long.sh SECONDS [target sources]}
shift
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(Tests/Fuzz/*Fuzz.cpp)
jobs=${BRENIL_FUZZ_JOBS:-$(nproc)}
if [ ! -d build/fuzz ]; then
  echo "no fuzz build: run scripts/test.sh first"; exit 1
fi

run_one() {
  local name corpus seeds
  name=$(basename "$1" .cpp)
  corpus=build/fuzz/corpus/$name
  mkdir -p "$corpus"
  seeds=()
  [ -d "Tests/Fuzz/seeds/$name" ] && seeds=("Tests/Fuzz/seeds/$name")
  if build/fuzz/$name -max_total_time="$seconds" -print_final_stats=0 "$corpus" "${seeds[@]}" \
      >build/fuzz/$name.log 2>&1; then
    echo "-- $name: ${seconds}s, no fault"
  else
    tail -n 60 build/fuzz/$name.log
    echo "fuzz target $name failed"
    return 1
  fi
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
