#!/usr/bin/env bash
# Installs the Debian packages the game needs (only the missing ones), then builds it.
# --sanitizers also installs clang and its sanitizer runtimes (for scripts/test_sanitized.sh).
# JOBS=N sets how many compile jobs run at once (default: one per core).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++ cmake ninja-build pkg-config ccache
          libsqlite3-dev nlohmann-json3-dev libglm-dev libbullet-dev libstb-dev
          libgtest-dev libgmock-dev libbenchmark-dev
          libsdl2-dev libepoxy-dev libfreetype-dev fonts-dejavu-core libopenal-dev libsndfile1-dev
          libgl1-mesa-dri libegl-mesa0 libcurl4-openssl-dev libpugixml-dev
          glslang-tools appstream desktop-file-utils dpkg-dev file)
if [ "${1:-}" = "--sanitizers" ]; then
  packages+=(clang libclang-rt-14-dev)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"${JOBS:-$(nproc)}"
