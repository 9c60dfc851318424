#!/usr/bin/env bash
# Builds the Release benchmarks and runs them all: Kestrov against OpenCV,
# Glimra's frame against direct OpenCV calls, the export writers, reading
# 16-bit and float maps against their decoder, the mesh conversion, a viewer
# frame under Xvfb and the adaptive mesher against a plain greedy inserter
# (several minutes). Figures to compare are the
# ratios each prints against its baseline of the same run.
#   scripts/bench.sh [PATTERN]   only the programs whose name contains PATTERN
set -euo pipefail
cd "$(dirname "$0")/.."
pattern=${1:-}
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
programs=(kestrov_bench glimra_bench vardelo_export_bench vardelo_depthmap_bench vardelo_solid_bench vardelo_holes_bench meshConversionBench meshRenderBench terrainViewBench adaptive_bench)
cmake --build build --parallel "$(nproc)" --target "${programs[@]}" vardelo-export
for program in "${programs[@]}"; do
  [[ -z "$pattern" || "$program" == *"$pattern"* ]] || continue
  echo "== $program"
  if [[ $program == meshRenderBench ]]; then
    QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "build/bin/$program"
  else
    "build/bin/$program"
  fi
done
if [[ -z "$pattern" || startup == *"$pattern"* ]]; then
  echo "== startup"
  ./scripts/bench-startup.sh
fi
