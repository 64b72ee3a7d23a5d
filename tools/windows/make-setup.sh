#!/usr/bin/env bash
# Makes the Windows setup with NSIS (Debian package nsis) from the folder the
# zip is packed from:
#   tools/windows/make-setup.sh STAGE OUTFILE VERSION
# STAGE holds quorvane.exe, quorvane-cli.exe and everything beside them. The
# setup installs each file of STAGE, and its uninstaller removes exactly those
# (lists written here), so files a user put in the folder stay.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
stage=$(cd "$1" && pwd)
outfile=$2
version=$3
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "make-setup: bad version '$version'" >&2; exit 2; }
[ -f "$stage/quorvane.exe" ] || { echo "make-setup: no quorvane.exe in $stage" >&2; exit 2; }

lists=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-setup.XXXXXX")
trap 'rm -rf "$lists"' EXIT
files="$lists/files.nsh"
unfiles="$lists/unfiles.nsh"
: >"$files"
: >"$unfiles"
win() { printf '%s' "${1//\//\\}"; }

# Every folder, then its files; the uninstaller deletes the files, then the
# folders deepest first, each only when empty.
while IFS= read -r -d '' dir; do
  rel=${dir#"$stage"}
  rel=${rel#/}
  if [ -n "$rel" ]; then
    printf 'SetOutPath "$INSTDIR\\%s"\n' "$(win "$rel")" >>"$files"
  else
    printf 'SetOutPath "$INSTDIR"\n' >>"$files"
  fi
  while IFS= read -r -d '' file; do
    printf 'File "%s"\n' "$file" >>"$files"
    printf 'Delete "$INSTDIR\\%s"\n' "$(win "${file#"$stage"/}")" >>"$unfiles"
  done < <(find "$dir" -maxdepth 1 -type f -print0 | sort -z)
done < <(find "$stage" -type d -print0 | sort -z)
printf 'SetOutPath "$INSTDIR"\n' >>"$files"
while IFS= read -r -d '' dir; do
  printf 'RMDir "$INSTDIR\\%s"\n' "$(win "${dir#"$stage"/}")" >>"$unfiles"
done < <(find "$stage" -mindepth 1 -type d -print0 | sort -rz)

mkdir -p "$(dirname "$outfile")"
outfile=$(cd "$(dirname "$outfile")" && pwd)/$(basename "$outfile")
makensis -V2 -INPUTCHARSET UTF8 \
  -DVERSION="$version" -DSTAGE="$stage" -DFILES="$files" -DUNFILES="$unfiles" \
  -DICON="$root/app/quorvane.ico" -DOUTFILE="$outfile" "$here/setup.nsi"
echo "$outfile"
