#!/usr/bin/env bash
# Runs every benchmark of the build tree; one that needs something missing
# says so and is skipped, one that fails is named at the end.
# NUVEL_BENCH_QUICK=1 takes fewer samples where a benchmark allows it;
# NUVEL_BENCH_ALL=1 counts a skipped one as failed, where every tool is meant
# to be there (CI).
set -uo pipefail
build=${1:-build}
here=$(dirname "$0")
min_time=0.2 startup_runs=5
if [ -n "${NUVEL_BENCH_QUICK:-}" ] && [ "$NUVEL_BENCH_QUICK" != 0 ]; then
  min_time=0.05 startup_runs=2
fi
failed=()

run() {
  local name=$1 started=$SECONDS
  shift
  echo "== $name"
  "$@" || failed+=("$name")
  echo "-- $name: $((SECONDS - started)) s"
}

skip() {
  echo "== $1: skipped, $2"
  if [ -n "${NUVEL_BENCH_ALL:-}" ] && [ "$NUVEL_BENCH_ALL" != 0 ]; then failed+=("$1"); fi
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
for b in "$build"/bench/*_bench; do
  run "$(basename "$b")" "$b" --benchmark_min_time=$min_time
done

# A year of data on the native side.
run "list growth" "$build/bench/list-growth"
run "transfer with a year of data" "$build/bench/transfer-year"
run "memory of one upload to the local server" "$build/bench/local-server-upload"

# The interface's benchmarks run in Node with the interface's own packages.
if command -v node >/dev/null 2>&1 && [ -d "$here/../ui/node_modules/esbuild" ]; then
  run "journey" node "$here/journey_bench.mjs"
else
  skip journey "no node or no ui/node_modules"
fi
if ! command -v node >/dev/null 2>&1 || [ ! -d "$here/../ui/node_modules/playwright-core" ]; then
  skip "screens with a year of data" "no node or no playwright-core in ui/node_modules"
  skip "first-load scripts" "no node or no ui/node_modules"
  skip "story scene frame cost" "no node or no playwright-core in ui/node_modules"
elif [ ! -x /usr/bin/chromium ]; then
  skip "screens with a year of data" "no /usr/bin/chromium"
  skip "story scene frame cost" "no /usr/bin/chromium"
  run "first-load scripts" node "$here/first_load.mjs" "$build/src/context/interface"
else
  run "screens with a year of data" node "$here/screens.mjs" "$build/src/devhost/nuvel-devhost" \
    "$build/bench/nuvel-bench-data"
  run "first-load scripts" node "$here/first_load.mjs" "$build/src/context/interface" \
    "$build/src/devhost/nuvel-devhost"
  run "story scene frame cost" node "$here/scene.mjs" "$build/src/devhost/nuvel-devhost"
fi

# The desktop window needs a private X server and session bus.
if ! command -v Xvfb >/dev/null 2>&1 || ! command -v dbus-daemon >/dev/null 2>&1; then
  for name in start-up "start-up with a year of data" "transfer along the hosts' paths" \
    "idle window with a year of data"; do
    skip "$name" "no Xvfb or no dbus-daemon"
  done
else
  run start-up python3 "$here/startup_bench.py" --nuvel "$build/src/shell/nuvel" \
    --bare "$build/bench/nuvel-bare-webview" --watch "$build/bench/nuvel-startup-watch" --runs $startup_runs
  run "start-up with a year of data" python3 "$here/startup_bench.py" --nuvel "$build/src/shell/nuvel" \
    --bare "$build/bench/nuvel-bare-webview" --watch "$build/bench/nuvel-startup-watch" --runs $startup_runs \
    --data year --bench-data "$build/bench/nuvel-bench-data"
  run "transfer along the hosts' paths" python3 "$here/desktop_transfer.py" \
    --transfer-year "$build/bench/transfer-year" --bench-data "$build/bench/nuvel-bench-data" \
    --devhost "$build/src/devhost/nuvel-devhost" --probe "$build/tests/shell/nuvel-shell-probe"
  run "idle window with a year of data" python3 "$here/desktop_idle.py" --nuvel "$build/src/shell/nuvel" \
    --redraw-count "$build/bench/nuvel-redraw-count" \
    --bare "$build/bench/nuvel-bare-webview" --bench-data "$build/bench/nuvel-bench-data"
fi

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); $SECONDS s in all"
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed: ${failed[*]}"
  exit 1
fi
