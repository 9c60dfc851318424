#!/usr/bin/env bash
# Start-up and small-job times of vardelo-export, each as a ratio against a
# baseline run side by side on this machine:
#   --help and --version against /bin/true (the cost of starting any process);
#   a 1024 x 1024 smooth terrain meshed adaptively at bound 1 (whole process)
#   against the public greedy mesher hmm at the same bound, when it is built
#   (/work/shared/peers/build-hmm.sh prints its path; set HMM=PATH to give it).
# OLD=PATH adds an earlier vardelo-export to the start-up rows.
#   scripts/bench-startup.sh [BUILD_DIR]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
program=$build/bin/vardelo-export
terrain=$build/bin/adaptive_bench
runs=${VARDELO_BENCH_RUNS:-20}
[[ -x $program && -x $terrain ]] || { echo "no $program or $terrain: build them first" >&2; exit 1; }
command -v perf >/dev/null || { echo "needs perf (Debian package linux-perf)" >&2; exit 1; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/vardelo-bench-startup-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# Mean wall seconds of a command over $runs runs.
# (an earlier program may refuse --version: its refusal is timed all the same).
elapsed() {
  { perf stat -r "$runs" -- "$@" 2>&1 >/dev/null || true; } | awk '/seconds time elapsed/ {print $1}'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
ms() { awk -v a="$1" 'BEGIN { printf "%.1f", a * 1000 }'; }

base=$(elapsed /bin/true)
printf '%-34s %9s %16s\n' command ms "ratio to base"
printf '%-34s %9s %16s\n' "/bin/true (base)" "$(ms "$base")" 1.00
for args in --help --version; do
  t=$(elapsed "$program" $args)
  printf '%-34s %9s %16s\n' "vardelo-export $args" "$(ms "$t")" "$(ratio "$t" "$base")"
  if [[ -n ${OLD:-} ]]; then
    o=$(elapsed "$OLD" $args)
    printf '%-34s %9s %16s   (new / old %s)\n' "old vardelo-export $args" "$(ms "$o")" \
      "$(ratio "$o" "$base")" "$(ratio "$t" "$o")"
  fi
done

"$terrain" --write-smooth 1024 "$scratch/smooth.pgm"
ours=$(elapsed "$program" --mesh adaptive --max-error 1 --format stl-binary \
  --output "$scratch/ours.stl" "$scratch/smooth.pgm")
printf '%-34s %9s\n' "1024^2 smooth, bound 1, ours" "$(ms "$ours")"
if [[ -n ${OLD:-} ]]; then
  o=$(elapsed "$OLD" --mesh adaptive --max-error 1 --format stl-binary \
    --output "$scratch/old.stl" "$scratch/smooth.pgm")
  printf '%-34s %9s   (new / old %s)\n' "1024^2 smooth, bound 1, old" "$(ms "$o")" "$(ratio "$ours" "$o")"
fi
hmm=${HMM:-}
if [[ -z $hmm ]] && dpkg-query -W -f='${db:Status-Abbrev}' libglm-dev 2>/dev/null | grep -q '^ii'; then
  hmm=$(/work/shared/peers/build-hmm.sh 2>/dev/null || true)
fi
if [[ -n $hmm && -x $hmm ]]; then
  # hmm's bound is a fraction of its height scale: 1/255 of 255 is one grey level.
  theirs=$(elapsed "$hmm" "$scratch/smooth.pgm" "$scratch/hmm.stl" -z 255 -e 0.00392156862745098 -q)
  printf '%-34s %9s   (ours / hmm %s)\n' "1024^2 smooth, bound 1, hmm" "$(ms "$theirs")" \
    "$(ratio "$ours" "$theirs")"
else
  echo "hmm not built (needs libglm-dev, or HMM=PATH): the small-job ratio is skipped"
fi
