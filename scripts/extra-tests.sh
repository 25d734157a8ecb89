#!/usr/bin/env bash
# Checks that run after the unit tests: a short fuzzing run of every fuzz target, every program on
# damaged and odd inputs, the window system on its headless and X11 displays, and walks through
# Kez (by its commands, and on X11 by key presses and clicks as a user drives it), and the
# commands of the README as written.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/fuzz-smoke.sh "${KEZ_FUZZ_SECONDS:-5}"
scripts/hostile-inputs.sh
scripts/hostile-guards.sh
scripts/x11-check.sh
scripts/hostile-users.sh
scripts/kez-walk.sh >/dev/null
scripts/kez-x11-walk.sh
scripts/readme-check.sh
