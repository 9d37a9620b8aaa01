#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRENIL_TESTS=OFF -DBRENIL_BENCHMARKS=ON >/dev/null
cmake --build build/bench -j "$(nproc)"
exec build/bench/BrenilBenchmarks "$@"
