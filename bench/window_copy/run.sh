#!/usr/bin/env bash
# Starts the test servers, runs the window copy benchmark against them, stops them again.
#   bench/window_copy/run.sh <build dir> [--rows N] [--rounds R]
# The servers keep the tests' fast settings: what is compared is the time the window adds
# to the importer's own, which a disk flush per commit would only blur. The window's files
# (the recent connections, the SQLite source) go to a folder of the run's own.
set -euo pipefail
build=${1:?usage: run.sh <build dir> [--rows N] [--rounds R]}
shift
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tabulon-window-bench-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export QT_QPA_PLATFORM=offscreen
"$(dirname "$0")/../support/with-test-servers.sh" "$build" \
  bench/window_copy/tabulon_bench_window_copy --scratch "$scratch" "$@"
