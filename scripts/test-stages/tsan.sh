#!/usr/bin/env bash
# The waveform tap and its concurrency stress test, built with ThreadSanitizer;
# any data race the sanitizer sees fails the stage.
set -euo pipefail
exec "$(dirname "$0")/../run-sanitizer-tests.sh" orvastine_tsan_tests TSAN_OPTIONS="halt_on_error=1 exitcode=66"
