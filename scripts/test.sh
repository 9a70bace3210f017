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
# As many jobs as the machine may use: nproc counts the processors this
# process may run on, and a container's CPU quota (cgroup v2 or v1) can
# allow fewer.
jobs=$(nproc)
quota=max period=0
if [ -r /sys/fs/cgroup/cpu.max ]; then
  read -r quota period < /sys/fs/cgroup/cpu.max
else
  v1=/sys/fs/cgroup/cpu$(awk -F: '$2 ~ /(^|,)cpu(,|$)/ { print $3 }' /proc/self/cgroup)
  if [ -r "$v1/cpu.cfs_quota_us" ]; then
    quota=$(cat "$v1/cpu.cfs_quota_us")
    period=$(cat "$v1/cpu.cfs_period_us")
  fi
fi
if [ "$quota" != max ] && [ "$quota" -gt 0 ] && [ "$period" -gt 0 ]; then
  allowed=$(( (quota + period - 1) / period ))
  if [ "$allowed" -lt "$jobs" ]; then jobs=$allowed; fi
fi
if [ "$jobs" -lt 2 ]; then jobs=2; fi
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600 "${filter[@]}"
