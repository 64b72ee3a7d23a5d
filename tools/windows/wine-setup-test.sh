#!/usr/bin/env bash
# The Windows setup under Wine, in a fresh Wine prefix (a profile of its own):
# installed silently for the current user with /AddToPath, then for every
# user; each time the Start-menu shortcut, the uninstall entry, every file,
# quorvane-cli.exe run from the installed folder (its version, and files from
# the samples byte for byte the Linux build's), then the silent uninstall,
# which must remove every file it installed, the shortcut, the entry and its
# PATH entry, and leave a file of the user's.
#   tools/windows/wine-setup-test.sh SETUP ZIP LINUX_BUILD VERSION
# ZIP is the zip packed with the setup: the setup must install its files.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
setup=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
zip=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
linux=$(cd "$3" && pwd)
version=$4
samples="$root/samples"
cli="$linux/cli/quorvane-cli"
for f in "$setup" "$zip" "$cli"; do
  [ -f "$f" ] || { echo "wine-setup-test: $f is missing" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-wine-setup.XXXXXX")
export WINEPREFIX="$work/prefix"
export WINEDEBUG=-all
export LC_ALL=C.UTF-8
# No Mono or Gecko offer, and no menu entries in this machine's own desktop
# for the shortcuts the setup makes inside the prefix.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"

failures=0
pass() { echo "PASS  $1"; }
fail() {
  echo "FAIL  $1" >&2
  failures=$((failures + 1))
}
check() { # check NAME COMMAND...
  local name=$1
  shift
  if "$@"; then pass "$name"; else fail "$name"; fi
}

wineboot -i >/dev/null 2>&1
wineserver -w
# A program and everything it started, to the end (the uninstaller runs
# again from a copy in the temporary folder and returns at once).
run() {
  wine "$@" </dev/null
  wineserver -w
}
# The value NAME of registry key KEY, or nothing.
reg_value() {
  wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$2 *REG_[A-Z_]* *//p" || true
}
unix_path() { winepath -u "$1" 2>/dev/null | tr -d '\r'; }

key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvane'
shortcut='Quorvane (کوروان).lnk'
# A PATH of the user's own, which must come back unchanged.
user_path='C:\tools;C:\more tools'
wine reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d "$user_path" /f >/dev/null

# The zip's files, without its top folder.
python3 -c 'import sys, zipfile
for n in zipfile.ZipFile(sys.argv[1]).namelist():
    if not n.endswith("/"): print(n.split("/", 1)[1])' "$zip" | sort >expected-files
[ -s expected-files ] || { echo "wine-setup-test: no files in $zip" >&2; exit 2; }

# Runs the quiet uninstall command that HIVE's uninstall entry names, as
# Windows does.
uninstall_from() {
  local command exe args
  command=$(reg_value "$1\\$key" QuietUninstallString)
  exe=${command%\"*}
  exe=${exe#\"}
  args=${command##*\" }
  # shellcheck disable=SC2086
  run "$exe" $args
}

# install_and_check MODE HIVE [OPTIONS...]: installs, checks, uninstalls.
install_and_check() {
  local mode=$1 hive=$2
  shift 2
  run "$setup" /S "$@"
  local folder dir
  folder=$(reg_value "$hive\\$key" InstallLocation)
  if [ -z "$folder" ]; then
    fail "$mode: no uninstall entry under $hive"
    return
  fi
  dir=$(unix_path "$folder")
  pass "$mode: installed in $folder"
  check "$mode: listed under Apps as \"Quorvane $version\"" \
    test "$(reg_value "$hive\\$key" DisplayName)" = "Quorvane $version"
  check "$mode: DisplayVersion $version" test "$(reg_value "$hive\\$key" DisplayVersion)" = "$version"
  local uninstall
  uninstall=$(reg_value "$hive\\$key" QuietUninstallString)
  check "$mode: quiet uninstall command ($uninstall)" grep -q 'uninstall.exe" /[A-Za-z]* /S' <<<"$uninstall"

  local missing=0 f
  while IFS= read -r f; do
    [ -f "$dir/$f" ] || { missing=1; fail "$mode: $f not installed"; }
  done <expected-files
  [ $missing -eq 0 ] && pass "$mode: every file of the zip installed"
  check "$mode: the uninstaller" test -f "$dir/uninstall.exe"

  local menu
  if [ "$hive" = HKCU ]; then
    menu=$(unix_path "$(wine cmd /c echo %APPDATA% | tr -d '\r')")/Microsoft/Windows/Start\ Menu/Programs
  else
    menu=$(unix_path "$(wine cmd /c echo %ProgramData% | tr -d '\r')")/Microsoft/Windows/Start\ Menu/Programs
  fi
  check "$mode: Start-menu entry \"$shortcut\"" test -f "$menu/$shortcut"

  # quorvane-cli.exe from the installed folder alone: no WINEPATH, the DLLs
  # it needs are beside it.
  local out
  out=$(cd "$dir" && wine ./quorvane-cli.exe --version </dev/null | tr -d '\r')
  check "$mode: installed quorvane-cli.exe --version says \"$out\"" \
    test "$out" = "quorvane-cli $version"
  mkdir -p "$mode"
  cp "$samples/sdr-dump.txt" "$samples/coordinate-list.txt" "$mode/"
  (cd "$mode" && wine "$dir/quorvane-cli.exe" coord --instrument sokkia sdr-dump.txt win.coord.txt &&
    wine "$dir/quorvane-cli.exe" dxf --instrument sokkia sdr-dump.txt win.dxf &&
    wine "$dir/quorvane-cli.exe" convert coordinate-list.txt win.records.txt) </dev/null >/dev/null
  (cd "$mode" && "$cli" coord --instrument sokkia sdr-dump.txt linux.coord.txt &&
    "$cli" dxf --instrument sokkia sdr-dump.txt linux.dxf &&
    "$cli" convert coordinate-list.txt linux.records.txt) >/dev/null
  local kind
  for kind in coord.txt dxf records.txt; do
    check "$mode: $kind from the installed tool equals the Linux build's" \
      cmp -s "$mode/win.$kind" "$mode/linux.$kind"
  done

  if [ "$hive" = HKCU ]; then
    local path
    path=$(reg_value 'HKCU\Environment' Path)
    check "$mode: /AddToPath put the folder on the user's PATH ($path)" \
      test "$path" = "$user_path;$folder"
  fi

  # A file of the user's in the folder: the uninstaller leaves it.
  echo notes >"$dir/notes.txt"
  uninstall_from "$hive"
  local left
  left=$(cd "$dir" 2>/dev/null && find . -type f | sed 's|^\./||' | sort | tr '\n' ' ')
  check "$mode: uninstall removed every file it installed, kept notes.txt (left: $left)" \
    test "$left" = "notes.txt "
  rm -f "$dir/notes.txt"
  check "$mode: uninstall removed the Start-menu entry" test ! -e "$menu/$shortcut"
  check "$mode: uninstall removed the uninstall entry" test -z "$(reg_value "$hive\\$key" InstallLocation)"
  if [ "$hive" = HKCU ]; then
    check "$mode: uninstall took the folder off PATH" \
      test "$(reg_value 'HKCU\Environment' Path)" = "$user_path"
  fi
}

install_and_check per-user HKCU /CurrentUser /AddToPath
# A PATH longer than the setup holds in one of its strings: left as it was
# by the setup and the uninstaller (cut short, the rest would be lost).
long_path="$(printf 'C:\\folder%04d;' $(seq 1 110))C:\\last"
wine reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d "$long_path" /f >/dev/null
run "$setup" /S /CurrentUser /AddToPath
check "long PATH (${#long_path} characters): installed" test -n "$(reg_value "HKCU\\$key" InstallLocation)"
check "long PATH: the setup left it as it was" test "$(reg_value 'HKCU\Environment' Path)" = "$long_path"
uninstall_from HKCU
check "long PATH: uninstalled" test -z "$(reg_value "HKCU\\$key" InstallLocation)"
check "long PATH: the uninstaller left it as it was" \
  test "$(reg_value 'HKCU\Environment' Path)" = "$long_path"

# Wine's user is an administrator: without /CurrentUser the setup installs
# for every user, as on Windows when run as administrator.
install_and_check per-machine HKLM

if [ "$failures" -ne 0 ]; then
  echo "wine-setup-test: $failures check(s) failed" >&2
  exit 1
fi
echo "wine-setup-test: all checks passed"
