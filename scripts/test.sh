#!/usr/bin/env bash
# Builds everything and runs the whole test suite: the unit and host tests of the
# Release build (under a virtual X display), then the sanitizer stages.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"

"$root/scripts/install-deps.sh"

build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_WARNINGS_AS_ERRORS=ON
cmake --build "$build" -j "$jobs"

xvfb-run --auto-servernum --server-args="-screen 0 1920x1080x24" \
    ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600

# Further stages (sanitizer builds, fuzzing) each live in their own script.
for stage in "$root"/scripts/test-stages/*.sh; do
    [ -e "$stage" ] || continue
    echo "=== $(basename "$stage")"
    "$stage"
done

echo "All tests passed."
