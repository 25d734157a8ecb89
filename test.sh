#!/usr/bin/env bash
# Sets up a fresh machine (missing Debian packages), builds everything and runs all tests.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh build
cmake --build build --parallel
jobs=$(nproc 2>/dev/null || echo 2)
ctest --test-dir build --output-on-failure --parallel "$jobs" --timeout 600
if [ -x scripts/extra-tests.sh ]; then
  scripts/extra-tests.sh
fi
