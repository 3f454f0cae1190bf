#!/usr/bin/env bash
# Installs the Debian 12 packages the game and its tests need (only what is missing).
set -euo pipefail
pkgs=(build-essential cmake pkg-config
      libsdl2-dev libgl-dev libepoxy-dev libgl1-mesa-dri libegl-mesa0
      libtinyxml-dev libvorbis-dev libogg-dev libpng-dev libjpeg62-turbo-dev zlib1g-dev libminizip-dev
      libcairo2-dev libfreetype-dev fonts-dejavu-core
      libgtest-dev libgmock-dev libbenchmark-dev
      xvfb xauth xdotool)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
