#!/usr/bin/env bash
# Installs what is needed, builds, and runs the whole test suite. The tests start their
# own PostgreSQL, MariaDB and Firebird servers on 127.0.0.1 and stop them afterwards.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
cd "${TABULON_BUILD_DIR:-$top/build}"
export QT_QPA_PLATFORM=offscreen
ctest --output-on-failure --parallel "$(nproc)" "$@"
