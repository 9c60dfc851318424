#!/usr/bin/env bash
# Installs the Debian packages Vardelo needs to build and test, and only those
# that are missing, so a machine that has them all pays nothing.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config python3
  libgtest-dev libbenchmark-dev
  qt6-base-dev libqt6opengl6-dev qt6-image-formats-plugins
  libgl-dev libgl1-mesa-dri
  libopencv-dev libpng-dev libtiff-dev libjpeg-dev
  zlib1g-dev lib3mf-dev admesh assimp-utils unzip
  nlohmann-json3-dev
  libgdal-dev gdal-bin python3-gdal
  python3-numpy python3-open3d
  xvfb xauth fonts-dejavu-core
)
# The sanitizer and fuzzing builds need clang with its runtimes.
if [[ "${VARDELO_WITH_CLANG:-0}" == 1 ]]; then
  packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Abbrev}' "$p" 2>/dev/null || true)
  [[ "$status" == ii* ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
