#!/usr/bin/env bash
# Times build/bin/vardelo-export on a synthetic relief (4096 x 4096 unless
# VARDELO_BENCH_SIZE says otherwise) in each format, against a plain write
# of the same number of bytes to the same folder, and reports the peak
# memory of the whole command (decoding included) against 3 x W x H + 64 MiB
# (3 x W x H x 4 + 64 MiB for PLY and GLB).
# The command's time includes start-up and decoding the picture.
#   scripts/bench-export.sh [BUILD_DIR]     (default: build)
# Scratch files go to a folder in TMPDIR (default /tmp) and are deleted.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
program=$build/bin/vardelo-export
size=${VARDELO_BENCH_SIZE:-4096}
[[ -x $program ]] || { echo "no $program: build it first" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 1; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/vardelo-bench-cli-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

python3 - "$scratch/relief.pgm" "$size" <<'PY'
import math, random, sys
path, n = sys.argv[1], int(sys.argv[2])
rnd = random.Random(1)
cols = [70 * math.sin(c / 150.0) for c in range(n)]
diag = [35 * math.sin(d / 37.0) for d in range(2 * n)]
with open(path, "wb") as f:
    f.write(b"P5\n%d %d\n255\n" % (n, n))
    for r in range(n):
        k = math.cos(r / 210.0)
        noise = rnd.randbytes(n)
        f.write(bytes(max(0, min(255, int(128 + cols[c] * k + diag[c + r] + (noise[c] >> 4) - 8))) for c in range(n)))
PY

now() { date +%s.%N; }
printf '%-11s %10s %9s %9s %8s %10s %9s\n' format MB export_s plain_s ratio peak_MiB vs_budget
for format in obj stl stl-binary ply glb; do
  case $format in
    ply|glb) budget=$(( 12 * size * size + 64 * 1024 * 1024 )) ;;
    *) budget=$(( 3 * size * size + 64 * 1024 * 1024 )) ;;
  esac
  out=$scratch/out
  /usr/bin/time -f '%e %M' -o "$scratch/time" "$program" --format "$format" --output "$out" "$scratch/relief.pgm" >/dev/null
  read -r seconds kib <"$scratch/time"
  bytes=$(stat -c %s "$out")
  rm -f "$out"
  start=$(now)
  dd if=/dev/zero of="$scratch/plain" bs=4M iflag=count_bytes count="$bytes" status=none
  plain=$(awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }')
  rm -f "$scratch/plain"
  awk -v f="$format" -v b="$bytes" -v s="$seconds" -v p="$plain" -v k="$kib" -v budget="$budget" \
    'BEGIN { printf "%-11s %10.0f %9.2f %9.2f %8.2f %10.1f %9.2f\n", f, b / 1e6, s, p, s / p, k / 1024, k * 1024 / budget }'
done
