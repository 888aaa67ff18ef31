#!/usr/bin/env bash
# Cross-builds platform/, library/ and the tests that need no server for 64-bit Windows
# (everything but the desktop program, for which no Qt for Windows is to be had here)
# and runs them under Wine. Tests that cannot run there are reported skipped, each with
# its reason (tests/WindowsSkips.cmake). Arguments go to ctest, e.g. -L strings.
#
# Build folder: TABULON_WINDOWS_BUILD_DIR (default build-windows/ in the checkout).
# Libraries built for Windows and the Wine prefix are kept in TABULON_WINDOWS_CACHE
# (default ~/.cache/tabulon-windows), outside the checkout, for later runs.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${TABULON_WINDOWS_BUILD_DIR:-$top/build-windows}"
export TABULON_WINDOWS_CACHE="${TABULON_WINDOWS_CACHE:-$HOME/.cache/tabulon-windows}"

"$top/scripts/install-deps.sh" --windows
prefix="$(bash "$top/scripts/windows-deps.sh" | tail -n 1)"

# Libraries found in another folder than this one are stale.
if [ -e "$build/CMakeCache.txt" ] && ! grep -qx "TABULON_WINDOWS_PREFIX:UNINITIALIZED=$prefix" "$build/CMakeCache.txt"; then
  rm "$build/CMakeCache.txt"
fi
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" -DTABULON_WINDOWS_PREFIX="$prefix" \
  -DTABULON_BUILD_APP=OFF -DTABULON_BUILD_BENCH=OFF -DCMAKE_RUNTIME_OUTPUT_DIRECTORY="$build/bin"
cmake --build "$build" --parallel "$(nproc)"
# Beside the programs, where Windows looks for a library named without a folder.
cp "$prefix/lib/sqlite3.dll" "$build/bin/"

export WINEPREFIX="${TABULON_WINE_PREFIX:-$TABULON_WINDOWS_CACHE/wine}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no .NET or browser engine to offer installing
unset DISPLAY
# A new prefix is made once, before tests start side by side.
if [ ! -e "$WINEPREFIX/.update-timestamp" ]; then
  wineboot --init >/dev/null 2>&1
  wineserver --wait  # until the new prefix's registry is written out
fi

echo "Not run under Wine, by name and reason:"
sed 's/^/  /' "$build/windows-skips.txt"
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" "$@"
