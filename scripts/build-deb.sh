#!/usr/bin/env bash
# Builds the Debian package: a Release build in build-deb/, then
# build-deb/vardelo_<version>_<arch>.deb. Install it with
#   sudo apt-get install ./build-deb/vardelo_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
# dpkg-shlibdeps (dpkg-dev) works out the package's dependencies.
if [[ $(dpkg-query -W -f='${db:Status-Abbrev}' dpkg-dev 2>/dev/null || true) != ii* ]]; then
  sudo=()
  [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends dpkg-dev
fi

# The installed layout: /usr/bin, /usr/lib (glimra-demo and the RPATH look in
# ../lib beside the programs), /usr/include/vardelo, /usr/share.
cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARDELO_BENCH=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_LIBDIR=lib >/dev/null
cmake --build build-deb --parallel "$(nproc)"
(cd build-deb && cpack -G DEB)
ls build-deb/vardelo_*.deb
