#!/usr/bin/env bash
# Prints how many jobs a build or test run should use here: nproc counts the
# processors this process may run on, and a container's CPU quota (cgroup v2
# or v1) can allow fewer. Never fewer than 2.
set -euo pipefail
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
echo "$jobs"
