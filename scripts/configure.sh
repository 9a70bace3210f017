#!/usr/bin/env bash
# Configures a build tree when it has no build files yet or was last
# configured with other options than these; otherwise does nothing, so a make
# costs no CMake run. Options given before and not now keep their cached value.
#   configure.sh BUILD OPTION...          the tree with these options
#   configure.sh --keep BUILD OPTION...   a configured tree stays as it is
set -euo pipefail
cd "$(dirname "$0")/.."
keep=false
if [ "${1:-}" = "--keep" ]; then
  keep=true
  shift
fi
build=$1
shift
wanted="$*"
record="$build/.nuvel-options"
if [ -f "$build/build.ninja" ]; then
  if $keep; then exit 0; fi
  if [ -f "$record" ] && [ "$(cat "$record")" = "$wanted" ]; then exit 0; fi
fi
cmake -S . -B "$build" -G Ninja "$@"
printf '%s' "$wanted" > "$record"
