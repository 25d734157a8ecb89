#!/usr/bin/env bash
# Installs the Debian packages the project needs (only those missing), then configures the build.
# Usage: scripts/setup.sh [build-dir]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config ccache
  zlib1g-dev libpng-dev libjpeg62-turbo-dev
  libboost-dev libboost-regex-dev libboost-filesystem-dev libboost-date-time-dev
  libcairo2-dev libpango1.0-dev libxml2-dev libcurl4-openssl-dev libx11-dev libxtst-dev
  libgumbo-dev liblitehtml-dev poppler-utils
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-dev
  fonts-dejavu-core fonts-liberation
  xvfb xauth imagemagick xdotool
  poppler-utils
  libjbig-dev libgif-dev cmark
  curl python3
  libacl1-dev acl
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

build="${1:-build}"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
# Configure every time: folders that gained a CMakeLists.txt are picked up.
generator=()
[ -f "$build/CMakeCache.txt" ] || generator=(-G Ninja)
# KEZ_WERROR=ON (what .ci/run sets) makes compiler warnings errors.
# Warnings are errors as KEZ_WERROR says; unset, a tree keeps what it was configured with (so
# that ./run.sh after a CI run does not rebuild everything), and a new tree takes OFF.
werror=()
[ -n "${KEZ_WERROR:-}" ] && werror=(-DKEZ_WERROR="$KEZ_WERROR")
[ -n "${KEZ_WERROR:-}" ] || [ -f "$build/CMakeCache.txt" ] || werror=(-DKEZ_WERROR=OFF)
cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE="${KEZ_BUILD_TYPE:-RelWithDebInfo}" \
  "${werror[@]}" "${launcher[@]}" ${KEZ_CMAKE_ARGS:-} >/dev/null
