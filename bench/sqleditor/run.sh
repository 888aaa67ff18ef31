#!/usr/bin/env bash
# Runs the SQL editor benchmark against the test servers, offscreen.
#   bench/sqleditor/run.sh <build dir> [--rows N] [--rounds R] [--kinds sqlite,postgresql]
#                          [--openings N] [--scratch DIR]
# e.g. run.sh build --rows 100000 --rounds 1   for a quick check, or
#      run.sh build --scratch /dev/shm         for the full run
set -euo pipefail
build=${1:?usage: run.sh <build dir> [benchmark options]}
shift
export QT_QPA_PLATFORM=offscreen
exec "$(dirname "$0")/../support/with-test-servers.sh" "$build" bench/sqleditor/tabulon_bench_sqleditor "$@"
