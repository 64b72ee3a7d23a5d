#!/usr/bin/env bash
# Runs a Windows program of the build under Wine, for ctest and by hand:
#   tools/windows/wine-run.sh PREFIX DLLDIRS PROGRAM [ARGS...]
# PREFIX is a private Wine prefix, made on first use. DLLDIRS lists the
# folders (":"-separated) where the program's DLLs are: the mingw-w64
# runtime, Qt. The program's exit status is the script's.
set -euo pipefail

prefix=$1
dlls=$2
shift 2

export WINEPREFIX="$prefix"
export WINEDEBUG="${WINEDEBUG:--all}"
# The user locale Wine gives the program follows the Linux one: "C" unless asked.
export LC_ALL="${LC_ALL:-C.UTF-8}"
# No offer to install Mono or Gecko while the prefix is made.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [ ! -f "$prefix/system.reg" ]; then
      wineboot -i >/dev/null 2>&1
      wineserver -w
    fi
  ) 9>"$prefix.lock"
fi

winepath=
IFS=: read -ra folders <<<"$dlls"
for folder in "${folders[@]}"; do
  [ -n "$folder" ] && winepath+="Z:${folder//\//\\};"
done
export WINEPATH="$winepath"

# The server outlives the program by a few seconds: started here, away from
# this script's output, so that whoever reads that output (ctest) is not
# kept waiting for it. One already running makes this a no-op.
wineserver -p3 </dev/null >/dev/null 2>&1 || true

exec wine "$@"
