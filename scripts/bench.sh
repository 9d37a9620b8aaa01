#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs them; every benchmark runs
# BENCH_REPETITIONS times (default 3), each repetition for at least
# BENCH_MIN_TIME seconds (default 0.1) unless it fixes its own iterations,
# and reports its median, and a closing table sets each benchmark beside its
# reference with the goal. The engine's log stays quiet (the benchmarks
# would write millions of lines); BRENIL_BENCH_LOG=1 or --engine_log lets it
# through to standard error. Other arguments go to Google Benchmark, e.g.
# --benchmark_filter=REGEX.
#
# BENCH_SANITIZE=address,undefined builds them with clang under those
# sanitizers instead (build/bench-asan) and runs the whole program once with
# short runs: a check that every benchmark sets up and tears down cleanly,
# whose timings mean nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
if [ -n "${BENCH_SANITIZE:-}" ]; then
  build=build/bench-asan
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRENIL_TESTS=OFF \
    -DBRENIL_BENCHMARKS=ON -DBRENIL_SANITIZE="$BENCH_SANITIZE" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" >/dev/null
  cmake --build "$build" -j "$(nproc)"
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
  (cd "$build" && ./BrenilBenchmarks --benchmark_min_time=0.001 "$@")
  exit 0
fi
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRENIL_TESTS=OFF -DBRENIL_BENCHMARKS=ON >/dev/null
cmake --build build/bench -j "$(nproc)"
results=build/bench/results.json
# Run from the build folder: the frame benchmarks find the sources' shaders
# from their own file names, which a compiler cache may make relative to it.
(cd build/bench && ./BrenilBenchmarks --benchmark_repetitions="${BENCH_REPETITIONS:-3}" \
  --benchmark_min_time="${BENCH_MIN_TIME:-0.1}" \
  --benchmark_report_aggregates_only=true --benchmark_out=results.json --benchmark_out_format=json "$@")
python3 Benchmarks/summary.py "$results"
