#!/usr/bin/env bash
# Starts the test servers, runs the window copy benchmark against them, stops them again.
#   bench/window_copy/run.sh <build dir> [--rows N] [--rounds R]
# The servers keep the tests' fast settings: what is compared is the time the window adds
# to the importer's own, which a disk flush per commit would only blur.
set -euo pipefail

build=${1:?usage: run.sh <build dir> [--rows N] [--rounds R]}
shift
servers="$build/tests/support/tabulon_test_servers"
bench="$build/bench/window_copy/tabulon_bench_window_copy"
for program in "$servers" "$bench"; do
  [ -x "$program" ] || { echo "missing $program: build it first" >&2; exit 1; }
done

state=$(mktemp -d "${TMPDIR:-/tmp}/tabulon-window-bench-servers-XXXXXX")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tabulon-window-bench-files-XXXXXX")
trap '"$servers" stop "$state"; rm -rf "$state" "$scratch"' EXIT
"$servers" start "$state"
TABULON_TEST_SERVERS="$state" TMPDIR="$scratch" QT_QPA_PLATFORM=offscreen "$bench" --scratch "$scratch" "$@"
