#!/usr/bin/env bash
# Reading geodata into the height field, as ratios against baselines timed in
# the same run (best of VARDELO_BENCH_RUNS, default 3):
#   a 10,801 x 10,801 int16 DEFLATE-tiled GeoTIFF (made here procedurally,
#   deleted after) read by vardelo_read_map against `gdal_translate -of ENVI`
#   writing it raw to /dev/shm; its peak memory against the float map it
#   becomes plus 64 MiB;
#   4096 x 4096 plain 16-bit and float TIFFs (no georeference) read by our
#   libtiff reader against the same files through GDAL (GDAL loaded
#   before the timing starts). The DEM's time includes loading GDAL.
#   scripts/bench-terrain.sh [BUILD_DIR]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
reader=$build/bin/vardelo_read_map
runs=${VARDELO_BENCH_RUNS:-3}
side=${VARDELO_BENCH_DEM_SIZE:-10801}
[[ -x $reader ]] || { echo "no $reader: build it first" >&2; exit 1; }
python=/usr/bin/python3 # Debian's, with GDAL's bindings

scratch=$(mktemp -d "${TMPDIR:-/tmp}/vardelo-bench-terrain-XXXXXX")
raw=/dev/shm/vardelo-bench-terrain-$$.envi
trap 'rm -rf "$scratch" "$raw" "${raw%.envi}.hdr" "$raw.aux.xml"' EXIT

"$python" - "$scratch" "$side" <<'PY'
import sys
import numpy as np
from osgeo import gdal, osr
gdal.UseExceptions()
folder, n = sys.argv[1], int(sys.argv[2])
srs = osr.SpatialReference()
srs.ImportFromEPSG(4326)
d = gdal.GetDriverByName("GTiff").Create(folder + "/dem.tif", n, n, 1, gdal.GDT_Int16,
                                         ["TILED=YES", "COMPRESS=DEFLATE", "BIGTIFF=IF_SAFER"])
d.SetGeoTransform((10, 3 / n, 0, 63, 0, -3 / n))
d.SetProjection(srs.ExportToWkt())
b = d.GetRasterBand(1)
x = np.linspace(0, 40, n)
rng = np.random.default_rng(1)
for y0 in range(0, n, 512):
    rows = np.arange(y0, min(n, y0 + 512))[:, None] / n * 40
    h = 800 + 600 * np.sin(x)[None, :] * np.cos(rows) + 200 * np.sin(3.1 * x + rows)
    h += rng.normal(0, 4, h.shape)
    b.WriteArray(h.astype(np.int16), 0, y0)
d = None
for name, kind in (("u16", gdal.GDT_UInt16), ("f32", gdal.GDT_Float32)):
    m = 4096
    t = gdal.GetDriverByName("GTiff").Create(folder + "/" + name + ".tif", m, m, 1, kind)
    v = (np.add.outer(np.arange(m), np.arange(m)) * 7 % 60000)
    t.GetRasterBand(1).WriteArray(v.astype(np.uint16 if name == "u16" else np.float32))
    t = None
PY

best() { sort -g | head -1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
# Wall seconds of a command.
seconds() { /usr/bin/time -f %e "$@" 2>&1 >/dev/null | tail -1; }

translate=$(for _ in $(seq "$runs"); do
  rm -f "$raw"; seconds gdal_translate -q -of ENVI "$scratch/dem.tif" "$raw"; done | best)
rm -f "$raw"
ours=$(for _ in $(seq "$runs"); do "$reader" "$scratch/dem.tif" | awk '{print $1}'; done | best)
peak=$("$reader" "$scratch/dem.tif" | awk '{print $2}')
budget=$(( side * side * 4 / 1024 + 64 * 1024 ))
printf '%-52s %8s %8s\n' "read" seconds ratio
printf '%-52s %8s %8s\n' "gdal_translate -of ENVI to /dev/shm (base)" "$translate" 1.00
printf '%-52s %8s %8s\n' "${side}^2 int16 DEFLATE GeoTIFF into the field" "$ours" "$(ratio "$ours" "$translate")"
printf '%-52s %8s %8s\n' "  peak KiB / (float map + 64 MiB)" "$peak" "$(ratio "$peak" "$budget")"
for name in u16 f32; do
  g=$(for _ in $(seq "$runs"); do "$reader" "$scratch/$name.tif" gdal | awk '{print $1}'; done | best)
  o=$(for _ in $(seq "$runs"); do "$reader" "$scratch/$name.tif" libtiff | awk '{print $1}'; done | best)
  v=$(for _ in $(seq "$runs"); do "$reader" "$scratch/$name.tif" | awk '{print $1}'; done | best)
  printf '%-52s %8s %8s\n' "4096^2 $name TIFF through GDAL (base)" "$g" 1.00
  printf '%-52s %8s %8s\n' "4096^2 $name TIFF, our libtiff reader" "$o" "$(ratio "$o" "$g")"
  printf '%-52s %8s %8s\n' "4096^2 $name TIFF, as vardelo-export opens it" "$v" "$(ratio "$v" "$g")"
done
