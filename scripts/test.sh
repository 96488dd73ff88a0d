#!/usr/bin/env bash
# Sets up, builds and runs every test: the suite under CTest, the same suite again built with
# AddressSanitizer and UndefinedBehaviorSanitizer, then a fuzzing run of the entry checks in a
# clang build with both sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test

jobs=$(nproc)
cmake -S . -B build/gcc -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLBEK_TESTS=ON >/dev/null
cmake --build build/gcc -j "$jobs"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build/gcc --output-on-failure -j "$jobs"
figures() {  # what the long tests measured, from CTest's log of the run
    grep -hE '^(soak:|monkey seed|round [0-9]+:|end to end:|package declares|second copy)' \
        "$1/Testing/Temporary/LastTest.log" | sed "s|^|$(basename "$1"): |" || true
}
figures build/gcc

cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLBEK_SANITIZE=ON >/dev/null
cmake --build build/sanitize -j "$jobs"
ctest --test-dir build/sanitize --output-on-failure -j "$jobs"
figures build/sanitize

# Half a minute at a developer's desk; four minutes in continuous integration.
fuzz_seconds=30
if [[ "${CI:-}" == true ]]; then fuzz_seconds=240; fi
cmake -S . -B build/fuzz -DTOLBEK_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ \
    -DTOLBEK_FUZZ_SECONDS="$fuzz_seconds" >/dev/null
cmake --build build/fuzz -j "$jobs"
status=0
ctest --test-dir build/fuzz -V >build/fuzz/fuzz.log 2>&1 || status=$?
if [[ $status -ne 0 ]]; then tail -n 100 build/fuzz/fuzz.log; fi
grep -E 'stat::|Done [0-9]+ runs' build/fuzz/fuzz.log || true
tail -n 3 build/fuzz/fuzz.log
exit "$status"
