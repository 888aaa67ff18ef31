#!/usr/bin/env bash
# Installs everything the build, the program and the test suite need, by Debian package name.
# Both set-up commands of the README call this one script, so the list lives here only.
# With --windows, also what the Windows build and its run under Wine need
# (scripts/test-windows.sh); with --bench, what the benchmarks compare against.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-svg-dev libqscintilla2-qt6-dev libgl-dev
  libpq-dev postgresql-15
  libmariadb-dev mariadb-server mariadb-client
  libsqlite3-dev sqlite3
  firebird-dev libfbclient2 firebird3.0-server firebird3.0-utils
  freetds-dev libsybdb5
  libcurl4-openssl-dev libssl-dev openssl
  nlohmann-json3-dev libpcre2-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  locales
)
if [ "${1:-}" = "--bench" ]; then
  # the loader a user would otherwise reach for, run beside the copy benchmark
  packages+=(pgloader)
fi
if [ "${1:-}" = "--windows" ]; then
  # The compiler, zlib as Debian builds it for mingw, Wine, and what rebuilds Debian's
  # source packages of the other libraries (dpkg-source; tclsh for SQLite's one-file form).
  packages+=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64 dpkg-dev tcl)
fi

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

# The tests run a copy under a comma-decimal locale; it is generated once, if missing.
ensure_test_locale() {
  locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8' && return 0
  $SUDO localedef -i de_DE -c -f UTF-8 de_DE.UTF-8
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  ensure_test_locale
  exit 0
fi

export DEBIAN_FRONTEND=noninteractive
# Package scripts must not start the servers system-wide: the tests start their own.
policy_made=""
if [ ! -e /usr/sbin/policy-rc.d ]; then
  printf '#!/bin/sh\nexit 101\n' | $SUDO tee /usr/sbin/policy-rc.d >/dev/null
  $SUDO chmod +x /usr/sbin/policy-rc.d
  policy_made=1
fi
trap '[ -n "$policy_made" ] && $SUDO rm -f /usr/sbin/policy-rc.d' EXIT
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
ensure_test_locale
