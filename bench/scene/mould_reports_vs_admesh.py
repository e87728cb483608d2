#!/usr/bin/env python3
"""mould_reports_vs_admesh.py - the thickness and projected-area reports against `admesh -c`.

    bench/scene/mould_reports_vs_admesh.py [-n RUNS] build/kelto FILE.stl

Runs `kelto --thickness 1 FILE`, `kelto --draft z --projected-area FILE` and `admesh -c FILE`
(the mesh checker of Debian's package admesh, installed here when missing) in turn, A B A B ...
after one uncounted warm-up each, and prints each report's median wall time, admesh's, and the
median of the run-by-run ratios (kelto / admesh), so a machine whose speed drifts still gives a
fair ratio. Output of the commands is discarded. Python standard library only.
"""
import argparse
import shutil
import statistics
import subprocess
import sys
import time


def wall(cmd):
    t0 = time.monotonic()
    subprocess.run(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    return time.monotonic() - t0


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("-n", type=int, default=5)
    ap.add_argument("kelto")
    ap.add_argument("file")
    a = ap.parse_args()
    if not shutil.which("admesh"):
        subprocess.run(["apt-get", "install", "-y", "--no-install-recommends", "admesh"], check=True,
                       stdout=subprocess.DEVNULL)
    peer = ["admesh", "-c", a.file]
    reports = {
        "thickness": [a.kelto, "--thickness", "1", a.file],
        "projected area": [a.kelto, "--draft", "z", "--projected-area", a.file],
    }
    for name, cmd in reports.items():
        wall(cmd), wall(peer)
        mine, theirs = [], []
        for _ in range(a.n):
            mine.append(wall(cmd))
            theirs.append(wall(peer))
        ratio = statistics.median(m / t for m, t in zip(mine, theirs))
        print(f"{name:15s} kelto {statistics.median(mine):.3f} s   admesh -c {statistics.median(theirs):.3f} s"
              f"   kelto/admesh = {ratio:.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
