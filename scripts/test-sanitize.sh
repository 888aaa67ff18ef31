#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into its own
# folder and runs the whole test suite there; any finding fails the test that met it.
# Arguments go to ctest, e.g. -L strings.
#
# Build folder: TABULON_SANITIZE_BUILD_DIR (default build-sanitize/ in the checkout), so
# the ordinary build in build/ is neither touched nor slowed.
#
# The client libraries are loaded at run time with RTLD_NOW | RTLD_LOCAL (platform/sys),
# never RTLD_DEEPBIND, which would let a library bypass the sanitizer's allocator; they
# stay loaded until the process ends, so a report inside one names it.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${TABULON_SANITIZE_BUILD_DIR:-$top/build-sanitize}"

"$top/scripts/install-deps.sh"
TABULON_BUILD_DIR="$build" "$top/scripts/build.sh" -DTABULON_SANITIZE=ON -DTABULON_BUILD_BENCH=OFF

# Leaks are looked for at every test program's exit. Those inside the client libraries
# and the system's libraries, which the program loads but whose memory it does not own,
# are theirs to mend (tests/sanitizers/leaks.supp names each by library, with why);
# ours are never suppressed.
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:check_initialization_order=1"
export LSAN_OPTIONS="suppressions=$top/tests/sanitizers/leaks.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" "$@"
