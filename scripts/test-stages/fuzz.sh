#!/usr/bin/env bash
# Fuzzes restoring a saved state: builds the fuzz target with clang, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer in a build folder of its own,
# then runs it for a bounded time from the committed seed corpus. Any crash,
# sanitizer report, leak, broken promise of the target or input slower than the
# timeout fails the stage.
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${ORV_FUZZ_BUILD:-$root/build/fuzz}"
seconds="${ORV_FUZZ_SECONDS:-60}"
jobs="${ORV_JOBS:-$(nproc)}"
fuzz_dir="$root/tests/fuzz"

cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-22 -DCMAKE_CXX_COMPILER=clang++-22 \
    -DORV_BUILD_FUZZERS=ON -DORV_BUILD_BENCHMARKS=OFF -DORV_WARNINGS_AS_ERRORS=ON
cmake --build "$build" -j "$jobs" --target orvastine_state_fuzzer

# New inputs go to a scratch copy, so the committed corpus stays as it is; inputs
# that fail are kept in the build folder.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus"
cp "$fuzz_dir"/corpus/state/* "$work/corpus/"
artifacts="$build/fuzz-artifacts"
rm -rf "$artifacts"
mkdir -p "$artifacts"

# The longest input reaches past the size limit of a state text (385 KiB).
status=0
"$build/tests/fuzz/orvastine_state_fuzzer" \
    -max_total_time="$seconds" -max_len=400000 -timeout=10 -rss_limit_mb=4096 \
    -dict="$fuzz_dir/state.dict" -artifact_prefix="$artifacts/" -print_final_stats=1 \
    "$work/corpus" >"$work/log" 2>&1 || status=$?

grep -E '^(#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb)' "$work/log" || true

if [ "$status" -ne 0 ]; then
    tail -n 80 "$work/log"
    for artifact in "$artifacts"/crash-* "$artifacts"/leak-* "$artifacts"/timeout-* "$artifacts"/oom-*; do
        [ -e "$artifact" ] || continue
        echo "=== $(basename "$artifact"), $(stat -c %s "$artifact") bytes, the first 3000 in base64:"
        head -c 3000 "$artifact" | base64
    done
    echo "Fuzzing the saved state failed (exit status $status)."
    exit 1
fi
