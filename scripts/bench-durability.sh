#!/usr/bin/env bash
# What writing a file durably costs: build/bin/vardelo-export writing the
# binary STL of a synthetic 4096 x 4096 relief (VARDELO_BENCH_SIZE for
# another size) -- data flushed, renamed, folder synced -- against dd
# writing as many bytes with conv=fsync followed by a rename, in the same
# folder. Rounds alternate (VARDELO_BENCH_ROUNDS, default 3); the best of
# each is compared, so other jobs on the machine weigh on both alike.
#   scripts/bench-durability.sh [BUILD_DIR]     (default: build)
# Scratch files go to a folder in TMPDIR (default /tmp) and are deleted.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
program=$build/bin/vardelo-export
size=${VARDELO_BENCH_SIZE:-4096}
rounds=${VARDELO_BENCH_ROUNDS:-3}
[[ -x $program ]] || { echo "no $program: build it first" >&2; exit 1; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/vardelo-bench-sync-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

python3 - "$scratch/relief.pgm" "$size" <<'PY'
import math, random, sys
path, n = sys.argv[1], int(sys.argv[2])
rnd = random.Random(1)
cols = [70 * math.sin(c / 150.0) for c in range(n)]
with open(path, "wb") as f:
    f.write(b"P5\n%d %d\n255\n" % (n, n))
    for r in range(n):
        k = math.cos(r / 210.0)
        noise = rnd.randbytes(n)
        f.write(bytes(max(0, min(255, int(128 + cols[c] * k + (noise[c] >> 4) - 8))) for c in range(n)))
PY

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$(now)" 'BEGIN { print b - a }'; }
best() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a) ? b : a }'; }

export_best= plain_best= bytes=0
for ((round = 1; round <= rounds; ++round)); do
  start=$(now)
  "$program" --format stl-binary --output "$scratch/relief_bin.stl" "$scratch/relief.pgm" >/dev/null
  export_s=$(elapsed "$start")
  bytes=$(stat -c %s "$scratch/relief_bin.stl")
  rm -f "$scratch/relief_bin.stl"
  sync

  start=$(now)
  dd if=/dev/zero of="$scratch/.plain" bs=4M iflag=count_bytes count="$bytes" conv=fsync status=none
  mv "$scratch/.plain" "$scratch/plain"
  plain_s=$(elapsed "$start")
  rm -f "$scratch/plain"
  sync

  printf 'round %d: export %.3f s, dd conv=fsync + rename %.3f s\n' "$round" "$export_s" "$plain_s"
  export_best=$(best "$export_best" "$export_s")
  plain_best=$(best "$plain_best" "$plain_s")
done
awk -v b="$bytes" -v e="$export_best" -v p="$plain_best" -v n="$size" 'BEGIN {
  printf "%d x %d binary STL, %.0f MB: best export %.3f s, best dd conv=fsync + rename %.3f s, ratio %.2f\n",
         n, n, b / 1e6, e, p, e / p }'
