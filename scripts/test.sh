#!/usr/bin/env bash
# Runs every test suite against an already built tree.
#   test.sh BUILD            every test
#   test.sh BUILD --native   the native tests only: no interface tests and no
#                            desktop window tests (for the sanitizer build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
filter=()
if [ "${2:-}" = "--native" ]; then
  filter=(-E '^(ui_|shell_desktop_)')
fi
# Half as many jobs again as processors: the browser suites spend most of
# their time waiting for pages to draw, and would leave the processors idle.
jobs=$(bash scripts/jobs.sh)
ctest --test-dir "$build" --output-on-failure -j $((jobs + jobs / 2)) --timeout 600 "${filter[@]}"
