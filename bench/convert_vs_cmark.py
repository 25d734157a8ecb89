#!/usr/bin/env python3
"""Article conversion speed beside cmark.

Converts ISO article text of 1 KB to 1 MB with build/bin/iso2html (output kind 1) and, in the same
run, Markdown of the same sizes with cmark, each as a program run on a file. A run's CPU time less
that of the same program on an empty file (the shortest of many runs each) is its conversion time;
the table shows MB/s of each, the ratio, and the conversion time per KB, which stays about the same
when conversion time grows linearly with the size. Where the conversion takes less than a tenth of
a program's start-up, the process cannot show it: those rows say so. build/bench/bench_convert
times the converter alone at every size.

Usage: bench/convert_vs_cmark.py [build-dir]   (build first; cmark comes from scripts/setup.sh)
"""
import os
import shutil
import subprocess
import sys
import tempfile

SIZES = [1 << 10, 4 << 10, 16 << 10, 64 << 10, 256 << 10, 1 << 20]

MARKDOWN = """# FRONT DISC BRAKE PADS

**REMOVAL**

1. Raise and support the vehicle. Remove the front wheels.
2. Remove the caliper guide pin bolts. See: [Caliper](52740.html)
3. Lift the caliper off the rotor and support it with wire;
   do not let the caliper hang from the brake hose.
4. Remove the inner and outer pads from the anchor bracket.

**INSTALLATION**

1. Clean the anchor bracket slides and apply brake grease.
2. Install the pads with the wear indicators placed as follows:
   1. Inner pad: indicator at the top.
   2. Outer pad: indicator at the bottom.
3. Install the caliper and tighten the guide pin bolts to 25 N*m (18 ft-lb).

![Figure](61200.gif)

Oil pressure at idle <70 kPa (10 psi) indicates worn bearings; use *DOT 3 & DOT 4* only,
with no more than 3% water. Change the oil at 60 &deg;C.

"""


def sized(text, size):
    """The text repeated up to `size` bytes, cut after a line feed."""
    whole = text * (size // len(text) + 1)
    return whole[: whole.rfind(b"\n", 0, size) + 1]


def run_times(command, path, runs):
    """CPU seconds (user and system) of each run: on a busy machine waiting does not count."""
    times = []
    with open(os.devnull, "wb") as devnull:
        for _ in range(runs):
            child = subprocess.Popen(command + [path], stdout=devnull)
            _, status, usage = os.wait4(child.pid, 0)
            if status != 0:
                sys.exit("%s failed on %s" % (command[0], path))
            times.append(usage.ru_utime + usage.ru_stime)
    return times


def conversion_time(command, path, empty, size):
    """The conversion time, or None when start-up hides it."""
    runs = max(15, min(200, (4 << 20) // size))
    baseline = min(run_times(command, empty, runs))
    time = min(run_times(command, path, runs)) - baseline
    return time if time > baseline / 10 else None


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build"))
    iso2html = os.path.join(build, "bin", "iso2html")
    cmark = shutil.which("cmark")
    if not os.access(iso2html, os.X_OK) or not cmark:
        sys.exit("needs %s (build first) and cmark (scripts/setup.sh)" % iso2html)

    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([os.path.join(build, "bin", "kezsample"), folder], check=True,
                       stdout=subprocess.DEVNULL)
        articles = os.path.join(folder, "articles")
        iso = b"".join(open(os.path.join(articles, name), "rb").read() + b"\n"
                       for name in sorted(os.listdir(articles)) if name.endswith(".iso"))
        empty = os.path.join(folder, "empty")
        open(empty, "wb").close()

        print("%8s  %12s  %12s  %8s  %14s  %14s" % ("size", "iso2html", "cmark", "ratio",
                                                    "iso2html us/KB", "cmark us/KB"))
        for size in SIZES:
            iso_path = os.path.join(folder, "article-%d.iso" % size)
            md_path = os.path.join(folder, "article-%d.md" % size)
            open(iso_path, "wb").write(sized(iso, size))
            open(md_path, "wb").write(sized(MARKDOWN.encode(), size))
            ours = conversion_time([iso2html], iso_path, empty, size)
            theirs = conversion_time([cmark], md_path, empty, size)
            if ours is None or theirs is None:
                print("%7dK  start-up of the programs hides the conversion" % (size >> 10))
                continue
            mb = size / 1e6
            print("%7dK  %7.1f MB/s  %7.1f MB/s  %7.2fx  %14.2f  %14.2f" % (
                size >> 10, mb / ours, mb / theirs, theirs / ours,
                ours * 1e6 / (size >> 10), theirs * 1e6 / (size >> 10)))
    print("ratio: cmark's time over iso2html's; above 1 the converter is faster.")


if __name__ == "__main__":
    main()
