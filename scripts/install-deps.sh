#!/usr/bin/env bash
# Installs the Debian packages the editor needs to build, run and test, when they are missing.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config
          qt6-base-dev libgeographiclib-dev
          libgtest-dev libgmock-dev libbenchmark-dev libsimpleini-dev
          xvfb xauth x11-utils fonts-dejavu-core desktop-file-utils gdal-bin gpsbabel poppler-utils git)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
