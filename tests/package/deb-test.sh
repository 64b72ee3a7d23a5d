#!/usr/bin/env bash
# The Debian package of a build: made with CPack, its files and control
# fields checked, lintian without errors (where lintian is installed), then
# installed with dpkg into a temporary root, quorvane-cli run from there (its
# version, and a coordinate file equal to the build's), and removed again.
#   tests/package/deb-test.sh BUILD VERSION WITH_GUI SAMPLES
set -euo pipefail

build=$(cd "$1" && pwd)
version=$2
with_gui=$3
samples=$4

work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-deb-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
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

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log" >&2; echo "FAIL  cpack" >&2; exit 1; }
deb="$work/out/quorvane_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { ls "$work/out" >&2; echo "FAIL  no $deb" >&2; exit 1; }
pass "cpack made $(basename "$deb")"

# The files: the programs, the man pages, the desktop entry and icon, the
# documents Debian wants; the simulated instrument stays out.
dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/contents"
expected=(/usr/bin/quorvane-cli /usr/share/man/man1/quorvane-cli.1.gz
  /usr/share/doc/quorvane/copyright /usr/share/doc/quorvane/changelog.gz)
if [ "$with_gui" = ON ]; then
  expected+=(/usr/bin/quorvane /usr/share/man/man1/quorvane.1.gz
    /usr/share/applications/quorvane.desktop /usr/share/icons/hicolor/128x128/apps/quorvane.png)
fi
for path in "${expected[@]}"; do
  check "contents: $path" grep -qx "$path" "$work/contents"
done
check "contents: no simulator" bash -c "! grep -q instrument-sim '$work/contents'"

field() { dpkg-deb --field "$deb" "$1"; }
check "Version is $version" test "$(field Version)" = "$version"
check "Package is quorvane" test "$(field Package)" = quorvane
depends=$(field Depends)
check "Depends: libqt6core6" grep -q 'libqt6core6' <<<"$depends"
if [ "$with_gui" = ON ]; then
  check "Depends: libqt6widgets6" grep -q 'libqt6widgets6' <<<"$depends"
  check "Depends: qt6-qpa-plugins" grep -q 'qt6-qpa-plugins' <<<"$depends"
fi
check "Description: the dialout group" grep -q 'adduser \$USER dialout' <<<"$(field Description)"

# The man page is the tool's help, with the serial-port hint.
dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/man/man1/quorvane-cli.1.gz |
  zcat >"$work/quorvane-cli.1"
for word in '^\.SH NAME' 'coord' 'receive' 'dialout' "quorvane-cli $version"; do
  check "man page: $word" grep -q "$word" "$work/quorvane-cli.1"
done

if command -v lintian >/dev/null; then
  if lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1; then
    pass "lintian: no errors"
  else
    cat "$work/lintian.log" >&2
    fail "lintian: errors"
  fi
else
  echo "SKIP  lintian is not installed"
fi

# Installed into a temporary root of its own (no maintainer scripts run; the
# dependencies are this machine's, not in that root's database).
root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg_root() { dpkg --root="$root" --log=/dev/null --force-depends --force-not-root "$@"; }
if dpkg_root -i "$deb" >"$work/dpkg.log" 2>&1; then pass "dpkg -i into a temporary root"; else
  cat "$work/dpkg.log" >&2
  fail "dpkg -i into a temporary root"
fi
check "installed: quorvane-cli --version" \
  test "$("$root/usr/bin/quorvane-cli" --version)" = "quorvane-cli $version"
"$root/usr/bin/quorvane-cli" coord --instrument sokkia "$samples/sdr-dump.txt" "$work/installed.txt"
"$build/cli/quorvane-cli" coord --instrument sokkia "$samples/sdr-dump.txt" "$work/built.txt"
check "installed: coordinate file equals the build's" cmp -s "$work/installed.txt" "$work/built.txt"
if dpkg_root -r quorvane >>"$work/dpkg.log" 2>&1; then pass "dpkg -r"; else
  cat "$work/dpkg.log" >&2
  fail "dpkg -r"
fi
left=$( (find "$root/usr" -type f 2>/dev/null || true) | head -n 5)
check "removed: no file left${left:+ ($left)}" test -z "$left"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
