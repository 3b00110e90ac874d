#!/usr/bin/env bash
# Installs what building and testing kx_desc needs, only where it is missing.
#   scripts/setup.sh                   for the programs and their tests
#   scripts/setup.sh --programs-only  for the programs alone
set -euo pipefail

missing=()
command -v cmake >/dev/null 2>&1 || missing+=(cmake)
command -v g++ >/dev/null 2>&1 || missing+=(g++)
command -v make >/dev/null 2>&1 || missing+=(make)
if [ "${1:-}" != --programs-only ]; then
  [ -f /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev)
  # The end-to-end tests also run every program under memcheck.
  command -v valgrind >/dev/null 2>&1 || missing+=(valgrind)
  # Tests trace the programs' system calls, and fail some of them.
  [ -x /usr/bin/strace ] || missing+=(strace)
  # The manual tests read the pages as mandoc renders them.
  command -v mandoc >/dev/null 2>&1 || missing+=(mandoc)
  # The terminal tests make an ISO-8859-1 locale of their own.
  [ -f /usr/share/i18n/charmaps/ISO-8859-1.gz ] || missing+=(locales)
  # The plain build builds the bench as well.
  [ -f /usr/include/benchmark/benchmark.h ] || missing+=(libbenchmark-dev)
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
fi
