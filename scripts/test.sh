#!/usr/bin/env bash
# Builds and runs every test. One clang tree with AddressSanitizer and
# UndefinedBehaviorSanitizer (and libFuzzer's coverage hooks in the libraries)
# builds the game, the tools, the sample data, the tests and the fuzz targets,
# and runs every test (clang compiles it in about half gcc's time); a second
# clang tree runs the thread tests under ThreadSanitizer (whose runtime brings
# its own operator new: that build does not count allocations). After the
# tests the fuzz targets share one fixed total time
# (BRENIL_FUZZ_TOTAL_SECONDS, 240 by default) at normal priority; each prints
# the inputs it ran, and one that ran fewer than BRENIL_FUZZ_MIN_EXECUTIONS
# fails the run. Each phase prints its time. CI sets CI=true (.ci/run): the
# tree builds with -Werror and a flaky or skipped test fails the run. The
# benchmarks are built and run by scripts/bench.sh; longer fuzzing runs:
# scripts/fuzz-long.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p build
bash scripts/install-deps.sh

JOBS=$(nproc)
WERROR=OFF
[ "${CI:-}" = "true" ] && WERROR=ON
# Each test binary runs as this many processes, two a core, so that the
# last of them to end leaves little to wait for; a test's own failure output
# still shows in full.
SHARDS=${BRENIL_TEST_SHARDS:-$((JOBS * 2))}
[ "$SHARDS" -lt 2 ] && SHARDS=2
# The fuzzing's fixed total: on two cores 27 targets run 17 seconds each,
# which keeps the whole command under 20 minutes there. A target that ran
# fewer than the minimum of inputs was not fuzzed: the slowest ones (a
# multiplayer engine built for each input) run about 20 a second on a free
# core, over 300 in their time, the others thousands.
FUZZ_TOTAL_SECONDS=${BRENIL_FUZZ_TOTAL_SECONDS:-240}
FUZZ_MIN_EXECUTIONS=${BRENIL_FUZZ_MIN_EXECUTIONS:-100}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/brenil-ccache}
# Paths relative to the checkout, so clones in other folders share the cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
# The leak checker's tracking of dynamically loaded libraries' thread-local
# blocks (clang 14's runtime) can take a heap block for an old glibc header
# by chance and then crash scanning it at exit, after every test passed; the
# libraries' blocks are not scanned, everything else is.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0}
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

# Under CI=true a flaky test and a skipped one fail the run (at its end,
# after the summary): the CI image has every tool and library a test needs,
# and a check that passes only when run again is a fault of its own. A
# local run lists both and passes.
CI_RUN=false
[ "${CI:-}" = "true" ] && CI_RUN=true
ci_flaky=0

# Runs a tree's tests through CTest. A test that fails is run once more on
# its own: one that passes then is reported as flaky (with its first
# failure) and does not fail a local run (under CI=true it fails the run at
# its end); one that fails again ends the run. In both cases the failing
# test cases and their messages are printed last, so the end of the output
# names them.
run_tests() {
  local dir=$1; shift
  rm -rf "$dir/test-results" "$dir/test-results-first" "$dir-ctest-rerun.log" "$dir-flaky.txt"
  # Twice as many slots as cores: a played check waits for its host's
  # threads, its Python and its tools in turn, and a run of its own on each
  # core would leave them idle in between.
  if (cd "$dir" && ctest -j "$((JOBS * 2))" --output-on-failure "$@") 2>&1 | tee "$dir-ctest.log"; then
    return 0
  fi
  if grep -q "^No tests were found" "$dir-ctest.log"; then
    echo "== FAILED in $dir: no test is registered there ($*)"
    exit 1
  fi
  cp -r "$dir/test-results" "$dir/test-results-first" 2>/dev/null || true
  echo "== Running the failed tests of $dir once more"
  # Without a list of failed tests (a run that failed before any test did)
  # the rerun runs nothing: that fails too, rather than count as a pass.
  if (cd "$dir" && ctest --rerun-failed --no-tests=error --output-on-failure) | tee "$dir-ctest-rerun.log"; then
    local label="FLAKY (failed, then passed on its own)"
    if [ "$CI_RUN" = true ]; then
      label="FLAKY (failed, then passed on its own; a failure under CI=true)"
      ci_flaky=1
    fi
    python3 scripts/count-test-results.py --failures "$dir" "$label" | tee "$dir-flaky.txt"
    return 0
  fi
  python3 scripts/count-test-results.py --failures "$dir" "FAILED"
  exit 1
}

# Sanitizer reports need file and line only: line tables instead of full
# debug information build faster and link smaller binaries.
LINE_TABLES=(-DCMAKE_C_FLAGS_DEBUG=-gline-tables-only -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only)
# The ASan/UBSan tree is built at -O1, as the sanitizers advise: a played
# run draws only the frames it reads back, so most of its processor time is
# the engine's own code, and at -O1 the run takes about 60 % of the time it
# takes at -O0 (the unit tests and the fuzz targets gain too). The TSan tree
# runs only the thread tests and stays at -O0.
# SanitizersReportEachKindOfFault holds the faults the sanitizers must
# report at whichever level the tree is built.
ASAN_LEVEL=("-DCMAKE_C_FLAGS_DEBUG=-O1 -gline-tables-only" "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -gline-tables-only")
# No precompiled header for the tests here: clang's header records the
# checkout's path, so a fresh clone would compile every test anew, while
# without it the compiler cache serves them as it serves the libraries.
NO_PCH=(-DBRENIL_TEST_PCH=OFF)

echo "== ASan/UBSan build (clang, with the fuzz targets)"
CC=clang CXX=clang++ cmake -S . -B build/check -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DBRENIL_SANITIZE=address,undefined -DBRENIL_FUZZERS=ON -DBRENIL_WERROR=$WERROR \
  -DBRENIL_TEST_SHARDS=$SHARDS "${ASAN_LEVEL[@]}" "${NO_PCH[@]}" >/dev/null
cmake --build build/check -j "$JOBS"
end_phase "configure and build (ASan/UBSan)"

run_tests build/check --no-tests=error
end_phase "ASan/UBSan tests"

echo "== TSan build (thread tests)"
CC=clang CXX=clang++ cmake -S . -B build/check-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DBRENIL_SANITIZE=thread -DBRENIL_ONLY_THREAD_TESTS=ON -DBRENIL_WERROR=$WERROR \
  -DBRENIL_TEST_SHARDS=$SHARDS "${LINE_TABLES[@]}" "${NO_PCH[@]}" >/dev/null
cmake --build build/check-tsan -j "$JOBS"
end_phase "configure and build (TSan)"
run_tests build/check-tsan -L thread --no-tests=error
end_phase "TSan tests"

# The fuzz targets, after the tests and at normal priority, so that the
# fixed total is processor time they get rather than what the tests leave:
# the total is split evenly over rounds of as many targets as there are
# cores. Each target prints the inputs it ran; one that ran fewer than the
# minimum got too little of the machine to count as fuzzed and fails.
fuzz_passed=0
fuzz_targets=(Tests/Fuzz/*Fuzz.cpp)
if [ -e "${fuzz_targets[0]}" ]; then
  count=${#fuzz_targets[@]}
  parallel=$JOBS
  [ "$parallel" -gt "$count" ] && parallel=$count
  rounds=$(( (count + parallel - 1) / parallel ))
  per_target=$(( FUZZ_TOTAL_SECONDS / rounds ))
  [ "$per_target" -lt 5 ] && per_target=5
  echo "== Fuzz targets: $count targets, ${per_target}s each, $parallel at a time (${FUZZ_TOTAL_SECONDS}s in all), at least $FUZZ_MIN_EXECUTIONS inputs each"
  if ! BRENIL_FUZZ_JOBS=$parallel BRENIL_FUZZ_BUILD=build/check BRENIL_FUZZ_MIN_EXECUTIONS=$FUZZ_MIN_EXECUTIONS \
      bash scripts/fuzz-long.sh "$per_target" "${fuzz_targets[@]}"; then
    echo "fuzzing failed"; exit 1
  fi
  fuzz_passed=$count
  end_phase "fuzzing"
fi
# One closing line over every stage: the GoogleTest cases of each shard (from
# their XML results), the other CTest tests, and the fuzz targets.
# Under CI=true a test counts by its first run: a flaky one is a failure.
count_first=()
[ "$CI_RUN" = true ] && count_first=(--first)
read -r passed failed < <(python3 scripts/count-test-results.py "${count_first[@]}" build/check build/check-tsan)
passed=$((passed + fuzz_passed))
cat build/check-flaky.txt build/check-tsan-flaky.txt 2>/dev/null || true
any_skipped=0
python3 scripts/count-test-results.py --skipped build/check build/check-tsan || any_skipped=1
for t in "${phase_times[@]}"; do echo "phase time: $t"; done
echo "total time: ${SECONDS}s"
echo "$passed passed, $failed failed"
if [ "$CI_RUN" = true ] && [ "$ci_flaky" -ne 0 ]; then
  echo "CI=true: a test failed before it passed (FLAKY above)"
  exit 1
fi
if [ "$CI_RUN" = true ] && [ "$any_skipped" -ne 0 ]; then
  echo "CI=true: a test was skipped (above); the CI image has what every test needs"
  exit 1
fi
