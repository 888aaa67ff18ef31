#!/usr/bin/env bash
# Installs what is needed, builds, and starts the program.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" -DTABULON_BUILD_TESTS=OFF -DTABULON_BUILD_BENCH=OFF
exec "${TABULON_BUILD_DIR:-$top/build}/app/tabulon"
