#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer + UndefinedBehaviorSanitizer and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
# Source formatting (.clang-format): a drifting file fails the run (scripts/check-format.sh --fix formats it).
CHECK_FORMAT=1
if [ "$CHECK_FORMAT" = 1 ]; then ./scripts/check-format.sh; fi
BUILD=build/asan
GEN=()
command -v ninja >/dev/null && GEN=(-G Ninja)
cmake -S . -B "$BUILD" "${GEN[@]}" -DCMAKE_BUILD_TYPE=Debug -DCB_SANITIZE=ON -DCB_WERROR=ON -DCB_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j "$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
ctest --test-dir "$BUILD" --output-on-failure -j "$(nproc)" "$@"
