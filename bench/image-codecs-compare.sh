#!/usr/bin/env bash
# Builds and runs the image library's side-by-side benchmark (bench/ImageCodecsBench.cpp) and
# prints the ratios: the bilevel decoder against JBIG-KIT, the PNG and JPEG glue against libpng
# and libjpeg called directly, the GIF writer against giflib.
# Usage: bench/image-codecs-compare.sh [benchmark options...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
cmake --build build --target bench_image_codecs --parallel 4
exec build/bench/bench_image_codecs --benchmark_min_time=0.5 "$@"
