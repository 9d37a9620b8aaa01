#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs them; every benchmark runs
# BENCH_REPETITIONS times (default 3) and reports its median, and a closing
# table sets each hot path's figure beside its reference.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRENIL_TESTS=OFF -DBRENIL_BENCHMARKS=ON >/dev/null
cmake --build build/bench -j "$(nproc)"
results=build/bench/results.json
# Run from the build folder: the frame benchmarks find the sources' shaders
# from their own file names, which a compiler cache may make relative to it.
(cd build/bench && ./BrenilBenchmarks --benchmark_repetitions="${BENCH_REPETITIONS:-3}" \
  --benchmark_report_aggregates_only=true --benchmark_out=results.json --benchmark_out_format=json "$@")
python3 Benchmarks/summary.py "$results"
