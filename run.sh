#!/usr/bin/env bash
# Sets up a fresh machine, builds, writes a sample installation and runs the main program on it.
# Usage: ./run.sh [program arguments...]
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh build
cmake --build build --parallel
sample="$PWD/sample-install"
rm -rf "$sample"
build/bin/kezsample "$sample"
export KEZ_REGISTRY="$sample/registry.reg"
export KEZ_WINDIR="$sample/windows"
# The installation's registry and settings, then the most complete program so far: it finds the
# data location of a vehicle (the most recent one in the vehicle history, or --car ID) and opens
# its data base.
build/bin/kezsettings
echo
exec build/bin/kezopen "$@"
