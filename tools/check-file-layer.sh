#!/usr/bin/env bash
# Fails when a shared file holds code for one system only (see the end), and
# when a file name may reach the system outside the file layer: in the
# logic, the window and the command-line tool, only the files named
# *Posix.cpp and *Win32.cpp (FileHandle, OutputFile, the port and the
# platform's own files) may open, read or look for a path. Elsewhere a
# std::filesystem call or a stream would take a UTF-8 name through the ANSI
# code page on Windows, and /dev/stdin is not there at all.
#   tools/check-file-layer.sh [PROJECT_FOLDER]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

pattern='std::filesystem|\bfopen\b|fstream|/dev/stdin|\bCreateFile[AW]?\b|\bQFile *\(|\bQFile +[a-z]|::exists\b|QSaveFile|(^|[^.>[:alnum:]_])open *\('
hits=$(grep -rnE "$pattern" --include='*.cpp' --include='*.h' \
  common records files dxf map link cli app advert |
  grep -vE '^[^:]*(Posix|Win32)\.cpp:' |
  # Programs of the build that write a picture for the documentation.
  grep -vE '^app/(Screenshot|MakeIcon)\.cpp:' || true)
if [ -n "$hits" ]; then
  echo "File names past the file layer (FileHandle.h, InputFile.h, OutputFile.h):" >&2
  echo "$hits" >&2
  exit 1
fi
echo "No file name passes the file layer."

# Each system's code stays in the files named for it (*Posix.cpp, *Win32.cpp,
# *Win32.h): the shared files have one behaviour on every system.
hits=$(grep -rnE '_WIN32|__linux__|__unix__|__APPLE__' --include='*.cpp' --include='*.h' \
  common records files dxf map link cli app advert |
  grep -vE '^[^:]*(Posix\.cpp|Win32\.cpp|Win32\.h):' || true)
if [ -n "$hits" ]; then
  echo "System-dependent code in shared files (move it behind a *Posix.cpp / *Win32.cpp pair):" >&2
  echo "$hits" >&2
  exit 1
fi
echo "No shared file holds system-dependent code."
