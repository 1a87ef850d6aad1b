#!/usr/bin/env bash
# Installs the build dependencies, builds Orvastine in Release and installs the
# VST3 bundle where Linux hosts look for it.
#
#   scripts/setup.sh            installs into ~/.vst3
#   scripts/setup.sh /some/dir  installs into /some/dir
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
destination="${1:-$HOME/.vst3}"
jobs="$(nproc)"

"$root/scripts/install-deps.sh"

cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$root/build/release" --target Orvastine_VST3 -j "$jobs"

bundle="$root/build/release/Orvastine_artefacts/Release/VST3/Orvastine.vst3"
mkdir -p "$destination"
rm -rf "$destination/Orvastine.vst3"
cp -r "$bundle" "$destination/"
echo "Installed $destination/Orvastine.vst3"
