#!/usr/bin/env bash
# Runs every benchmark of the build tree.
set -euo pipefail
build=${1:-build}
for b in "$build"/bench/*_bench; do
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.2
done
# Start-up needs a private X server.
if command -v Xvfb >/dev/null 2>&1; then
  echo "== start-up"
  python3 "$(dirname "$0")/startup_bench.py" --nuvel "$build/src/shell/nuvel" \
    --bare "$build/bench/nuvel-bare-webview" --watch "$build/bench/nuvel-startup-watch"
else
  echo "== start-up: skipped, no Xvfb"
fi
