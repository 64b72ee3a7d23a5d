#!/usr/bin/env bash
# The Windows build against the simulated instrument, through a COM port of
# Wine: Wine maps COM5 to the simulator's pseudo-terminal, quorvane-cli.exe
# receives the sample dump and sends an upload, and every file it writes from
# the samples must be byte for byte the Linux build's.
#   tools/windows/wine-com-test.sh LINUX_BUILD WINDOWS_BUILD
# LINUX_BUILD holds quorvane-cli and the simulator; WINDOWS_BUILD holds
# quorvane-cli.exe and its Wine prefix (wineprefix/, made on first use).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
linux=$(cd "$1" && pwd)
windows=$(cd "$2" && pwd)

sim="$linux/tools/instrument-sim/quorvane-instrument-sim"
cli="$linux/cli/quorvane-cli"
exe="$windows/cli/quorvane-cli.exe"
samples="$root/samples"
prefix="$windows/wineprefix"
for f in "$sim" "$cli" "$exe"; do
  [ -x "$f" ] || { echo "wine-com-test: $f is missing: build it first" >&2; exit 2; }
done

# The folders of the mingw-w64 runtime DLLs.
dlls=
for dll in libstdc++-6.dll libwinpthread-1.dll; do
  path=$(x86_64-w64-mingw32-g++-posix -print-file-name="$dll")
  [ -f "$path" ] || path=/usr/x86_64-w64-mingw32/lib/$dll
  dlls+="$(dirname "$path"):"
done
win() { "$here/wine-run.sh" "$prefix" "$dlls" "$@"; }
# The same while holding a lock on the simulator's port. The simulator takes
# a port whose lock is gone for closed and sets its line back; Wine's
# exclusive open stays inside Wine, so the lock stands in for it.
win_on_port() { flock "$port" "$here/wine-run.sh" "$prefix" "$dlls" "$@"; }

work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-wine-com.XXXXXX")
sims=()
trap 'cleanup' EXIT
cleanup() {
  local pid
  WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
  for pid in "${sims[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${sims[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
cd "$work"

failures=0
pass() { echo "PASS  $1"; }
fail() {
  echo "FAIL  $1" >&2
  failures=$((failures + 1))
}
same() { # same NAME EXPECTED ACTUAL
  if cmp -s "$2" "$3"; then pass "$1"; else
    fail "$1: $(cmp "$2" "$3" 2>&1 | head -n 1)"
  fi
}

# Wine maps COM5 to a link of ours, which each simulator's pseudo-terminal
# then takes: Wine reads its port mappings only when it starts, and one
# wineserver, kept running, serves every step below.
line="$work/line"
ln -s /dev/null "$line"
win reg add 'HKLM\Software\Wine\Ports' /v COM5 /t REG_SZ /d "$line" /f >/dev/null
WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
WINEPREFIX="$prefix" wineserver -p >/dev/null 2>&1
win cmd /c exit

# ---- ports: the COM5 that Wine maps among the system's ports ---------------
if win "$exe" ports >ports.out 2>&1 && grep -q '^COM5:' ports.out; then
  pass "ports lists COM5: as Wine maps it"
else
  fail "ports: COM5: not listed: $(tr '\n' ' ' <ports.out)"
fi

# Starts the simulator with ARGS, points COM5 at its pseudo-terminal and sets
# $port to it. The
# simulator plays once it sees the port set up; a pause of a second first
# lets Wine finish the set-up, which it does in several steps.
start_sim() {
  local out=$1
  port=
  shift
  "$sim" "$@" >"$out" 2>"$out.log" &
  sims+=($!)
  local i
  for i in $(seq 50); do
    port=$(head -n 1 "$out" 2>/dev/null || true)
    [ -n "$port" ] && break
    sleep 0.1
  done
  [ -n "$port" ] || { echo "wine-com-test: the simulator did not start" >&2; exit 1; }
  ln -sfn "$port" "$line"
}

# ---- receive: the dump through COM5 ---------------------------------------
start_sim sim1.out --play "$samples/sdr-dump.txt" --rate 0 --pause 0:1000
if win_on_port "$exe" receive --port COM5: --timeout 2 received.txt >receive.out 2>&1 &&
  grep -q '^Port Available' receive.out; then
  same "receive through COM5: the bytes of the dump" "$samples/sdr-dump.txt" received.txt
else
  fail "receive through COM5: $(tr '\n' ' ' <receive.out)"
fi
kill "${sims[-1]}"

# A dump of exactly two reads: after a full read, silence must end the
# receive even before the next read has a byte.
head -c 2000 <(while :; do cat "$samples/sdr-dump.txt"; done) >dump-2000.txt
start_sim sim-2000.out --play dump-2000.txt --rate 0 --pause 0:1000
if win_on_port "$exe" receive --port COM5: --timeout 2 received-2000.txt >receive-2000.out 2>&1 &&
  grep -q '^Port Available' receive-2000.out; then
  same "receive of exactly 2000 bytes ends after the silence" dump-2000.txt received-2000.txt
else
  fail "receive of 2000 bytes: $(tr '\n' ' ' <receive-2000.out)"
fi
kill "${sims[-1]}"

# The simulator goes away in the middle of a slow dump: the receive reports
# the break and keeps what had come.
start_sim sim-gone.out --play "$samples/sdr-dump.txt" --rate 200 --pause 0:1000
(sleep 3 && kill "${sims[-1]}") &
set +e
win_on_port "$exe" receive --port COM5: --timeout 5 received-gone.txt >receive-gone.out 2>&1
status=$?
set -e
got=$(stat -c %s received-gone.txt 2>/dev/null || echo 0)
if [ $status -eq 1 ] && grep -q 'broke off after' receive-gone.out && [ "$got" -gt 0 ] &&
  cmp -s received-gone.txt <(head -c "$got" "$samples/sdr-dump.txt"); then
  pass "the line goes mid-dump: $(grep 'broke off' receive-gone.out)"
else
  fail "the line goes mid-dump: status $status, $got bytes, $(tr '\n' ' ' <receive-gone.out)"
fi

# ---- the line as the instrument speaks it ----------------------------------
# The simulator plays at the instrument's line; the tool's port is set to the
# same. (A pseudo-terminal carries no parity: the simulator models the far
# UART, see tools/instrument-sim/README.md.)
line_case() { # line_case NAME "SIM OPTIONS" "TOOL OPTIONS"
  local name=$1 sim_options=$2 tool_options=$3
  # shellcheck disable=SC2086
  start_sim "sim-$name.out" --play "$samples/sdr-dump.txt" --rate 0 --pause 0:1000 $sim_options
  # shellcheck disable=SC2086
  if win_on_port "$exe" receive --port COM5: --timeout 2 $tool_options "received-$name.txt" \
    >"receive-$name.out" 2>&1 && grep -q '^Port Available' "receive-$name.out"; then
    same "receive of a $name dump through COM5" "$samples/sdr-dump.txt" "received-$name.txt"
  else
    fail "receive of a $name dump: $(tr '\n' ' ' <"receive-$name.out")"
  fi
  kill "${sims[-1]}"
}
line_case 7E1 "--data-bits 7 --parity even" "--data-bits 7 --parity even"
line_case 7E2 "--data-bits 7 --parity even --stop-bits 2" \
  "--data-bits 7 --parity even --stop-bits 2"
line_case 8N1-XON-XOFF "--flow xonxoff" "--parity none --flow xonxoff"

# A program left the port with total read time-outs (50 ms and 1 ms a byte),
# abort-on-error, DSR sensitivity and XON/XOFF: a dump with a pause of half a
# second, well under the time-out of 2 s, must still come whole.
leftover="$windows/tests/link/leftover-port-settings.exe"
if [ -x "$leftover" ]; then
  start_sim sim-leftover.out --play "$samples/sdr-dump.txt" --rate 0 --pause 0:1000 \
    --pause 300:500
  if win_on_port "$leftover" COM5: received-leftover.txt >leftover.out 2>&1; then
    same "receive after another program's time-outs and abort-on-error" \
      "$samples/sdr-dump.txt" received-leftover.txt
  else
    fail "receive after another program's settings: $(tr '\n' ' ' <leftover.out)"
  fi
  kill "${sims[-1]}"
fi

# A slow dump of 600 bytes at 100 bytes a second: the bytes reach the file
# as they come, long before the read of up to 1000 bytes ends.
head -c 600 "$samples/sdr-dump.txt" >dump-600.txt
start_sim sim-slow.out --play dump-600.txt --rate 100 --pause 0:1000
win_on_port "$exe" receive --port COM5: --timeout 2 received-slow.txt >receive-slow.out 2>&1 &
slow=$!
sleep 4
midway=$(stat -c %s received-slow.txt 2>/dev/null || echo 0)
wait "$slow" || true
if [ "$midway" -gt 0 ] && [ "$midway" -lt 600 ]; then
  same "a slow dump reaches the file as it comes ($midway bytes midway)" dump-600.txt \
    received-slow.txt
else
  fail "a slow dump: $midway bytes midway, $(tr '\n' ' ' <receive-slow.out)"
fi
kill "${sims[-1]}"

# ---- the files from the received dump and the samples ---------------------
files() { # files TOOL... : the files of every command from the samples, into $out/
  "$@" coord --instrument sokkia received.txt "$out/sdr.coord.txt"
  "$@" dxf --instrument sokkia received.txt "$out/sdr.dxf"
  "$@" raw received.txt "$out/sdr.raw.txt"
  "$@" plot --instrument sokkia received.txt "$out/sdr.svg"
  "$@" coord --instrument pentax "$samples/pentax-angles.txt" "$out/pentax.coord.txt"
  "$@" dxf --instrument pentax "$samples/pentax-angles.txt" "$out/pentax.dxf"
  "$@" angle --instrument pentax "$samples/pentax-angles.txt" "$out/pentax.ang.txt"
  "$@" convert "$samples/coordinate-list.txt" "$out/records.txt"
  "$@" frame "$out/records.txt" "$out/frame.bin"
  "$@" import "$samples/coordinate-list.txt" "$out/imported.txt"
}
mkdir linux windows
out=linux files env LC_ALL=C "$cli"
out=windows files win "$exe"
for f in linux/*; do same "file ${f#linux/}" "$f" "windows/${f#linux/}"; done

# ---- send: the upload frame through COM5 ----------------------------------
# A long pause before the one byte it would play: the simulator only records.
printf 'x' >one-byte.txt
start_sim sim2.out --play one-byte.txt --pause 0:20000 --record upload.bin
if win_on_port "$exe" send --port COM5: --timeout 2 linux/records.txt >send.out 2>&1; then
  sleep 0.5
  same "send through COM5: the frame the simulator recorded" linux/frame.bin upload.bin
else
  fail "send through COM5: $(tr '\n' ' ' <send.out)"
fi

# ---- a port Wine does not map, and Ctrl-C during a wait --------------------
set +e
win "$exe" receive --port COM7: --timeout 2 none.txt >com7.out 2>&1
status=$?
set -e
if [ $status -eq 3 ] && grep -q '^Port not Available' com7.out; then
  pass "an unmapped port: Port not Available ($(tail -n 1 com7.out))"
else
  fail "an unmapped port: status $status, $(tr '\n' ' ' <com7.out)"
fi

# The simulator of the send is still in its pause: nothing comes.
# Started without a shell function between, so that the signal reaches Wine.
"$here/wine-run.sh" "$prefix" "$dlls" "$exe" receive --port COM5: --timeout 2 waiting.txt \
  >wait.out 2>&1 &
waiter=$!
sleep 3
started=$(date +%s%N)
kill -INT "$waiter"
set +e
wait "$waiter"
status=$?
set -e
took=$((($(date +%s%N) - started) / 1000000))
if [ $status -eq 130 ]; then
  pass "Ctrl-C ends the wait for the first byte (after ${took} ms)"
else
  fail "Ctrl-C: status $status, $(tr '\n' ' ' <wait.out)"
fi
kill "${sims[-1]}"

# ---- the decimal separator of the regional settings ------------------------
# Wine takes the user's locale from the Linux one; a German locale built here
# gives "," as separator.
mkdir locales
if localedef -c -i de_DE -f UTF-8 locales/de_DE.UTF-8 >/dev/null 2>&1 ||
  [ -d locales/de_DE.UTF-8 ]; then
  printf 'N1 10,5 20,25 3 K\r\n' >comma-list.txt
  env LOCPATH="$work/locales" LC_ALL=de_DE.UTF-8 \
    "$here/wine-run.sh" "$prefix" "$dlls" "$exe" convert comma-list.txt comma-windows.txt
  "$cli" convert --decimal-separator , comma-list.txt comma-linux.txt
  same "the decimal separator of a German locale" comma-linux.txt comma-windows.txt
else
  echo "SKIP  the decimal separator of a German locale: localedef cannot build de_DE"
fi

if [ $failures -ne 0 ]; then
  echo "wine-com-test: $failures check(s) failed" >&2
  exit 1
fi
echo "wine-com-test: every check passed"
