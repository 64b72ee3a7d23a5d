#!/usr/bin/env bash
# The real window of the Windows build, under Wine on a virtual display:
#   tools/windows/screenshot.sh WINDOWS_BUILD OUT.png
# Needs Xvfb (xvfb), xdotool, ImageMagick's import, fluxbox for the title bar
# (optional), and Qt for Windows in
# ${QUORVANE_QT_WINDOWS:-~/.cache/quorvane/qt6-windows}.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
windows=$(cd "$1" && pwd)
out=$2
qt=${QUORVANE_QT_WINDOWS:-$HOME/.cache/quorvane/qt6-windows}
prefix="$windows/wineprefix"

dlls="$qt/bin:"
for dll in libstdc++-6.dll libwinpthread-1.dll; do
  path=$(x86_64-w64-mingw32-g++-posix -print-file-name="$dll")
  [ -f "$path" ] || path=/usr/x86_64-w64-mingw32/lib/$dll
  dlls+="$(dirname "$path"):"
done

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
program=
wm=
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
sleep 1

export DISPLAY=$display
if command -v fluxbox >/dev/null; then
  fluxbox >/dev/null 2>&1 &
  wm=$!
  sleep 1
fi
QT_QPA_PLATFORM=windows "$here/wine-run.sh" "$prefix" "$dlls" "$windows/app/quorvane.exe" \
  >/dev/null 2>&1 &
program=$!
window=$(timeout 120 xdotool search --sync --onlyvisible --name '^Quorvane$' | head -n 1)
# Let it draw its first frame.
sleep 3
import -frame -window "$window" "$out"
echo "$out"
