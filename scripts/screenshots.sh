#!/usr/bin/env bash
# Writes PNG screenshots of the built plug-in's editor at scale 1, one per colour
# theme (editor-cyn.png, editor-mon.png, editor-red.png), while a pulsing tone plays
# through the plug-in. The plug-in is loaded as a host loads it, in a virtual X display.
#
# Usage: scripts/screenshots.sh [output folder]   (default: build/screenshots)
# ORV_BUILD_DIR picks the build folder (default: build/release, as scripts/test.sh uses).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORV_BUILD_DIR:-$root/build/release}"
out="${1:-$root/build/screenshots}"

"$root/scripts/install-deps.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_WARNINGS_AS_ERRORS=ON
cmake --build "$build" --target orvastine_screenshots -j "$(nproc)"

xvfb-run --auto-servernum --server-args="-screen 0 1280x800x24" \
    "$build/tests/tools/orvastine_screenshots" "$out"
