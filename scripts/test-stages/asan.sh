#!/usr/bin/env bash
# The unit tests with AddressSanitizer and UndefinedBehaviorSanitizer, the plug-in's
# shared code and the framework sources in it instrumented too, built with clang in
# a build folder of their own. The first report (an access out of bounds or after
# free, a leak, undefined behaviour) stops the run and fails the stage.
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${ORV_ASAN_BUILD:-$root/build/asan}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-22 -DCMAKE_CXX_COMPILER=clang++-22 \
    -DORV_BUILD_BENCHMARKS=OFF -DORV_ASAN_UNIT_TESTS=ON -DORV_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build "$build" -j "${ORV_JOBS:-$(nproc)}" --target orvastine_unit_tests

# Besides the defaults: stack frames used after their function returned, and
# globals whose initialisers read other globals not yet initialised.
export ASAN_OPTIONS="halt_on_error=1 detect_leaks=1 detect_stack_use_after_return=1 check_initialization_order=1 strict_init_order=1"
export UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1"

# Reports name functions and lines when an llvm-symbolizer is installed.
if symbolizer="$(command -v llvm-symbolizer)"; then
    ASAN_SYMBOLIZER_PATH="$(readlink -f "$symbolizer")"
    export ASAN_SYMBOLIZER_PATH
fi

# The editor tests draw into real windows, so the run needs an X display.
xvfb-run --auto-servernum --server-args="-screen 0 1920x1080x24" \
    "$build/tests/unit/orvastine_unit_tests" --gtest_brief=1
