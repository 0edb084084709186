#!/bin/sh
# Installs the Debian packages the build, the tests and the desktop run need.
# Safe to run again: apt-get skips what is already installed.
set -e
PACKAGES="build-essential cmake ninja-build pkg-config python3 clang libclang-rt-14-dev clang-format clang-tidy \
  libgtest-dev libgmock-dev libbenchmark-dev \
  nlohmann-json3-dev libglm-dev zlib1g-dev libsqlite3-dev \
  libbullet-dev librecast-dev \
  libsdl2-dev libegl-dev libgl-dev libegl1-mesa-dev libgl1-mesa-dri libosmesa6-dev \
  libstb-dev fonts-dejavu-core libpng-dev xvfb xauth libopenal-dev"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq $missing
