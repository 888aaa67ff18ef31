#!/usr/bin/env bash
# Starts the test servers, runs the insert benchmark against them and stops them again.
#   bench/query_insert/run.sh <build dir> [--rows N] [--rounds R] [--kinds ...] [--engines ...]
#                             [--scratch DIR]
# e.g. run.sh build --rows 5000 --kinds sqlite,postgresql   for a quick check, or
#      run.sh build --rounds 3 --scratch /dev/shm           for the full run with the SQLite
#      and embedded Firebird files in memory, where the disk no longer hides or blurs the
#      query's cost
set -euo pipefail
build=${1:?usage: run.sh <build dir> [benchmark options]}
shift
exec "$(dirname "$0")/../support/with-test-servers.sh" "$build" bench/query_insert/tabulon_bench_query_insert "$@"
