#!/usr/bin/env bash
# Runs every benchmark of the build tree.
set -euo pipefail
build=${1:-build}
for b in "$build"/bench/*_bench; do
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.2
done
# The interface's journey walk runs in Node with the interface's own packages.
if command -v node >/dev/null 2>&1 && [ -d "$(dirname "$0")/../ui/node_modules/esbuild" ]; then
  echo "== journey"
  node "$(dirname "$0")/journey_bench.mjs"
else
  echo "== journey: skipped, no node or no ui/node_modules"
fi
# Start-up needs a private X server.
if command -v Xvfb >/dev/null 2>&1; then
  echo "== start-up"
  python3 "$(dirname "$0")/startup_bench.py" --nuvel "$build/src/shell/nuvel" \
    --bare "$build/bench/nuvel-bare-webview" --watch "$build/bench/nuvel-startup-watch"
else
  echo "== start-up: skipped, no Xvfb"
fi
