#!/usr/bin/env bash
# A walk through Kez on the sample installation, headless: one run of the program per step, each
# replaying the commands of the steps before it, with a screenshot of the main window at its end.
#   1 vehicle       vehicle 1068 chosen (32700)
#   2 descriptions  descriptions and repair opened (340)
#   3 article       the table of contents followed to the engine's "Description & Operation"
#                   (its row comes after the four components' and the 17 below "Vehicle":
#                   command 2021)
#   4 back          Back pressed (363, the first tool-bar button) on the article: the table of
#                   contents again, the article's row in the visited colour
#   5 partner       the partner page (347): the sample's alliance.htm from the disc in D:
#   6 partner-back  Back on the partner page: the feature before it again
#   7 worksheet     the worksheet (345) with the vehicle's new estimate
#   8 bulletins     the engine's "Technical Service Bulletins" row (2025): the bulletin list by date
#   9 sorted        the same list after "Sort by Number" (700)
#  10 figures       the brakes' "Component Locations" (row command 2028): the first figure in
#                   the second pane under the image window's tool bar
#  11 schematic     next image (32773) four times: the 3400 x 4400 schematic fitted to the pane
#  12 actual-size   actual size (32733): its top-left corner at 100 %, with scroll bars
#  13 zoom-out      zoom out (32729): one step of 60 % down
#  14 parts-labor   the estimates (342), the electrical system's parts and labor group (its row
#                   is the seventh row made, after the four components': command 2006)
#  15 html-article  the brakes' HTML article "Disc Brakes" (2027) with its second figure button
#                   pressed (431)
#  16 html-placing  the article placing a note (233): a second mark after each paragraph's
#                   mark
#  17 prom          vehicle 1020 (a 1989 Camaro): Electrical's "Engine Control Module" (row
#                   command 2034), its "PROM Identification" (2035): the PROM parts
#  18 prom-select   the second part's select button (6001): its superseding chain alone
#  19 prom-back     Back (353): every part again, the part chosen marked, the page stays
#  20 table         Electrical's "Wiring Harness" (2033) with its "Table" button (433): the
#                   connector table beside the article
#  21 maintenance   maintenance (341): the "Maintenance" component page with its sub-components
#  22 aftermarket   the aftermarket parts (348): vehicle 1068 maps to one catalog vehicle, so
#                   the catalog's part categories show at once, as links
#  23 online        the online page (349) of vehicle 1068 from kezonline on a free port
#  24 online-x11    the same page in Kez on an X server (Xvfb), when xvfb-run is installed
#  25 aftermarket-x11  the aftermarket parts in Kez on an X server: the catalog's links clicked
#                   through X events to a part list (scripts/kez-aftermarket-x11.sh)
#  26 specifications the engine's specifications, reached by clicking the first contents row
#                   "Specifications" (--click): both tables in one window across the pane
#  27 spec-converted the compression gauge's camera button (430) pressed, Auto-Convert clicked
#                   and its menu's "ft. lbs." (command 500) chosen: the torques in ft. lbs.
#                   with the gauge's picture in the pane below
#  28 intervals     maintenance (341), the "Maintenance Schedule" link, its "Maintenance
#                   Service Intervals" and the "Scheduled Maintenance Intervals" row clicked,
#                   then "Select All": the schedule's service intervals with every box checked;
#                   on closing, the unnamed estimate of their lines is saved as "Unattended
#                   run" with the time, as nobody is there to name it
#  29 x11-specs     steps 27 and 28 in Kez on an X server (Xvfb), when xvfb-run is installed
#  30 calculator-x11 the conversion calculator (32738) on an X server: its dialog with the tool
#                   bar over the main window, then closed with Escape (needs xdotool, import)
#  31 online-items-x11 on an X server with kezonline: two items of vehicle 1068's online page
#                   ticked and a quantity typed from the keyboard, the page printed (its title,
#                   the version and "Page 1 of" in the PDF), the estimate saved with both lines;
#                   the partner page's "Conversion calculator" opening the calculator and its
#                   first partner link handed to the desktop (scripts/kez-online-x11.sh)
#  32 bulletin-back the engine's bulletins, the first bulletin ("Engine - Fuel Rail Pressure
#                   Low") clicked open, then Back (363): the list again, that bulletin's row in
#                   the visited colour
#  33 estimate-component the estimates (342) and their A to Z index (32927): the tree's
#                   "Suspension" clicked and "Go To": the estimate component page with its
#                   "Exploded Diagrams" button and the front and rear suspension beside it
#  34 bulletin-print the engine's bulletins printed (32740), "Print the list of bulletins"
#                   chosen in the print dialog: the PDF (read with pdftotext) holds the shop's
#                   estimate header, the list's titles and its bulletins
#  35 archive-price the engine's parts and labor (342, its group's row command 2004) printed:
#                   the head gasket at the price of the sample's parts archive (41.20), which
#                   Kez reads from the settings at start, not the data base's (38.60)
# Every run must end with exit code 0 and a screenshot; each step must show what it says.
# Usage: scripts/kez-walk.sh [output folder]   (default: build/kez-walk)
# KEZ_BIN_DIR names the folder of the programs walked (default: build/bin), as of another build.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${KEZ_BIN_DIR:-$PWD/build/bin}
kez=$bin/kez
out=${1:-$PWD/build/kez-walk}
rm -rf "$out"
mkdir -p "$out"
"$bin/kezsample" "$out/sample" >/dev/null
. "$out/sample/env.sh"
# The walk's local servers are its own. In the user's shared table a catalog supplier started
# by another Kez of the user (another walk, a test run, a shop's session) would serve this walk
# too, its calls one after another and from that installation's catalog; on a busy machine the
# walk's calls then wait past their deadline.
export KEZ_COM_RUNTIME_DIR=$out/com
# A sanitized supplier on a busy machine answers slowly: the walk's sample gives a call two
# minutes (the setting's default is 30 seconds).
printf '\r\n[HKEY_LOCAL_MACHINE\\Software\\QSCommercial\\Pennicor Catalog]\r\n"SupplierTimeout"=dword:00000078\r\n' \
  >>"$KEZ_REGISTRY"

fail() {
  echo "kez-walk: $*" >&2
  exit 1
}

# step NAME COMMANDS [kez options...]: runs Kez with the commands, screenshot NAME.png; the
# vehicle is 1068 unless $vehicle names another.
step() {
  local name=$1 commands=$2
  shift 2
  local status=0
  "$kez" --headless --vehicle "${vehicle:-1068}" --commands "$commands" --screenshot "$out/$name.png" "$@" \
    >"$out/$name.log" 2>&1 || status=$?
  [ "$status" -eq 0 ] || fail "$name: kez ended with exit code $status (see $out/$name.log)"
  [ -s "$out/$name.png" ] || fail "$name: no screenshot"
}

# The page area (the middle of the window, without tool bar and status bar) and the status bar
# of a screenshot, for comparing steps.
page_area() { convert "$out/$1.png" -gravity center -crop 90%x70%+0+0 +repage "$out/$1.page.png"; }
status_bar() { convert "$out/$1.png" -gravity south -crop 100%x3%+0+0 +repage "$out/$1.status.png"; }
# Whether two steps show the same part (page or status).
same() { [ "$(compare -metric AE "$out/$1.$3.png" "$out/$2.$3.png" null: 2>&1 || true)" = "0" ]; }
# Whether a step's screenshot holds a colour (#rrggbb).
holds_colour() {
  local colours
  colours=$(convert "$out/$1.png" -format %c histogram:info:-)
  [[ "${colours,,}" == *"${2,,}"* ]]
}

command -v convert >/dev/null && command -v compare >/dev/null ||
  fail "ImageMagick (convert, compare) is needed to tell the screenshots apart"

step 1-vehicle 32700
step 2-descriptions 32700,340
step 3-article 32700,340,2021
step 4-back 32700,340,2021,363
step 5-partner 347
step 6-partner-back 347,353
step 7-worksheet 32700,345
step 8-bulletins 32700,340,2025
step 9-sorted 32700,340,2025,700
figures=32700,340,2028
schematic=$figures,32773,32773,32773,32773
step 10-figures $figures
step 11-schematic $schematic
step 12-actual-size $schematic,32733
step 13-zoom-out $schematic,32733,32729
step 14-parts-labor 32700,342,2006
step 15-html-article 32700,340,2027,431
step 16-html-placing 32700,340,2027,233
step 21-maintenance 32700,341
step 22-aftermarket 32700,348
for name in 1-vehicle 2-descriptions 3-article 4-back 5-partner 6-partner-back 8-bulletins 9-sorted; do
  page_area "$name"
  status_bar "$name"
done

echo "1 vehicle: Home, with vehicle 1068 in the status bar"
same 1-vehicle 2-descriptions page && fail "2-descriptions: Home instead of the table of contents"
echo "2 descriptions: the table of contents of vehicle 1068, its books opened in place"
same 2-descriptions 3-article page && fail "3-article: the row did not lead to the article"
echo "3 article: the engine's Description & Operation with its figure button and See: link"
same 3-article 4-back page && fail "4-back: Back left the article showing"
# The article just read is the page's one row in the visited colour (#800080).
holds_colour 4-back.page "#800080" || fail "4-back: the article's row is not marked visited"
holds_colour 2-descriptions.page "#800080" && fail "2-descriptions: a row marked visited already"
echo "4 back: Back on the article shows the table of contents again, the article's row visited"

# The partner page's logo is blue (#336699); Home has none of it.
holds_colour 5-partner "#336699" || fail "5-partner: the partner page is not shown"
echo "5 partner: the partner page shows alliance.htm from the disc in D:"
holds_colour 6-partner-back "#336699" && fail "6-partner-back: still on the partner page"
same 1-vehicle 6-partner-back page || fail "6-partner-back: not back on Home"
echo "6 partner-back: Back on the partner page returned to the feature before it (Home)"
# The worksheet's boxes have yellow title bands (#ffff70); Home has none of them.
holds_colour 7-worksheet "#ffff70" || fail "7-worksheet: the worksheet is not shown"
echo "7 worksheet: the worksheet shows the vehicle's new estimate"
same 2-descriptions 8-bulletins page && fail "8-bulletins: the row did not lead to the bulletin list"
echo "8 bulletins: the engine's bulletins, the newest first"
same 8-bulletins 9-sorted page && fail "9-sorted: Sort by Number changed nothing"
echo "9 sorted: the engine's bulletins by number"
for name in 10-figures 11-schematic 12-actual-size 13-zoom-out; do
  page_area "$name"
done
same 3-article 10-figures page && fail "10-figures: the brakes' figures are not shown"
echo "10 figures: the brakes' component locations, the first figure beside them under its tool bar"
same 10-figures 11-schematic page && fail "11-schematic: next image did not move to the schematic"
echo "11 schematic: the fourth figure, 3400 x 4400 pixels, fitted to the pane"
same 11-schematic 12-actual-size page && fail "12-actual-size: the schematic was not shown at 100 %"
echo "12 actual-size: the schematic's top-left corner at 100 %"
same 12-actual-size 13-zoom-out page && fail "13-zoom-out: zooming out changed nothing"
echo "13 zoom-out: the schematic one zoom step smaller"
# The display-settings button of the parts-and-labor list is dark green (#006400), which the
# page area of no other page holds.
convert "$out/14-parts-labor.png" -crop 100%x60%+0+120 +repage "$out/14-parts-labor.page.png"
[[ "$(convert "$out/14-parts-labor.page.png" -format %c histogram:info:-)" == *"#006400"* ]] ||
  fail "14-parts-labor: the parts and labor are not listed"
echo "14 parts-labor: the electrical system's parts and labor with their check boxes"
for name in 15-html-article 16-html-placing; do page_area "$name"; done
# The article's heading is blue (#1f3f7f, its style sheet); the engine's article has none of it.
holds_colour 15-html-article "#1f3f7f" || fail "15-html-article: Disc Brakes is not shown"
echo "15 html-article: Disc Brakes with its style sheet, the second piece's button pressed"
same 15-html-article 16-html-placing page && fail "16-html-placing: no placing marks"
echo "16 html-placing: each paragraph shows a second mark for adding a note, the tool bar is off"
prom=32700,340,2034,2035
vehicle=1020 step 17-prom $prom
vehicle=1020 step 18-prom-select $prom,6001
vehicle=1020 step 19-prom-back $prom,6001,353
vehicle=1020 step 20-table 32700,340,2033,433
for name in 17-prom 18-prom-select 19-prom-back 20-table; do page_area "$name"; done
same 2-descriptions 17-prom page && fail "17-prom: the PROM parts are not shown"
echo "17 prom: the engine computer's PROM parts under their two-line column heading"
same 17-prom 18-prom-select page && fail "18-prom-select: selecting a part changed nothing"
echo "18 prom-select: the second part's superseding chain, its newest part marked Latest"
# Every part again: the page of step 17 but for the part last chosen, which stays marked.
same 18-prom-select 19-prom-back page && fail "19-prom-back: Back did not drop the selection"
marked=$(compare -metric AE "$out/17-prom.page.png" "$out/19-prom-back.page.png" null: 2>&1 || true)
[ "${marked%%.*}" -lt 5000 ] 2>/dev/null ||
  fail "19-prom-back: Back did not show every part again ($marked pixels differ)"
echo "19 prom-back: Back dropped the selection and stayed on the PROM page, the part marked"
same 17-prom 20-table page && fail "20-table: the table is not shown"
echo "20 table: the harness connectors' table beside the wiring harness article"
page_area 21-maintenance
same 1-vehicle 21-maintenance page && fail "21-maintenance: Home instead of the component page"
same 2-descriptions 21-maintenance page && fail "21-maintenance: the table of contents instead"
echo "21 maintenance: the Maintenance component page lists its schedule and fluids"
page_area 22-aftermarket
same 1-vehicle 22-aftermarket page && fail "22-aftermarket: the aftermarket parts are not shown"
# The part categories are links in the "Jump" colour (#0000ce).
holds_colour 22-aftermarket "#0000ce" || fail "22-aftermarket: no part categories listed"
echo "22 aftermarket: the catalog's part categories for vehicle 1068"

# 23 online: the online page (349) of vehicle 1068 from kezonline, the online service's
# stand-in, on a free port that the sample's settings are pointed at for steps 23 and 24.
. scripts/walk-lib.sh
trap 'kill "$online_pid" 2>/dev/null || true' EXIT
start_kezonline "$out" "$out/sample/kez.ini" || fail "23-online: kezonline did not start: $online_base"
step 23-online 32700,349
# The service's heading is dark blue (#204080), which no other page shows.
holds_colour 23-online "#204080" || fail "23-online: the online page of 1068 is not shown"
echo "23 online: vehicle 1068's online page with its parts and labor items"

# 24 online-x11: the online page of step 23 in Kez on an X server, photographed when it closes.
if command -v xvfb-run >/dev/null; then
  status=0
  xvfb-run -a -s "-screen 0 1024x768x24 -noreset" "$kez" --quit-after 15 --vehicle 1068 --commands 32700,349 \
    --screenshot "$out/24-online-x11.png" >"$out/24-online-x11.log" 2>&1 || status=$?
  [ "$status" -eq 0 ] || fail "24-online-x11: kez ended with exit code $status (see $out/24-online-x11.log)"
  [ -s "$out/24-online-x11.png" ] || fail "24-online-x11: no screenshot"
  holds_colour 24-online-x11 "#204080" || fail "24-online-x11: the online page of 1068 is not shown"
  echo "24 online-x11: the same page in Kez on an X server"
else
  echo "24 online-x11: xvfb-run not found, skipped"
fi
kill "$online_pid"

# 25 aftermarket-x11: the part list reached by clicks on an X server (skipped without one).
scripts/kez-aftermarket-x11.sh "$out/25-aftermarket-x11" ||
  fail "25-aftermarket-x11: see $out/25-aftermarket-x11"
# The contents rows, links and buttons below have no fixed command: the walk clicks them by
# their text, as a user does.
specifications=(--click Specifications)
converted=("${specifications[@]}" --commands 430 --click Auto-Convert --commands 500)
intervals=(--click "Maintenance Schedule" --click "Maintenance Service Intervals"
  --click "Scheduled Maintenance Intervals")
step 26-specifications 32700,340 "${specifications[@]}"
step 27-spec-converted 32700,340 "${converted[@]}"
step 28-intervals 32700,341 "${intervals[@]}" --click "Select All"
for name in 26-specifications 27-spec-converted 28-intervals; do
  grep -q "nothing shows" "$out/$name.log" && fail "$name: $(grep "nothing shows" "$out/$name.log")"
  page_area "$name"
done
same 2-descriptions 26-specifications page && fail "26-specifications: the tables are not shown"
echo "26 specifications: the engine's and the cooling system's tables in one window"
same 26-specifications 27-spec-converted page && fail "27-spec-converted: nothing converted"
echo "27 spec-converted: the torques in ft. lbs., the compression gauge below"
same 21-maintenance 28-intervals page && fail "28-intervals: the intervals are not shown"
grep -qa "Unattended run" "$out/sample/estimate/DIR.KEZ" ||
  fail "28-intervals: the estimate of the checked rows was not saved"
echo "28 intervals: the schedule's service intervals, all checked, their estimate saved on closing"

# 29 x11-specs: steps 27 and 28 on an X server, where Auto-Convert's menu would wait for a
# user: its "ft. lbs." is chosen by its command alone.
x11_step() {
  local name=$1
  shift
  local status=0
  xvfb-run -a -s "-screen 0 1024x768x24 -noreset" "$kez" --quit-after 10 --vehicle 1068 "$@" \
    --screenshot "$out/$name.png" >"$out/$name.log" 2>&1 || status=$?
  [ "$status" -eq 0 ] || fail "$name: kez ended with exit code $status (see $out/$name.log)"
  [ -s "$out/$name.png" ] || fail "$name: no screenshot"
  grep -q "nothing shows" "$out/$name.log" && fail "$name: $(grep "nothing shows" "$out/$name.log")"
  page_area "$name"
}
if command -v xvfb-run >/dev/null; then
  x11_step 29-x11-converted --commands 32700,340 "${specifications[@]}" --commands 430,500
  x11_step 29-x11-intervals --commands 32700,341 "${intervals[@]}"
  same 29-x11-converted 29-x11-intervals page && fail "29-x11-specs: the same page twice"
  echo "29 x11-specs: the converted tables and the intervals in Kez on an X server"
else
  echo "29 x11-specs: xvfb-run not found, skipped"
fi

# 30 calculator-x11: the conversion calculator on an X server, photographed from the screen.
if command -v xvfb-run >/dev/null && command -v xdotool >/dev/null && command -v import >/dev/null; then
  status=0
  KEZ=$kez OUT=$out xvfb-run -a -s "-screen 0 1024x768x24 -noreset" bash -c '
    "$KEZ" --quit-after 20 --vehicle 1068 --commands 32738 >"$OUT/30-calculator-x11.log" 2>&1 &
    kez_pid=$!
    window=$(timeout 15 xdotool search --sync --onlyvisible --name "^Conversion Calculator$" | head -1)
    [ -n "$window" ] || { kill "$kez_pid"; exit 3; }
    sleep 1
    import -window root "$OUT/30-calculator-x11.png"
    xdotool windowfocus --sync "$window" key Escape
    sleep 1
    xdotool search --onlyvisible --name "^Conversion Calculator$" >/dev/null && { kill "$kez_pid"; exit 4; }
    wait "$kez_pid"' || status=$?
  [ "$status" -ne 3 ] || fail "30-calculator-x11: the calculator did not open (see $out/30-calculator-x11.log)"
  [ "$status" -ne 4 ] || fail "30-calculator-x11: Escape did not close the calculator"
  [ "$status" -eq 0 ] || fail "30-calculator-x11: kez ended with exit code $status (see $out/30-calculator-x11.log)"
  [ -s "$out/30-calculator-x11.png" ] || fail "30-calculator-x11: no screenshot"
  echo "30 calculator-x11: the conversion calculator with its tool bar on an X server"
else
  echo "30 calculator-x11: xvfb-run, xdotool or ImageMagick not found, skipped"
fi

# 31 online-items-x11: the online page's items, its print, and the partner page's links, used
# from the keyboard on an X server (skipped without one).
scripts/kez-online-x11.sh "$out/31-online-items-x11" "$out/sample" ||
  fail "31-online-items-x11: see $out/31-online-items-x11"
# 32 bulletin-back: a bulletin opened from the list and Back, by the first tool-bar button.
step 32-bulletin-back 32700,340 --click "Technical Service Bulletins" \
  --click "Engine - Fuel Rail Pressure Low" --commands 363
grep -q "nothing shows" "$out/32-bulletin-back.log" &&
  fail "32-bulletin-back: $(grep "nothing shows" "$out/32-bulletin-back.log")"
page_area 32-bulletin-back
# The list again, in the link colour (#0000ce), with the bulletin read in the visited colour
# (#800080): hundreds of pixels more of it than step 8's list, whose icons hold some.
purple() {
  convert "$out/$1.png" -format %c histogram:info:- |
    awk 'tolower($0) ~ /#800080/ { n = $1 + 0 } END { print n + 0 }'
}
holds_colour 32-bulletin-back.page "#0000ce" || fail "32-bulletin-back: the list is not shown"
[ "$(purple 32-bulletin-back.page)" -gt $(($(purple 8-bulletins.page) + 200)) ] ||
  fail "32-bulletin-back: no bulletin marked visited"
echo "32 bulletin-back: Back on a bulletin shows the list again, the bulletin's row visited"
# 33 estimate-component: the estimate component page, reached through the index as a user does.
step 33-estimate-component 32700,342,32927 --click Suspension --click "Go To"
grep -q "nothing shows" "$out/33-estimate-component.log" &&
  fail "33-estimate-component: $(grep "nothing shows" "$out/33-estimate-component.log")"
page_area 33-estimate-component
# A component page's title band is blue (#0067ce); the estimates' contents have none.
holds_colour 33-estimate-component "#0067ce" || fail "33-estimate-component: no component page"
same 21-maintenance 33-estimate-component page &&
  fail "33-estimate-component: the maintenance component page instead"
echo "33 estimate-component: Suspension's component page with its diagram button"

# 34 bulletin-print: the bulletin list printed into the sample's PDF printer (its spool folder).
if command -v pdftotext >/dev/null; then
  spool=$out/sample/spool
  before=$(find "$spool" -name '*.pdf' | wc -l)
  step 34-bulletin-print 32700,340 --click "Technical Service Bulletins" --commands 32740 \
    --click "Print the list of bulletins" --click OK
  grep -q "nothing shows" "$out/34-bulletin-print.log" &&
    fail "34-bulletin-print: $(grep "nothing shows" "$out/34-bulletin-print.log")"
  [ "$(find "$spool" -name '*.pdf' | wc -l)" -gt "$before" ] || fail "34-bulletin-print: nothing printed"
  pdftotext -layout "$(ls -t "$spool"/*.pdf | head -1)" "$out/34-bulletin-print.txt"
  for text in "Main Street Auto Repair" "Technical Service Bulletins" "Number +Date +Name" \
    "01-193-03 +Dec 01 +Engine - Fuel Rail Pressure Low"; do
    grep -Eq "$text" "$out/34-bulletin-print.txt" ||
      fail "34-bulletin-print: \"$text\" is not printed (see $out/34-bulletin-print.txt)"
  done
  echo "34 bulletin-print: the engine's bulletin list printed under the shop's estimate header"
else
  echo "34 bulletin-print: pdftotext not found, skipped"
fi

# 35 archive-price: a part whose archive record differs from the data base shows the archive's.
if command -v pdftotext >/dev/null; then
  before=$(find "$spool" -name '*.pdf' | wc -l)
  step 35-archive-price 32700,342,2004 --commands 32740 --click OK
  [ "$(find "$spool" -name '*.pdf' | wc -l)" -gt "$before" ] || fail "35-archive-price: nothing printed"
  pdftotext -layout "$(ls -t "$spool"/*.pdf | head -1)" "$out/35-archive-price.txt"
  grep -Eq "53007523 +41\.20" "$out/35-archive-price.txt" ||
    fail "35-archive-price: the head gasket is not printed at the archive's 41.20 (see $out/35-archive-price.txt)"
  echo "35 archive-price: the head gasket at the parts archive's price"
fi
echo "kez-walk: screenshots in $out"
