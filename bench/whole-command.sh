#!/usr/bin/env bash
# The whole command on a 1,000,000-line dump of each format, in one run:
# quorvane-cli coord against cp of the same file and against a synced copy
# (dd conv=fsync). Needs hyperfine (Debian package) and a build:
#   /usr/bin/python3 bench/format-dumps.py /tmp/qv-dumps
#   bench/whole-command.sh /tmp/qv-dumps
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
dumps=${1:-/tmp/qv-dumps}
cli="$root/build/cli/quorvane-cli"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for row in sdr-08tp.txt:sokkia sdr-09f1.txt:sokkia topcon-text.txt:topcon geodimeter.txt:geodimeter trimble-m5.txt:trimble-m5; do
  file=${row%%:*}
  word=${row##*:}
  echo "== $file ($(du -m "$dumps/$file" | cut -f1) MB, --instrument $word)"
  hyperfine -N -w 1 -r 5 --export-markdown "$out/$file.md" \
    "cp $dumps/$file $out/copy" \
    "dd if=$dumps/$file of=$out/synced bs=1M conv=fsync status=none" \
    "$cli coord --instrument $word $dumps/$file $out/points.txt" >/dev/null 2>&1 || true
  cat "$out/$file.md"
done
