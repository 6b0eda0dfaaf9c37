#!/usr/bin/env bash
# Checks the folder layers, installs what is missing, builds the Debug test build with the sanitizers and
# runs every test (the installed program among them).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/check-layers.sh
scripts/setup.sh
build=${ARDENTA_TEST_BUILD:-build-test}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DARDENTA_WERROR=ON -DARDENTA_SANITIZE=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
# The tests' data folders live in memory where the system has it: the program syncs every save to the disk,
# and on a disk that other work keeps busy each sync took tens of milliseconds, so that the tests that save
# hundreds of times ran into their time-out. Nothing they check depends on the disk.
if [[ -d /dev/shm && -w /dev/shm ]]; then
    TMPDIR=$(mktemp -d /dev/shm/ardenta-tests.XXXXXX)
    export TMPDIR
    trap 'rm -rf "$TMPDIR"' EXIT
fi
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
