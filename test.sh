#!/usr/bin/env bash
# Sets up a fresh machine (missing Debian packages), builds everything and runs all tests.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh build
cmake --build build --parallel
jobs=$(nproc 2>/dev/null || echo 2)
# For a build with the address sanitizer (KEZ_CMAKE_ARGS=-DKEZ_SANITIZE=ON): the leaks of
# libraries that keep caches for the life of the process are not the programs'.
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
ctest --test-dir build --output-on-failure --parallel "$jobs" --timeout 600
if [ -x scripts/extra-tests.sh ]; then
  scripts/extra-tests.sh
fi
