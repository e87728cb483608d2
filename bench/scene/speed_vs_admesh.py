#!/usr/bin/env python3
"""speed_vs_admesh.py - the analyses and the PLY load beside `admesh -c`, in one run.

    bench/scene/speed_vs_admesh.py [-n ROUNDS] build/kelto FILE.stl

On one binary STL file (1M facets for the published figures) runs, round after round and in a
rotating order so a machine whose speed drifts treats every command alike:
    kelto --health FILE                     the health analysis, crossings included
    kelto --thickness 1 FILE                the wall thickness
    kelto --draft z --projected-area FILE   the projected area along z
    admesh -c FILE                          the peer mesh checker (Debian's package admesh)
    kelto --info FILE                       the STL load alone
    kelto --info FILE.ply                   the same mesh as binary PLY (written once by
                                            `kelto --export` into a temporary folder)
and prints each command's median wall time and the median of the round-by-round ratios
(analysis / admesh, PLY load / STL load). Output of the commands is discarded; one uncounted
warm-up round goes first. Python standard library only; installs nothing.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def wall(cmd):
    t0 = time.monotonic()
    subprocess.run(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    return time.monotonic() - t0


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("-n", type=int, default=5, help="counted rounds (default 5)")
    ap.add_argument("kelto")
    ap.add_argument("file")
    a = ap.parse_args()
    if not shutil.which("admesh"):
        print("admesh is not installed (apt-get install admesh)", file=sys.stderr)
        return 2
    kelto = os.path.abspath(a.kelto)
    with tempfile.TemporaryDirectory(prefix="kelto-speed-") as tmp:
        env = dict(os.environ, HOME=tmp)
        ply = os.path.join(tmp, "same-mesh.ply")
        subprocess.run([kelto, "--export", ply, a.file], stdout=subprocess.DEVNULL, env=env, check=True)
        commands = {
            "health": [kelto, "--health", a.file],
            "thickness": [kelto, "--thickness", "1", a.file],
            "projected area": [kelto, "--draft", "z", "--projected-area", a.file],
            "admesh -c": ["admesh", "-c", a.file],
            "load STL": [kelto, "--info", a.file],
            "load PLY": [kelto, "--info", ply],
        }
        names = list(commands)
        times = {name: [] for name in names}
        for r in range(a.n + 1):
            shift = r % len(names)
            for name in names[shift:] + names[:shift]:
                t = wall(commands[name])
                if r > 0:
                    times[name].append(t)
    ratios = {
        "health": ("admesh -c", 1.0),
        "thickness": ("admesh -c", 3.0),
        "projected area": ("admesh -c", 1.0),
        "load PLY": ("load STL", 1.2),
    }
    print(f"{a.n} rounds on {a.file}")
    for name in names:
        line = f"{name:15s} {statistics.median(times[name]):7.3f} s"
        if name in ratios:
            base, target = ratios[name]
            ratio = statistics.median(m / b for m, b in zip(times[name], times[base]))
            line += f"   {name} / {base} = {ratio:.2f}   (target <= {target})"
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
