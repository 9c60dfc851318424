#!/usr/bin/env bash
# The whole vardelo-export process on the 4096² noisy terrain at bound 1 to
# binary STL, written while it is meshed, side by side in one run with the
# public greedy mesher (one thread, whole mesh in memory) and with the
# floor: reading the map plus a plain write of the same bytes; then the
# meshing of the map against its 16-bit twin (each level times 257), from
# --stats, one thread. Times are
# best of ROUNDS; figures as ratios, since the machine is shared.
#   bench/adaptive/streamBench.sh [BUILD [ROUNDS [SIZE]]]
set -eu
build=${1:-build}
rounds=${2:-3}
size=${3:-4096}
hmm=$(/work/shared/peers/build-hmm.sh | tail -1)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bin/adaptive_bench" --write-noisy "$size" "$work/noisy.pgm"
gdal_translate -q -of PNG "$work/noisy.pgm" "$work/noisy.png"

# best SECONDS and peak MB of a command over the rounds: "SECONDS MB"
best() {
    local seconds=inf peak=0
    for _ in $(seq "$rounds"); do
        sync
        /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null 2>&1
        read -r s kb <"$work/time"
        seconds=$(python3 -c "print(min($seconds, $s))" 2>/dev/null || echo "$s")
        peak=$(( kb / 1024 > peak ? kb / 1024 : peak ))
    done
    echo "$seconds $peak"
}

read -r one one_mb < <(best "$build/bin/vardelo-export" --threads 1 --max-error 1 \
    --format stl-binary --output "$work/one.stl" "$work/noisy.pgm")
read -r all all_mb < <(best "$build/bin/vardelo-export" --max-error 1 \
    --format stl-binary --output "$work/all.stl" "$work/noisy.pgm")
cmp "$work/one.stl" "$work/all.stl"
bytes=$(stat -c %s "$work/all.stl")
# The floor: the map read, and the output's bytes written to a file.
read -r floor _ < <(best sh -c "cat '$work/noisy.pgm' >/dev/null &&
    head -c $bytes /dev/zero >'$work/floor.bin' && sync -d '$work/floor.bin'")
read -r peer peer_mb < <(rounds=1 best "$hmm" "$work/noisy.png" "$work/peer.stl" -z 255 \
    -e 0.00392156862745098 -q)
echo "map ${size}², bound 1, binary STL of $bytes bytes; best of $rounds (the peer once)"
printf '| run | s | peak MB | ratio |\n|---|---|---|---|\n'
printf '| peer greedy mesher, one thread | %s | %s | 1 |\n' "$peer" "$peer_mb"
python3 - "$one" "$all" "$peer" "$floor" "$one_mb" "$all_mb" <<'PY'
import sys
one, all_, peer, floor = map(float, sys.argv[1:5])
print(f"| vardelo-export, one thread | {one} | {sys.argv[5]} | {one / peer:.3f} × the peer |")
print(f"| vardelo-export, all cores | {all_} | {sys.argv[6]} | {all_ / peer:.4f} × the peer, "
      f"{all_ / floor:.2f} × the floor ({floor} s: read + plain write) |")
PY

# The 16-bit twin: the same levels times 257, big-endian as PGM stores them.
python3 - "$work/noisy.pgm" "$work/wide.pgm" <<'PY'
import array, sys
data = open(sys.argv[1], "rb").read()
header, _, pixels = data.partition(b"\n255\n")
words = array.array("H", (v * 257 for v in pixels))
words.byteswap()
open(sys.argv[2], "wb").write(header + b"\n65535\n" + words.tobytes())
PY
mesh_seconds() {
    local best=inf s
    for _ in $(seq "$rounds"); do
        s=$("$build/bin/vardelo-export" --stats --threads 1 --max-error 1 --format ply \
            --output "$work/twin.ply" "$1" | sed -n 's/.*, mesh \([0-9.]*\) s,.*/\1/p')
        best=$(python3 -c "print(min($best, $s))")
    done
    echo "$best"
}
eight=$(mesh_seconds "$work/noisy.pgm")
sixteen=$(mesh_seconds "$work/wide.pgm")
python3 -c "print(f'| meshing, one thread: 16-bit twin $sixteen s, 8-bit $eight s | {$sixteen / $eight:.2f} × |')"
