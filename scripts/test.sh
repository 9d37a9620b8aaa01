#!/usr/bin/env bash
# Builds and runs every test: the Debug build with AddressSanitizer and
# UndefinedBehaviorSanitizer runs all tests, a second build runs the thread
# tests under ThreadSanitizer, and the fuzz targets share one fixed total time
# (BRENIL_FUZZ_TOTAL_SECONDS, 180 by default). Each phase prints its time.
# Longer fuzzing runs: scripts/fuzz-long.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p build
bash scripts/install-deps.sh

JOBS=$(nproc)
WERROR=OFF
[ "${CI:-}" = "true" ] && WERROR=ON
# Each test binary runs as this many processes; a test's own failure output
# still shows in full.
SHARDS=${BRENIL_TEST_SHARDS:-$JOBS}
[ "$SHARDS" -lt 2 ] && SHARDS=2
FUZZ_TOTAL_SECONDS=${BRENIL_FUZZ_TOTAL_SECONDS:-180}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/brenil-ccache}
# Paths relative to the checkout, so clones in other folders share the cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}

phase_start=$SECONDS
phase_times=()
# Closes the phase that started at phase_start and starts the next one.
end_phase() {
  local took=$((SECONDS - phase_start))
  phase_times+=("$1: ${took}s")
  echo "-- $1 took ${took}s"
  phase_start=$SECONDS
}

echo "== ASan/UBSan build"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DBRENIL_SANITIZE=address,undefined -DBRENIL_WERROR=$WERROR -DBRENIL_BENCHMARKS=ON \
  -DBRENIL_TEST_SHARDS=$SHARDS >/dev/null
cmake --build build/asan -j "$JOBS"
end_phase "configure and build (ASan/UBSan)"
rm -rf build/asan/test-results
(cd build/asan && ctest -j "$JOBS" --output-on-failure --no-tests=error) | tee build/asan-ctest.log
end_phase "ASan/UBSan tests"

echo "== TSan build (thread tests)"
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DBRENIL_SANITIZE=thread -DBRENIL_ONLY_THREAD_TESTS=ON -DBRENIL_WERROR=$WERROR \
  -DBRENIL_TEST_SHARDS=$SHARDS >/dev/null
cmake --build build/tsan -j "$JOBS"
end_phase "configure and build (TSan)"
rm -rf build/tsan/test-results
(cd build/tsan && ctest -j "$JOBS" --output-on-failure -L thread --no-tests=ignore) | tee build/tsan-ctest.log
end_phase "TSan tests"

fuzz_passed=0
fuzz_targets=(Tests/Fuzz/*Fuzz.cpp)
if [ -e "${fuzz_targets[0]}" ]; then
  CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DBRENIL_SANITIZE=address,undefined -DBRENIL_TESTS=OFF -DBRENIL_FUZZERS=ON -DBRENIL_WERROR=$WERROR >/dev/null
  # Only the fuzz targets: the game and its data are built and tested above.
  fuzz_names=()
  for src in "${fuzz_targets[@]}"; do fuzz_names+=("$(basename "$src" .cpp)"); done
  cmake --build build/fuzz -j "$JOBS" --target "${fuzz_names[@]}"
  end_phase "configure and build (fuzz targets)"
  # One total for the whole phase, split evenly over the targets and run as
  # many at a time as there are cores.
  count=${#fuzz_targets[@]}
  parallel=$JOBS
  [ "$parallel" -gt "$count" ] && parallel=$count
  rounds=$(( (count + parallel - 1) / parallel ))
  per_target=$(( FUZZ_TOTAL_SECONDS / rounds ))
  [ "$per_target" -lt 5 ] && per_target=5
  echo "== Fuzz targets: $count targets, ${per_target}s each, $parallel at a time (${FUZZ_TOTAL_SECONDS}s in all)"
  if ! BRENIL_FUZZ_JOBS=$parallel bash scripts/fuzz-long.sh "$per_target" "${fuzz_targets[@]}"; then
    echo "fuzzing failed"; exit 1
  fi
  fuzz_passed=$count
  end_phase "fuzzing"
fi
# One closing line over every stage: the GoogleTest cases of each shard (from
# their XML results), the other CTest tests, and the fuzz targets.
read -r passed failed < <(python3 scripts/count-test-results.py build/asan build/tsan)
passed=$((passed + fuzz_passed))
for t in "${phase_times[@]}"; do echo "phase time: $t"; done
echo "$passed passed, $failed failed"
