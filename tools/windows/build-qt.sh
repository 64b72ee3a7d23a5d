#!/usr/bin/env bash
# Qt 6 for Windows (x86_64, mingw-w64), cached and reused:
#   tools/windows/build-qt.sh [--prebuilt-only] [PREFIX]
# PREFIX defaults to ${QUORVANE_QT_WINDOWS:-$HOME/.cache/quorvane/qt6-windows}.
# A finished prefix holds the file .quorvane-complete; without it the script
# fills it. It unpacks the prefix already cross-built by this script, found
# in the folder shared/windows beside the project's checkout (every developer
# machine and CI have it), when that archive is there and its checksum
# matches; otherwise it builds Qt from Debian's own qt6-base source with the
# host tools of Debian's installed Qt (about 40 minutes on 2 cores).
# --prebuilt-only unpacks or does nothing (exit status 0 either way): for the
# tests, which cannot wait for a build from source.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
prebuilt_only=false
if [ "${1:-}" = --prebuilt-only ]; then
  prebuilt_only=true
  shift
fi
prefix=${1:-${QUORVANE_QT_WINDOWS:-$HOME/.cache/quorvane/qt6-windows}}
work=${QUORVANE_QT_WORK:-$HOME/.cache/quorvane/qt6-windows-work}
prebuilt_name=qt6-windows-6.4.2-mingw64.tar.xz
prebuilt=${QUORVANE_QT_PREBUILT:-$root/../shared/windows/$prebuilt_name}
# A git worktree elsewhere finds it beside the main checkout.
if [ -z "${QUORVANE_QT_PREBUILT:-}" ] && [ ! -f "$prebuilt" ]; then
  common=$(git -C "$root" rev-parse --path-format=absolute --git-common-dir 2>/dev/null || true)
  [ -n "$common" ] && [ -f "$common/../../shared/windows/$prebuilt_name" ] &&
    prebuilt=$(cd "$common/../../shared/windows" && pwd)/$prebuilt_name
fi
prebuilt_sha256=3df9f6995ee0951b268b5462a4fcc82e859ad84e244a0162726eb9296d6a8317
prebuilt_version=6.4.2

if [ -f "$prefix/.quorvane-complete" ]; then
  echo "Qt for Windows: $prefix"
  exit 0
fi

# Unpacks the prebuilt archive into $prefix; fails, saying why, when it is
# missing, damaged or made for other host tools than the installed ones.
unpack_prebuilt() {
  [ -f "$prebuilt" ] || return 1
  local host
  host=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || true)
  if [ "${host%%+*}" != "$prebuilt_version" ]; then
    echo "Qt for Windows: $prebuilt is Qt $prebuilt_version, the installed host Qt is" \
      "${host:-missing}: building from source" >&2
    return 1
  fi
  if ! echo "$prebuilt_sha256  $prebuilt" | sha256sum --check --status; then
    echo "Qt for Windows: $prebuilt does not match its checksum: building from source" >&2
    return 1
  fi
  # Unpacked beside the prefix and moved into place whole, so an interrupted
  # unpack never looks like a finished prefix.
  local parent tmp
  parent=$(dirname "$prefix")
  mkdir -p "$parent"
  tmp=$(mktemp -d "$parent/.qt6-windows-unpack.XXXXXX")
  if ! tar -xJf "$prebuilt" -C "$tmp" || [ ! -f "$tmp/qt6-windows/.quorvane-complete" ]; then
    rm -rf "$tmp"
    echo "Qt for Windows: $prebuilt did not unpack to qt6-windows/: building from source" >&2
    return 1
  fi
  # qmake and qtpaths find the host tools through paths relative to the
  # prefix it was built in; point them from this one.
  local conf="$tmp/qt6-windows/bin/target_qt.conf" host_prefix host_data
  host_prefix=$(realpath -m --relative-to="$prefix/bin" /usr)
  host_data=$(realpath -m --relative-to=/usr "$prefix")
  if [ -f "$conf" ]; then
    sed -i -e "s|^HostPrefix=.*|HostPrefix=$host_prefix|" \
      -e "s|^HostData=.*|HostData=$host_data|" "$conf"
  fi
  rm -rf "$prefix"
  mv "$tmp/qt6-windows" "$prefix"
  rmdir "$tmp"
  echo "Qt for Windows: $prefix (unpacked from $prebuilt)"
}

if unpack_prebuilt; then
  exit 0
fi
if $prebuilt_only; then
  echo "Qt for Windows: none prebuilt at $prebuilt to unpack; not building it from source here"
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
