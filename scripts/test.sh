#!/usr/bin/env bash
# Sets up, builds and runs every test: the suite under CTest, the same suite again built with
# AddressSanitizer and UndefinedBehaviorSanitizer, then a fuzzing run of the entry checks in a
# clang build with both sanitizers. A line a stage on the terminal, and a verdict; everything the
# stages printed goes to build/test.log, and what failed to the terminal too.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test

jobs=$(nproc)
mkdir -p build
log=build/test.log
: >"$log"
export QT_QPA_PLATFORM=offscreen
started=$SECONDS
exec 3>&1  # the terminal, for what a stage shows beside its log

# Runs a stage with its output in the log, and says how it went in a line; a failing stage ends
# the run, after the end of its output (a failing test's own, for a suite).
stage() {
    local name=$1
    shift
    local begun=$SECONDS output=build/stage.log status=0
    "$@" >"$output" 2>&1 || status=$?
    { echo "=== $name"; cat "$output"; } >>"$log"
    if [[ $status -eq 0 ]]; then
        printf '%-48s ok (%d s)\n' "$name" $((SECONDS - begun))
        return
    fi
    [[ -s build/failed.log ]] || tail -n 80 "$output" >build/failed.log
    cat build/failed.log
    printf '%-48s FAILED\n' "$name"
    echo "The whole output is in $log."
    exit "$status"
}

# CTest over build folder $1; where it fails, each failing test's lines, from its result to the
# next test's, and CTest's list of them.
suite() {
    local status=0
    ctest --test-dir "$1" --output-on-failure -j "$jobs" || status=$?
    if [[ $status -ne 0 ]]; then
        awk '/\*\*\*(Failed|Timeout|Exception)/ { on = 1; print; next }
             on && /^ *Start +[0-9]+:|^ *[0-9]+\/[0-9]+ Test +#/ { on = 0 }
             on' build/stage.log >build/failed.log
        grep -A100 'The following tests FAILED' build/stage.log >>build/failed.log || true
    fi
    return "$status"
}

# How many tests passed, and what the long ones measured, from CTest's log of the run.
figures() {
    grep -hE '^[0-9]+% tests passed' "$1/ctest.log" | sed "s|^|  $(basename "$1"): |" || true
    grep -hE '^(soak:|monkey seed|round [0-9]+:|end to end:|package declares|second copy)' \
        "$1/Testing/Temporary/LastTest.log" | sed "s|^|  $(basename "$1"): |" || true
}

build() {
    local folder=$1
    shift
    cmake -S . -B "$folder" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" && cmake --build "$folder" -j "$jobs"
}

rm -f build/failed.log
stage "Build (build/gcc)" build build/gcc -DTOLBEK_TESTS=ON
stage "Test suite" suite build/gcc
cp build/stage.log build/gcc/ctest.log
stage "Build with sanitizers (build/sanitize)" build build/sanitize -DTOLBEK_SANITIZE=ON
stage "Test suite with sanitizers" suite build/sanitize
cp build/stage.log build/sanitize/ctest.log

# Half a minute at a developer's desk; four minutes in continuous integration.
fuzz_seconds=30
if [[ "${CI:-}" == true ]]; then fuzz_seconds=240; fi
stage "Build for fuzzing (build/fuzz)" build build/fuzz -DTOLBEK_FUZZ=ON \
    -DCMAKE_CXX_COMPILER=clang++ -DTOLBEK_FUZZ_SECONDS="$fuzz_seconds"
stage "Fuzzing the entry checks ($fuzz_seconds s)" ctest --test-dir build/fuzz -V
fuzzed=$(grep -hE 'Done [0-9]+ runs' build/stage.log | sed 's|^[0-9]*: ||' || true)

echo
echo "Every test passed, in $((SECONDS - started)) s:"
figures build/gcc
figures build/sanitize
[[ -z "$fuzzed" ]] || echo "  fuzz: $fuzzed"
echo "The whole output is in $log."
