#!/usr/bin/env bash
# The unit tests that drive processBlock, built with clang's RealtimeSanitizer.
# Every processBlock call sits in a real-time scope; any allocation, free, lock or
# blocking call made inside one stops the run with a report.
set -euo pipefail
exec "$(dirname "$0")/../run-sanitizer-tests.sh" orvastine_rtsan_tests RTSAN_OPTIONS=halt_on_error=true
