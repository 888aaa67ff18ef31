#!/usr/bin/env bash
# Starts the test servers, runs one benchmark program against them and stops them again,
# also when the program fails.
#   bench/support/with-test-servers.sh <build dir> <program, relative to the build dir> [its options]
set -euo pipefail

build=${1:?usage: with-test-servers.sh <build dir> <program> [options]}
program="$build/${2:?usage: with-test-servers.sh <build dir> <program> [options]}"
shift 2
servers="$build/tests/support/tabulon_test_servers"
for needed in "$servers" "$program"; do
  [ -x "$needed" ] || { echo "missing $needed: build it first" >&2; exit 1; }
done

state=$(mktemp -d "${TMPDIR:-/tmp}/tabulon-bench-servers-XXXXXX")
trap '"$servers" stop "$state"; rm -rf "$state"' EXIT
"$servers" start "$state"

export TABULON_TEST_SERVERS="$state"
"$program" "$@"
