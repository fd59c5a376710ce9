#!/usr/bin/env python3
"""satwatcher.exe against the least a Win32 window can be, under Wine.

    bench/windows/startup.py [--build-dir build-windows] [--rounds 15]
                             [--prefix DIR] [--bare-face FACE]

Needs the windows build (cmake --preset windows && cmake --build --preset
windows). Starts satwatcher.exe and bare_window.exe (one window, one Chinese
static; tests/windows/BareWindow.cpp) in turn, in one interleaved run, each
from window_driver.exe under the same Wine, and takes for each start:

  start to first paint  from CreateProcess to the window shown with nothing
                        left to paint in it or its controls (no update
                        region), on the driver's performance counter
  working set           one second later: what Wine gives as the process's
                        working set, the Wine process's VmRSS in /proc

and prints the medians, their ratio, and the sizes of the two programs.
The bare window draws its Chinese in Noto Sans CJK TC, as the program draws
its own: in the system's GUI font (Tahoma, DejaVu Sans under Wine) it would
load no Chinese face at all and draw no Chinese characters.
Runs in a Wine prefix of its own beside the build's (wine-prefix-bench, or
--prefix), so a CTest run of the same build is left alone; the first run
makes it (~25 s).
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import time
import tty

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))

PROGRAMS = [
    ("satwatcher.exe", "app/windows/satwatcher.exe", "TForm2"),
    ("bare_window.exe", "tests/windows/bare_window.exe", "BareWindow"),
]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", default=os.path.join(ROOT, "build-windows"))
    parser.add_argument("--rounds", type=int, default=15)
    parser.add_argument("--prefix", help="the Wine prefix to run in (default: wine-prefix-bench "
                        "in the build folder)")
    parser.add_argument("--bare-face", default="Noto Sans CJK TC",
                        help="the face bare_window.exe draws its Chinese in; '' for the system's "
                        "GUI font, which has no Chinese under Wine (default: %(default)s)")
    args = parser.parse_args()
    build = os.path.abspath(args.build_dir)
    for _, path, _ in PROGRAMS:
        if not os.path.exists(os.path.join(build, path)):
            sys.exit(f"{path} is not built in {build}: cmake --build --preset windows")

    prefix = os.path.abspath(args.prefix or os.path.join(build, "wine-prefix-bench"))
    run = [os.path.join(ROOT, "tools", "wine", "run"), "--prefix", prefix]
    subprocess.run(run + ["--start"], check=True, stdout=subprocess.DEVNULL)
    # COM4 is there, and says nothing: satwatcher.exe starts as it would
    # beside a receiver that has not sent yet.
    master, slave = os.openpty()
    tty.setraw(slave)
    link = os.path.join(prefix, "dosdevices", "com4")
    if os.path.lexists(link):
        os.unlink(link)
    os.symlink(os.ttyname(slave), link)
    driver = subprocess.Popen(run + [os.path.join(build, "tests/windows/window_driver.exe")],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                              encoding="utf-8")

    def ask(*command):
        driver.stdin.write(" ".join(str(part) for part in command) + "\n")
        driver.stdin.flush()
        answer = json.loads(driver.stdout.readline())
        if "failure" in answer:
            sys.exit(f"{command[0]}: {answer['failure']}")
        return answer

    def once(path, window_class):
        command = ["launch", window_class, 60000, 1, os.path.join(build, path)]  # SW_SHOWNORMAL
        if path == PROGRAMS[1][1] and args.bare_face:
            command.append(args.bare_face)
        started = ask(*command)
        time.sleep(1)
        memory = ask("memory", started["id"])
        ended = ask("end", started["id"], 15000)
        if ended["exit_code"] != 0:
            sys.exit(f"{path} ended with {ended['exit_code']}")
        return started["ms"], memory["working_set"]

    figures = {name: {"ms": [], "bytes": []} for name, _, _ in PROGRAMS}
    try:
        # The first start of each reads Wine's DLLs from the disk: not counted.
        for _, path, window_class in PROGRAMS:
            once(path, window_class)
        for round_ in range(args.rounds):
            # Each goes first in every other round.
            order = PROGRAMS if round_ % 2 == 0 else PROGRAMS[::-1]
            for name, path, window_class in order:
                ms, size = once(path, window_class)
                figures[name]["ms"].append(ms)
                figures[name]["bytes"].append(size)
    finally:
        driver.stdin.write("quit\n")
        driver.stdin.close()
        driver.wait(30)
        subprocess.run(run + ["--stop"], check=True)
        os.close(master)
        os.close(slave)

    print(f"{args.rounds} interleaved starts of each under Wine, medians:")
    print(f"{'':18}{'start to paint':>16}{'working set':>14}{'file size':>12}")
    medians = {}
    for name, path, _ in PROGRAMS:
        ms = statistics.median(figures[name]["ms"])
        mib = statistics.median(figures[name]["bytes"]) / 2**20
        size = os.path.getsize(os.path.join(build, path)) / 2**10
        medians[name] = (ms, mib)
        print(f"{name:18}{ms:13.0f} ms{mib:10.1f} MiB{size:8.0f} KiB")
    (own_ms, own_mib), (bare_ms, bare_mib) = medians["satwatcher.exe"], medians["bare_window.exe"]
    print(f"{'ratio':18}{own_ms / bare_ms:15.2f}x{own_mib / bare_mib:13.2f}x")
    package = os.path.join(build, "package")
    for folder in sorted(os.listdir(package)) if os.path.isdir(package) else []:
        shipped = os.path.join(package, folder, "satwatcher.exe")
        if os.path.isfile(shipped):
            print(f"satwatcher.exe as the zip ships it (stripped): "
                  f"{os.path.getsize(shipped) / 2**10:.0f} KiB")


if __name__ == "__main__":
    main()
