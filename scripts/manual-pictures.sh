#!/usr/bin/env bash
# Takes the manual's pictures (resources/manual/images/*.png) from the real
# program under Xvfb, on a copy of the delivered book. Windows the build does
# not offer yet are left out; run it again when windows change.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
cmake --build "$build" --target manualshots datatemplate
out=resources/manual/images
mkdir -p "$out"
LC_ALL=C.UTF-8 xvfb-run -a -s "-screen 0 1280x800x24" \
  "$build/manualshots" --template "$build/template/data" --out "$out"
