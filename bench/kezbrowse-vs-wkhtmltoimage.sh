#!/usr/bin/env bash
# A screenshot of two pages with kezbrowse (headless) and with wkhtmltoimage, in the same run:
# the 200 KB picture-heavy article (205 figures, each a picture file of its own, sized by the
# picture) and the sample installation's partner page. Prints the median wall time of each and
# their ratio; without wkhtmltoimage only kezbrowse's times are printed.
# Usage: bench/kezbrowse-vs-wkhtmltoimage.sh [build-dir] (default: build); KEZ_BENCH_RUNS sets
# the number of runs of each (default 5).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
runs="${KEZ_BENCH_RUNS:-5}"
for program in kezbrowse kezsample; do
  [ -x "$build/bin/$program" ] || { echo "kezbrowse-vs-wkhtmltoimage: build $program first" >&2; exit 1; }
done
reference="$(command -v wkhtmltoimage || true)"

work="$(mktemp -d /tmp/kez-bench-XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/article"
gif='GIF89a\x01\x00\x01\x00\x80\x00\x00\x80\x80\x80\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;'
{
  printf '<html><head><title>Brake System</title></head><body bgcolor=white>'
  for ((n = 1; n <= 205; n++)); do
    printf '%b' "$gif" >"$work/article/fig$n.gif"
    printf '<h2>%d. Front disc brake, section %d</h2>' "$n" "$n"
    printf '<p id=p%d>Raise and support the vehicle. Remove the wheel. Remove the <b>caliper guide ' "$n"
    printf 'pin bolts</b> and lift the caliper off the bracket; support it with wire so that the brake '
    printf 'hose carries no weight. See <a href="br:%d123.hyper.offset">brake pad inspection</a> and ' "$n"
    printf '<a href="br:%d456.meta.offset">the lining thickness</a>.</p>' "$n"
    printf '<table border=0 cellpadding=2><tr><td><img src="fig%d.gif" border=0></td>' "$n"
    printf '<td><b>Figure %d</b> Caliper and bracket</td></tr></table>' "$n"
    printf '<table border=1 cellpadding=4 cellspacing=0 width="80%%"><tr bgcolor=#c0c0c0><th>Fastener'
    printf '</th><th>N&middot;m</th><th>ft&middot;lb</th></tr><tr><td>Guide pin bolt</td><td>35</td>'
    printf '<td>26</td></tr><tr><td>Bracket bolt</td><td>115</td><td>85</td></tr><tr><td>Wheel nut'
    printf '</td><td>140</td><td>103</td></tr></table>'
    printf '<ul><li>Check the rotor for scoring.<li>Measure the thickness at eight points.<li>Replace '
    printf 'pads on both sides of the axle.</ul>'
  done
  printf '</body></html>'
} >"$work/article/article.htm"
"$build/bin/kezsample" "$work/install" >/dev/null
sample="$work/install/drive_c/BRIMOLTData/BRDOM2611/alliance.htm"

seconds() {  # seconds COMMAND...: the wall time of one run
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || { echo "kezbrowse-vs-wkhtmltoimage: $* failed" >&2; exit 1; }
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

compare() {  # compare NAME FILE
  local kez=() ref=() k r
  for ((i = 0; i < runs; i++)); do
    kez+=("$(seconds "$build/bin/kezbrowse" --headless --size 800x600 --screenshot "$work/kez.png" "file://$2")")
    # wkhtmltoimage ends with an error for warnings too
    [ -n "$reference" ] && ref+=("$(seconds sh -c '"$0" "$@" || true' "$reference" --width 800 \
      --height 600 "$2" "$work/ref.png")")
  done
  k=$(median "${kez[@]}")
  if [ -n "$reference" ]; then
    r=$(median "${ref[@]}")
    printf '%-10s kezbrowse %6.3f s   wkhtmltoimage %6.3f s   ratio %.2f\n' "$1" "$k" "$r" \
      "$(awk -v a="$k" -v b="$r" 'BEGIN { print a / b }')"
  else
    printf '%-10s kezbrowse %6.3f s   (no wkhtmltoimage installed)\n' "$1" "$k"
  fi
}
printf 'median of %d runs each\n' "$runs"
compare article "$work/article/article.htm"
compare sample "$sample"
