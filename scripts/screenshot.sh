#!/usr/bin/env bash
# Takes the README's screenshot, docs/screenshot.png: builds (Release, build/)
# and runs vardelo-screenshot on the sample depth map under Xvfb, the one
# headless X server with working OpenGL here.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --parallel "$(nproc)" --target vardelo-screenshot
mkdir -p docs
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" \
  build/bin/vardelo-screenshot samples/relief.bmp docs/screenshot.png
echo "docs/screenshot.png"
