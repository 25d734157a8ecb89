#!/usr/bin/env bash
# Checks that run after the unit tests: a short fuzzing run of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/fuzz-smoke.sh "${KEZ_FUZZ_SECONDS:-5}"
