#!/usr/bin/env bash
# Cross-builds Qt 6 for Windows (x86_64, mingw-w64) from Debian's own qt6-base
# source, with the host tools of Debian's installed Qt. The result is cached
# and reused: only the first run pays for it (about 40 minutes on 2 cores).
#   tools/windows/build-qt.sh [PREFIX]
# PREFIX defaults to ${QUORVANE_QT_WINDOWS:-$HOME/.cache/quorvane/qt6-windows}.
# A finished prefix holds the file .quorvane-complete; without it the build
# runs (again).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
prefix=${1:-${QUORVANE_QT_WINDOWS:-$HOME/.cache/quorvane/qt6-windows}}
work=${QUORVANE_QT_WORK:-$HOME/.cache/quorvane/qt6-windows-work}

if [ -f "$prefix/.quorvane-complete" ]; then
  echo "Qt for Windows: $prefix"
  exit 0
fi

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)

# The source of the installed Qt's version, from the same archive.
if ! ls "$work"/qt6-base-*/CMakeLists.txt >/dev/null 2>&1; then
  if ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    src=/etc/apt/sources.list.d/quorvane-deb-src.sources
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
      sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
        "${sudo[@]}" tee "$src" >/dev/null
    else
      grep -h '^deb ' /etc/apt/sources.list | grep -v '://[^ ]*google\|nodesource' |
        sed 's/^deb /deb-src /' | "${sudo[@]}" tee /etc/apt/sources.list.d/quorvane-deb-src.list >/dev/null
    fi
    "${sudo[@]}" apt-get update -qq
  fi
  mkdir -p "$work"
  (cd "$work" && apt-get source -qq --download-only qt6-base >/dev/null &&
    dpkg-source -x --no-check qt6-base_*.dsc >/dev/null)
fi
source_dir=$(ls -d "$work"/qt6-base-*/ | head -n 1)

cmake -G Ninja -S "$source_dir" -B "$work/build" \
  -DCMAKE_TOOLCHAIN_FILE="$here/mingw64-toolchain.cmake" \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF \
  -DFEATURE_testlib=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
  -DINPUT_opengl=no -DFEATURE_vulkan=OFF -DFEATURE_tabletevent=OFF \
  -DFEATURE_jpeg=OFF -DFEATURE_zstd=OFF -DFEATURE_icu=OFF -DFEATURE_glib=OFF \
  -DFEATURE_androiddeployqt=OFF \
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
  -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
  -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_libb2=OFF \
  -DFEATURE_system_textmarkdownreader=OFF
ninja -C "$work/build" -j"$(nproc)"
rm -rf "$prefix"
cmake --install "$work/build" >/dev/null
touch "$prefix/.quorvane-complete"
echo "Qt for Windows: $prefix"
