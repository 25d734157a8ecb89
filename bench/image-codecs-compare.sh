#!/usr/bin/env bash
# Builds and runs the image library's side-by-side benchmark (bench/ImageCodecsBench.cpp) and
# prints the ratios: the bilevel decoder against JBIG-KIT, the PNG and JPEG glue against libpng
# and libjpeg called directly, the GIF writer against giflib. Then, as whole programs on one
# 3400 x 4400 line-art page, `kezimage page.arith out.pbm` beside JBIG-KIT's `jbgtopbm page.jbg
# out.pbm` (package jbigkit-bin): the best CPU time (user + system) of several runs each, and
# whether both wrote the same pixels.
# Usage: bench/image-codecs-compare.sh [benchmark options...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
cmake --build build --target bench_image_codecs kezimage --parallel 4
if [ ! -x build/bench/bench_image_codecs ]; then
  echo "image-codecs-compare: bench_image_codecs was not built (a reference library is missing)"
  exit 0
fi
build/bench/bench_image_codecs --benchmark_min_time=0.5 "$@"

echo
echo "Whole programs on a 3400 x 4400 line-art page:"
if ! command -v jbgtopbm >/dev/null; then
  echo "  skipped: jbgtopbm (Debian package jbigkit-bin) is not installed"
  exit 0
fi
pages=$(mktemp -d)
trap 'rm -rf "$pages"' EXIT
build/bench/bench_image_codecs --write-page "$pages"

# The best CPU time in milliseconds of RUNS runs of a command.
runs=9
best_cpu_ms() {
  local best="" t
  for _ in $(seq "$runs"); do
    t=$( { TIMEFORMAT="%3U %3S"; time "$@" >/dev/null 2>&1; } 2>&1 |
         awk '{ printf "%d", ($1 + $2) * 1000 }')
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  echo "$best"
}
kez=$(best_cpu_ms build/bin/kezimage "$pages/page.arith" "$pages/kez.pbm")
jbig=$(best_cpu_ms jbgtopbm "$pages/page.jbg" "$pages/jbig.pbm")
# The pixels of the page's 3400 columns, row by row, without the headers (the programs word them
# differently, and the maker's format pads a row to a multiple of 32 pixels).
if python3 - "$pages/kez.pbm" "$pages/jbig.pbm" <<'PY'
import sys

def rows(path, columns):
    data = open(path, "rb").read()
    fields, at = [], 2
    while len(fields) < 2:
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(int(data[at:end]))
        at = end
    width, height = fields
    stride = (width + 7) // 8
    at += 1
    return [data[at + r * stride:at + r * stride + columns // 8] for r in range(height)]

sys.exit(0 if rows(sys.argv[1], 3400) == rows(sys.argv[2], 3400) else 1)
PY
then
  same="the same pixels"
else
  same="DIFFERENT pixels"
fi
echo "  kezimage page.arith out.pbm  ${kez} ms"
echo "  jbgtopbm page.jbg out.pbm    ${jbig} ms"
awk -v k="$kez" -v j="$jbig" -v s="$same" \
  'BEGIN { printf "  kezimage is %.2fx as fast as jbgtopbm (best of '"$runs"' runs, CPU time); %s\n", (k > 0 ? j / k : 0), s }'
