#!/usr/bin/env python3
"""satwatcher-decode beside gpsdecode (Debian's gpsd-tools) on the same big
capture: throughput (MB/s of input) and peak resident memory (the kernel's
peak for each run, as GNU time reports it), the median of several rounds, the two programs taken
in turn within each round.

The capture is the recorded logs of tests/corpus, without their NUL bytes
(so that all of it is one text for the plain mode), repeated to the size
asked, in a temporary folder; it is not kept. satwatcher-decode is also run
on a 1 MB capture made the same way: its peak memory must not grow with the
input.

    bench/decoding/decode_tool_vs_gpsdecode.py [--tool PATH] [--mb 1024] [--rounds 5]

--tool defaults to the Release build's tool (build-bench/, the bench
preset).
"""

import argparse
import os
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[2]


def make_capture(path, size):
    logs = b"".join(p.read_bytes() for p in sorted((ROOT / "tests" / "corpus").glob("*.nmea")))
    logs = logs.replace(b"\0", b"")
    with open(path, "wb") as out:
        written = 0
        while written < size:
            piece = logs[:size - written]
            out.write(piece)
            written += len(piece)


def run_once(command, capture, work):
    """Seconds and peak resident KiB of one run reading `capture` on stdin.
    Through GNU time, a small process: the kernel's peak of a child counts
    what its parent held before the exec, and this script's Python holds
    more than either program."""
    figures = os.path.join(work, "time.txt")
    with open(capture, "rb") as stdin:
        start = time.monotonic()
        done = subprocess.run(["/usr/bin/time", "-o", figures, "-f", "%M"] + command,
                              stdin=stdin, stdout=subprocess.DEVNULL, check=False)
        seconds = time.monotonic() - start
    if done.returncode != 0:
        sys.exit(f"{' '.join(command)} ended with {done.returncode}")
    with open(figures) as text:
        return seconds, int(text.read().split()[-1])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--tool", default=str(ROOT / "build-bench/tools/decode/satwatcher-decode"))
    parser.add_argument("--mb", type=int, default=1024, help="size of the big capture, MiB")
    parser.add_argument("--rounds", type=int, default=5)
    args = parser.parse_args()
    gpsdecode = shutil.which("gpsdecode")
    if gpsdecode is None or not os.access("/usr/bin/time", os.X_OK):
        sys.exit("gpsdecode or GNU time is missing: apt-get install gpsd-tools time")
    if not os.access(args.tool, os.X_OK):
        sys.exit(f"{args.tool} is missing: cmake --preset bench && "
                 "cmake --build --preset bench --target satwatcher-decode")

    commands = {
        "satwatcher-decode": [args.tool],
        "satwatcher-decode -0": [args.tool, "-0"],
        "satwatcher-decode --any-receiver --speed 9600": [args.tool, "--any-receiver",
                                                          "--speed", "9600"],
        "satwatcher-decode --any-receiver --speed 115200": [args.tool, "--any-receiver",
                                                            "--speed", "115200"],
        "gpsdecode": [gpsdecode],
    }
    with tempfile.TemporaryDirectory(prefix="decode-bench-") as work:
        big = os.path.join(work, "big.nmea")
        small = os.path.join(work, "small.nmea")
        make_capture(big, args.mb << 20)
        make_capture(small, 1 << 20)
        size_mb = os.path.getsize(big) / 1e6
        runs = {name: [] for name in commands}
        small_rss = {name: [] for name in commands}
        for _ in range(args.rounds):
            for name, command in commands.items():
                runs[name].append(run_once(command, big, work))
                small_rss[name].append(run_once(command, small, work)[1])

    print(f"{args.mb} MiB capture, median of {args.rounds} rounds")
    print(f"| command | MB/s | peak RSS, {args.mb} MiB | peak RSS, 1 MiB |")
    print("|---|---|---|---|")
    for name in commands:
        seconds = statistics.median(s for s, _ in runs[name])
        rss = statistics.median(r for _, r in runs[name])
        print(f"| `{name}` | {size_mb / seconds:.1f} | {rss / 1024:.1f} MiB "
              f"| {statistics.median(small_rss[name]) / 1024:.1f} MiB |")


if __name__ == "__main__":
    main()
