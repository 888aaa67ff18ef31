#!/usr/bin/env bash
# Builds the program and draws the README's pictures from its real forms, offscreen, into
# docs/ (main-window.png, connection-dialog.png, sql-editor.png).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${TABULON_BUILD_DIR:-$top/build}"
bash "$top/scripts/install-deps.sh"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target tabulon_render_forms
mkdir -p "$top/docs"
QT_QPA_PLATFORM=offscreen "$build/app/pictures/tabulon_render_forms" "$top/docs"
