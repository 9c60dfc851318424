#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs each for a while.
#   scripts/fuzz.sh [SECONDS_PER_TARGET]   (default 60; CI runs a short bout)
# A crash leaves its input in build-fuzz/artifacts/; keep it under
# tests/fuzz/cases/<target>/ once fixed, so the plain suite replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

VARDELO_WITH_CLANG=1 ./scripts/install-deps.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVARDELO_FUZZ=ON -DVARDELO_SANITIZE=ON -DVARDELO_BENCH=OFF >/dev/null
targets=(fuzz_picture fuzz_kestrov fuzz_depthmap fuzz_mesh_writers fuzz_adaptive fuzz_holes)
cmake --build build-fuzz --parallel "$(nproc)" --target "${targets[@]}"

mkdir -p build-fuzz/artifacts
for target in "${targets[@]}"; do
  corpus=build-fuzz/corpus/$target
  mkdir -p "$corpus"
  echo "== $target for ${seconds}s"
  ASAN_OPTIONS=detect_leaks=1 build-fuzz/bin/$target -max_total_time="$seconds" -rss_limit_mb=4096 \
    -timeout=20 -print_final_stats=1 -artifact_prefix=build-fuzz/artifacts/$target- \
    "$corpus" "tests/fuzz/cases/$target" 2>&1 | tail -n 12
done
