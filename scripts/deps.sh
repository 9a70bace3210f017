#!/usr/bin/env bash
# Installs what building, running and testing Nuvel needs on Debian 12.
# Idempotent: packages already present are not fetched again, and npm ci
# runs only when the lock file changed since the last install.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake pkg-config ninja-build
  libsqlite3-dev nlohmann-json3-dev libssl-dev libargon2-dev
  libcurl4-openssl-dev libidn2-dev libboost-dev libzip-dev libbrotli-dev libicu-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libayatana-appindicator3-dev
  libsecret-1-dev libnotify-dev libx11-dev libxdamage-dev
  gnome-keyring dbus xvfb xauth xdotool imagemagick fonts-noto-color-emoji fonts-noto-cjk
  chromium nodejs faketime iproute2 python3
  apache2 apache2-utils curl python3-zeroconf
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "deps: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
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
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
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
