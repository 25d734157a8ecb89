#!/usr/bin/env bash
# Sets up a fresh machine, builds, writes a sample installation and runs Kez on it.
# Usage: ./run.sh [program arguments...]
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh build
cmake --build build --parallel
sample="$PWD/sample-install"
rm -rf "$sample"
build/bin/kezsample "$sample"
# The options program works on the kez.ini beside it: on the sample it sits in the installation.
cp build/bin/knobset2 build/bin/knobset2.res "$sample/"
export KEZ_REGISTRY="$sample/registry.reg"
export KEZ_WINDIR="$sample/windows"
# BRiShop and the vehicle server in the sample's hive, for shop-management clients.
build/bin/brishop -RegServer
build/bin/BRiShopVehicleServer -RegServer
# The installation's registry and settings, then Kez on it: a real window when a display is
# there, otherwise an off-screen run that saves a picture of the main window.
build/bin/kezsettings
echo
if [ -n "${DISPLAY:-}" ]; then
  exec build/bin/kez "$@"
fi
shot="$PWD/build/kez.png"
build/bin/kez --headless --screenshot "$shot" "$@"
echo "Kez ran without a display; its main window is in $shot"
