#!/usr/bin/env bash
# Fails when product code starts threads of its own instead of running on the
# one pool in parallel/ (the window may keep a thread of its own).
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
hits=$(git ls-files -- '*.cpp' '*.h' 2>/dev/null | grep -v -E '^(parallel|app|tests|bench|docs)/' |
       xargs grep -n -E 'std::(thread|jthread)\b' | grep -v 'hardware_concurrency' || true)
if [[ -n "$hits" ]]; then
  echo "threads started outside parallel/:"
  echo "$hits"
  exit 1
fi
echo "every thread runs on parallel/'s pool"
