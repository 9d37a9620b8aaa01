#!/usr/bin/env bash
# Builds and runs every test: the Debug build with AddressSanitizer and
# UndefinedBehaviorSanitizer runs all tests, a second build runs the thread
# tests under ThreadSanitizer, and each fuzz target runs for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p build
bash scripts/install-deps.sh

JOBS=$(nproc)
WERROR=OFF
[ "${CI:-}" = "true" ] && WERROR=ON
FUZZ_SECONDS=${BRENIL_FUZZ_SECONDS:-30}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/brenil-ccache}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}

echo "== ASan/UBSan build"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DBRENIL_SANITIZE=address,undefined -DBRENIL_WERROR=$WERROR -DBRENIL_BENCHMARKS=ON >/dev/null
cmake --build build/asan -j "$JOBS"
(cd build/asan && ctest -j "$JOBS" --output-on-failure --no-tests=error) | tee build/asan-ctest.log

echo "== TSan build (thread tests)"
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DBRENIL_SANITIZE=thread -DBRENIL_ONLY_THREAD_TESTS=ON -DBRENIL_WERROR=$WERROR >/dev/null
cmake --build build/tsan -j "$JOBS"
(cd build/tsan && ctest -j "$JOBS" --output-on-failure -L thread --no-tests=ignore) | tee build/tsan-ctest.log

fuzz_passed=0
if ls Tests/Fuzz/*Fuzz.cpp >/dev/null 2>&1; then
  echo "== Fuzz targets (${FUZZ_SECONDS}s each)"
  CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DBRENIL_SANITIZE=address,undefined -DBRENIL_TESTS=OFF -DBRENIL_FUZZERS=ON -DBRENIL_WERROR=$WERROR >/dev/null
  cmake --build build/fuzz -j "$JOBS"
  for src in Tests/Fuzz/*Fuzz.cpp; do
    name=$(basename "$src" .cpp)
    corpus=build/fuzz/corpus/$name
    mkdir -p "$corpus"
    seeds=()
    [ -d "Tests/Fuzz/seeds/$name" ] && seeds=("Tests/Fuzz/seeds/$name")
    echo "-- $name"
    build/fuzz/$name -max_total_time="$FUZZ_SECONDS" -print_final_stats=0 "$corpus" "${seeds[@]}" 2>build/fuzz/$name.log \
      || { tail -n 60 build/fuzz/$name.log; echo "fuzz target $name failed"; exit 1; }
    fuzz_passed=$((fuzz_passed + 1))
  done
fi
# One closing line over every stage.
passed=0; failed=0
for log in build/asan-ctest.log build/tsan-ctest.log; do
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1 || true)
  [ -z "$line" ] && continue
  f=$(echo "$line" | sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/')
  t=$(echo "$line" | sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2/')
  passed=$((passed + t - f)); failed=$((failed + f))
done
passed=$((passed + fuzz_passed))
echo "$passed passed, $failed failed"
