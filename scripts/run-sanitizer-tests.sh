#!/usr/bin/env bash
# Usage: run-sanitizer-tests.sh <target> [NAME=value ...]
# Builds one sanitizer test program with clang in the shared sanitizer build folder
# (only that program and what it links) and runs it with the given environment.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORV_SANITIZER_BUILD:-$root/build/sanitizers}"
target="$1"
shift

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_COMPILER=clang-22 -DCMAKE_CXX_COMPILER=clang++-22 \
    -DORV_BUILD_BENCHMARKS=OFF -DORV_SANITIZER_TESTS=ON -DORV_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build "$build" -j "${ORV_JOBS:-$(nproc)}" --target "$target"

# Reports name functions and lines when an llvm-symbolizer is installed.
options=("$@")
if symbolizer="$(command -v llvm-symbolizer)"; then
    for i in "${!options[@]}"; do
        [[ "${options[$i]}" == *_OPTIONS=* ]] && options[$i]+=" external_symbolizer_path=$(readlink -f "$symbolizer")"
    done
fi

env "${options[@]}" "$build/tests/sanitizers/$target"
