#!/usr/bin/env bash
# Starts the test servers with their durability defaults, runs the copy benchmark against
# them and stops them again.
#   bench/copy_import/run.sh <build dir> [--rows N] [--big-rows N] [--rounds R] [--pairs a,b,...]
#                            [--scratch DIR]
# e.g. run.sh build --rows 5000 --big-rows 20000   for a quick check, or
#      run.sh build                                for the full run (100,000 and 1,000,000 rows)
# The SQLite files go to DIR (default <build dir>/copy-bench-files); keep it on a real
# disk, as users' files are: on tmpfs a commit would cost nothing.
set -euo pipefail

build=${1:?usage: run.sh <build dir> [benchmark options, see tabulon_bench_copy_import --help]}
shift
servers="$build/tests/support/tabulon_test_servers"
bench="$build/bench/copy_import/tabulon_bench_copy_import"
for program in "$servers" "$bench"; do
  [ -x "$program" ] || { echo "missing $program: build it first" >&2; exit 1; }
done

scratch="$build/copy-bench-files"
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  [ "${args[i]}" = "--scratch" ] && [ $((i + 1)) -lt ${#args[@]} ] && scratch=${args[i + 1]}
done
mkdir -p "$scratch"
echo "SQLite files in $scratch on: $(df -T "$scratch" | awk 'NR == 2 {print $1 " (" $2 ")"}')"
echo "server data in ${TMPDIR:-/tmp} on: $(df -T "${TMPDIR:-/tmp}" | awk 'NR == 2 {print $1 " (" $2 ")"}')"

state=$(mktemp -d "${TMPDIR:-/tmp}/tabulon-copy-bench-servers-XXXXXX")
trap '"$servers" stop "$state"; rm -rf "$state"' EXIT
TABULON_TEST_SERVERS_DURABLE=1 "$servers" start "$state"

export TABULON_TEST_SERVERS="$state"
started=$(date +%s)
"$bench" --scratch "$scratch" "$@"
echo "run.sh: the benchmark took $(( $(date +%s) - started )) s"
