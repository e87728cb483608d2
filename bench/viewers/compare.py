#!/usr/bin/env python3
"""compare.py - Kelto against the peer viewers on this machine, run in turn (K P1 P2 ... K P1 ...).

    compare.py --kelto build/kelto [--before OTHER/kelto] --shim first_present.so [-n 5] [--warmup 1]
               FILE.stl:FACETS ...

For every file, each viewer is started RUNS times after WARMUP uncounted runs, in turn, so that a
machine whose speed drifts (other work on it) slows them all alike; every row gives the median
wall time from launch to its end, and the peak RSS of the process (ru_maxrss) in bytes per facet.
The window runs end at the first present that shows the model (first_present.so, LD_PRELOAD);
the picture runs end when their PNG file is written. Ratios are Kelto's median over the fastest
peer's median, and per round (the median of round-by-round ratios). With --before, a second Kelto
(an earlier build) runs in the same rounds, so that a change is measured side by side with the
peers. Standard library only.
"""
import argparse
import os
import shlex
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

SIZE = (800, 600)


def run_once(cmd, env, timeout):
    t0 = time.monotonic()
    p = subprocess.Popen(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL, env=env, start_new_session=True)

    def kill():  # the viewer runs in its own process group: end that group only
        try:
            os.killpg(p.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    timer = threading.Timer(timeout, kill)
    timer.start()
    _, status, ru = os.wait4(p.pid, 0)
    timer.cancel()
    wall = time.monotonic() - t0
    kill()
    return {"wall": wall, "peak": ru.ru_maxrss * 1024, "rc": os.waitstatus_to_exitcode(status)}


def viewers(kelto, before, shim, stl, png):
    """(name, command, extra environment, is Kelto) for every viewer found on this machine."""
    w, h = SIZE
    window = {"LD_PRELOAD": shim}
    rows = []
    for label, program in (("kelto", kelto), ("kelto before", before)):
        if not program:
            continue
        rows.append((f"{label} window", [program, "--size", f"{w}x{h}", stl], window, True))
        rows.append((f"{label} --screenshot", [program, "--size", f"{w}x{h}", "--screenshot", png, stl], {}, True))
    if shutil.which("fstl"):
        rows.append(("fstl window (OpenGL)", ["fstl", "-geometry", f"{w}x{h}+0+0", stl], window, False))
    if shutil.which("f3d"):
        rows.append(("f3d window (VTK)", ["f3d", f"--resolution={w},{h}", stl], window, False))
        rows.append(("f3d --output (VTK, PNG)", ["f3d", f"--resolution={w},{h}", f"--output={png}", stl], {}, False))
    return rows


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--kelto", required=True)
    ap.add_argument("--before", default="")
    ap.add_argument("--shim", required=True)
    ap.add_argument("-n", type=int, default=5)
    ap.add_argument("--warmup", type=int, default=1)
    ap.add_argument("--timeout", type=float, default=600.0)
    ap.add_argument("files", nargs="+", help="FILE.stl:FACETS")
    a = ap.parse_args()
    home = tempfile.mkdtemp(prefix="kelto-bench-home-")
    png = os.path.join(home, "shot.png")
    base = dict(os.environ, HOME=home, KELTO_NONINTERACTIVE="1")
    print(f"load average at start: {' '.join(f'{x:.2f}' for x in os.getloadavg())}  ({os.cpu_count()} cores)")
    for entry in a.files:
        stl, _, facets = entry.rpartition(":")
        facets = int(facets)
        before = os.path.realpath(a.before) if a.before else ""
        rows = viewers(os.path.realpath(a.kelto), before, os.path.realpath(a.shim), stl, png)
        runs = {name: [] for name, *_ in rows}
        for i in range(a.warmup + a.n):
            for name, cmd, extra, _ in rows:
                r = run_once(cmd, dict(base, **extra), a.timeout)
                if i >= a.warmup:
                    runs[name].append(r)
        print(f"\n{os.path.basename(stl)}: {facets:,} facets, {SIZE[0]}x{SIZE[1]}, median of {a.n}"
              f" (load average now {os.getloadavg()[0]:.2f})")
        print(f"  {'viewer':30}{'wall s':>9}{'peak MiB':>10}{'B/facet':>9}")
        median = {}
        for name, *_ in rows:
            rs = runs[name]
            median[name] = statistics.median(r["wall"] for r in rs)
            peak = statistics.median(r["peak"] for r in rs)
            bad = [r["rc"] for r in rs if r["rc"] != 0]
            note = f"   exit codes {bad}" if bad else ""
            print(f"  {name:30}{median[name]:9.3f}{peak / 2**20:10.1f}{peak / facets:9.0f}{note}")
        peers = [name for name, *_, own in rows if not own]
        if not peers:
            print("  no peer viewer on this machine")
            continue
        fastest = min(peers, key=lambda p: median[p])
        for name, *_, own in rows:
            if not own:
                continue
            per_round = statistics.median(x["wall"] / y["wall"] for x, y in zip(runs[name], runs[fastest]))
            print(f"  {name} / fastest peer ({fastest}): {median[name] / median[fastest]:.2f}"
                  f"  (per round {per_round:.2f})")
    shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
