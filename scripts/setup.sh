#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests, the demo and the package need, only those that
# are missing.
set -euo pipefail
packages=(build-essential cmake ninja-build pkg-config qt6-base-dev qt6-svg-dev libgl-dev libssl-dev
          libbenchmark-dev rapidjson-dev libzip-dev libcurl4-openssl-dev fonts-dejavu-core xvfb xauth xdotool binutils
          desktop-file-utils dpkg-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
((${#missing[@]})) || exit 0
sudo=""; [[ $(id -u) == 0 ]] || sudo=sudo
echo "installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
