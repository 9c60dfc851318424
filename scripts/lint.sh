#!/usr/bin/env bash
# Checks the project's own sources against .clang-format and .clang-tidy.
#   scripts/lint.sh            report only; exit 1 when anything is found
#   scripts/lint.sh --format   rewrite the files clang-format would change
# Layout covers the product, the documented examples, the tests and
# benchmarks; clang-tidy covers the product and the examples, with the
# compile commands of build/ (configured here when missing). Set BUILD to
# use another build folder, JOBS to run fewer clang-tidy processes than the
# cores.
set -euo pipefail
cd "$(dirname "$0")/.."

fix_format=0
for arg in "$@"; do
  case "$arg" in
    --format) fix_format=1 ;;
    *) echo "usage: $0 [--format]" >&2; exit 2 ;;
  esac
done

# Debian's clang 14 tools, installed like the build dependencies when missing.
missing=()
for p in clang-format clang-tidy; do
  status=$(dpkg-query -W -f='${db:Status-Abbrev}' "$p" 2>/dev/null || true)
  [[ "$status" == ii* ]] || missing+=("$p")
done
if [[ ${#missing[@]} -gt 0 ]]; then
  sudo=()
  [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Every folder of the product; a new one goes here and into .clang-tidy's
# HeaderFilterRegex.
product=(adaptive app cli filters formats gltf heightfield holes image kestrov meshfile obj output parallel picturemodule plugin ply record
         solid stl surface threemf trimesh viewer)
# Tracked files and new ones not yet added, without the ignored build folders.
list() {
  git ls-files --cached --others --exclude-standard -- "$@" | sort -u | while read -r f; do
    [[ -f "$f" ]] && echo "$f"
  done
}
mapfile -t format_files < <(list "${product[@]/%//*.c}" "${product[@]/%//*.cpp}" "${product[@]/%//*.h}" \
                                 'docs/*.c' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h')
mapfile -t tidy_files < <(list "${product[@]/%//*.c}" "${product[@]/%//*.cpp}" 'docs/*.c')

status=0

if [[ $fix_format -eq 1 ]]; then
  clang-format -i "${format_files[@]}"
  echo "clang-format: rewrote what differed in ${#format_files[@]} files"
else
  unformatted=()
  for f in "${format_files[@]}"; do
    clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || unformatted+=("$f")
  done
  if [[ ${#unformatted[@]} -gt 0 ]]; then
    status=1
    lines=0
    for f in "${unformatted[@]}"; do
      n=$(clang-format "$f" | diff "$f" - | grep -c '^>' || true)
      lines=$((lines + n))
      echo "  $f ($n lines)"
    done
    echo "clang-format: ${#unformatted[@]} of ${#format_files[@]} files differ, $lines lines to change" \
         "(scripts/lint.sh --format rewrites them)"
  else
    echo "clang-format: all ${#format_files[@]} files clean"
  fi
fi

build=${BUILD:-build}
if [[ ! -f "$build/compile_commands.json" ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
# Only what the build compiles: a file not yet in a CMakeLists has no flags.
compiled=()
for f in "${tidy_files[@]}"; do
  grep -qF "\"file\": \"$PWD/$f\"" "$build/compile_commands.json" && compiled+=("$f")
done
tidy_files=("${compiled[@]}")
report=$(mktemp)
trap 'rm -f "$report"' EXIT
# One file per process, all cores (JOBS=N for fewer); the checks and header filter are .clang-tidy's.
printf '%s\n' "${tidy_files[@]}" |
  xargs -P "${JOBS:-$(nproc)}" -I{} clang-tidy -p "$build" --quiet {} 2>/dev/null >>"$report" || true
# A header's findings come once per file including it: count each only once.
findings=$(grep -E '^/.*:[0-9]+:[0-9]+: (warning|error):' "$report" | sort -u || true)
if [[ -n "$findings" ]]; then
  status=1
  echo "$findings"
  count=$(wc -l <<<"$findings")
  echo "clang-tidy: $count findings in ${#tidy_files[@]} files; by check:"
  sed -E 's/.*\[([^]]+)\]$/\1/' <<<"$findings" | sort | uniq -c | sort -rn
else
  echo "clang-tidy: all ${#tidy_files[@]} files clean"
fi
exit $status
