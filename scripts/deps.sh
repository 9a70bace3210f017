#!/usr/bin/env bash
# Installs what Nuvel needs on Debian 12:
#   deps.sh run    the packages of scripts/packages-run.txt, then the
#                  interface's npm packages
#   deps.sh test   those and the packages of scripts/packages-test.txt
# Idempotent: packages already present are not fetched again, and npm ci
# runs only when the lock file changed since the last install. The Makefile
# calls this only when a package list is newer than its stamp.
set -euo pipefail
cd "$(dirname "$0")/.."
set_name=${1:-test}

lists=(scripts/packages-run.txt)
case "$set_name" in
  run) ;;
  test) lists+=(scripts/packages-test.txt) ;;
  *) echo "deps.sh: unknown set '$set_name' (run or test)" >&2; exit 2 ;;
esac

packages=()
for list in "${lists[@]}"; do
  while read -r line; do
    line=${line%%#*}
    for p in $line; do packages+=("$p"); done
  done < "$list"
done

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "deps: installing ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  # Tests start their own throwaway Apache; no package may start a system
  # service while it installs (a container's image often blocks this already).
  policy=/usr/sbin/policy-rc.d
  if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\nexit 101\n' | "${sudo_cmd[@]}" tee "$policy" >/dev/null
    "${sudo_cmd[@]}" chmod 755 "$policy"
    trap '"${sudo_cmd[@]}" rm -f "$policy"' EXIT
  fi
  # No recommends: WebKitGTK recommends the desktop portal, which stalls start-up under Xvfb.
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm ships with the nodesource nodejs; Debian's own nodejs needs its npm package.
if ! command -v npm >/dev/null 2>&1; then
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends npm
fi

if [ -f ui/package-lock.json ]; then
  stamp=ui/node_modules/.nuvel-lock-stamp
  if [ ! -f "$stamp" ] || ! cmp -s ui/package-lock.json "$stamp"; then
    (cd ui && npm ci --no-audit --no-fund)
    cp ui/package-lock.json "$stamp"
  fi
fi
