#!/usr/bin/env bash
# Starts the desktop app from the build tree.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "make run needs a graphical desktop (no DISPLAY or WAYLAND_DISPLAY is set)." >&2
  echo "Without one, 'make serve' starts the interface at http://127.0.0.1:1420/ in a browser." >&2
  exit 1
fi
exec "$build/src/shell/nuvel"
