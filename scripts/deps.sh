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

# In a desktop's first minutes after boot the system's own updater often
# holds the package manager's locks. apt waits for the dpkg lock itself
# (DPkg::Lock::Timeout) and says so once a second, a line shown once; the
# package lists' lock it does not wait for, so the update is tried again
# until the same time has passed (known by the lock's path, which every
# language of apt names). Either way a lock still held then fails
# with apt's own words.
lock_wait=300
apt_install() {
  "${sudo_cmd[@]}" apt-get -q -o DPkg::Lock::Timeout="$lock_wait" install -y --no-install-recommends "$@" |
    awk '$0 != last { print; fflush() } { last = $0 }'
}
apt_update() {
  local started=$SECONDS said= out
  until out=$("${sudo_cmd[@]}" apt-get -qq -o DPkg::Lock::Timeout="$lock_wait" update 2>&1); do
    if [[ $out != *"/lists/lock"* ]] || ((SECONDS - started >= lock_wait)); then
      printf '%s\n' "$out" >&2
      return 1
    fi
    if [ -z "$said" ]; then
      printf '%s\n' "$out" | grep -m1 /lists/lock >&2 || true
      echo "deps: waiting up to $((lock_wait / 60)) minutes for another package manager to finish" >&2
      said=1
    fi
    sleep 5
  done
  [ -z "$out" ] || printf '%s\n' "$out"
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "deps: installing ${missing[*]}"
  apt_update
  # Tests start their own throwaway Apache; no package may start a system
  # service while it installs (a container's image often blocks this already).
  policy=/usr/sbin/policy-rc.d
  if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\nexit 101\n' | "${sudo_cmd[@]}" tee "$policy" >/dev/null
    "${sudo_cmd[@]}" chmod 755 "$policy"
    trap '"${sudo_cmd[@]}" rm -f "$policy"' EXIT
  fi
  # No recommends: WebKitGTK recommends the desktop portal, which stalls start-up under Xvfb.
  apt_install "${missing[@]}"
fi

# npm ships with the nodesource nodejs; Debian's own nodejs needs its npm package.
if ! command -v npm >/dev/null 2>&1; then
  apt_update
  apt_install npm
fi

if [ -f ui/package-lock.json ]; then
  stamp=ui/node_modules/.nuvel-lock-stamp
  if [ ! -f "$stamp" ] || ! cmp -s ui/package-lock.json "$stamp"; then
    (cd ui && npm ci --no-audit --no-fund)
    cp ui/package-lock.json "$stamp"
  fi
fi
