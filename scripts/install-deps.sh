#!/usr/bin/env bash
# Installs the Debian 12 packages the project builds and runs with (only those missing).
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-webengine-dev qt6-declarative-dev qt6-multimedia-dev
  libfluidsynth-dev timgm6mb-soundfont zlib1g-dev libdeflate-dev libsodium-dev libopencc-dev
  libcpp-httplib-dev libsqlite3-dev
  libgumbo-dev libicu-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-wqy-zenhei fonts-liberation2 fonts-arphic-uming xvfb xauth
  # The desktop entries of the tests: a window manager on their X server, and the X test
  # extension that sends their keys and clicks.
  openbox libx11-dev libxtst-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
