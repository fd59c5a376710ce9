#!/usr/bin/env python3
"""satwatcher.exe against the same form with no logic, under Wine.

    bench/windows/startup.py [--build-dir build-windows] [--rounds 15]
                             [--prefix DIR] [--bare-face FACE]
                             [--also LABEL=FILE ...] [--json FILE]

Needs the windows build (cmake --preset windows && cmake --build --preset
windows). Starts three programs in turn, round by round, each from
window_driver.exe under the same Wine:

  satwatcher.exe   the program
  bare_form.exe    the yardstick: the same window made from the same form
                   (TWin32Form: controls, fonts, places and icons at the
                   screen's dpi, the dialog keyboard) with the same icon and
                   manifest, and none of the logic: no COM apartment or
                   screen-reader names, no serial port, no timer
                   (bench/windows/BareForm.cpp)
  bare_window.exe  the least a Win32 window can be: one window, one Chinese
                   static in Noto Sans CJK TC, the face the program's Chinese
                   buttons use (tests/windows/BareWindow.cpp)

and takes for each start:

  start to first paint  from CreateProcess to the window shown with nothing
                        left to paint in it or its controls (no update
                        region), on the driver's performance counter
  working set           one second later: what Wine gives as the process's
                        working set, the Wine process's VmRSS in /proc

It prints the medians, satwatcher.exe's over the bare form's (the figure to
hold it to) and over the bare window's, and the programs' file sizes.

satwatcher.exe opens COM4 as it starts. COM4 is mapped in the prefix to a
pseudo-terminal that says nothing, so the program starts as a user's would
beside a receiver that has not sent yet: the port is there and opens, and
no set-up failure box comes up.

The two form programs have the same window class, and the driver finds a
window by its class and process: each program is closed, and its process
waited for, before the next starts, so no two ever run at once.

--also LABEL=FILE starts another program with the form's window (a build of
satwatcher.exe with something changed) in the same rounds, for comparing a
change on the same machine at the same time.

Runs in a Wine prefix of its own beside the build's (wine-prefix-bench, or
--prefix), so a CTest run of the same build is left alone; the first run
makes it (~25 s).
"""

import argparse
import contextlib
import json
import os
import statistics
import subprocess
import sys
import time
import tty

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))

FORM_CLASS = "TForm2"

# Name, file in the build, the class of the window it shows.
PROGRAM = ("satwatcher.exe", "app/windows/satwatcher.exe", FORM_CLASS)
BARE_FORM = ("bare_form.exe", "bench/windows/bare_form.exe", FORM_CLASS)
BARE_WINDOW = ("bare_window.exe", "tests/windows/bare_window.exe", "BareWindow")
DECODE = "tools/decode/satwatcher-decode.exe"
DRIVER = "tests/windows/window_driver.exe"


def map_port(prefix, name, device):
    """Maps COM<n> to a device, as Wine reads it at each open."""
    link = os.path.join(prefix, "dosdevices", name.lower())
    temporary = link + ".new"
    with contextlib.suppress(FileNotFoundError):
        os.unlink(temporary)
    os.symlink(device, temporary)
    os.replace(temporary, link)


def unmap_port(prefix, name):
    with contextlib.suppress(FileNotFoundError):
        os.unlink(os.path.join(prefix, "dosdevices", name.lower()))


def load_average():
    with open("/proc/loadavg") as file:
        return " ".join(file.read().split()[:3])


def quartiles(values):
    if len(values) < 2:
        return values[0], values[0]
    low, _, high = statistics.quantiles(values, n=4)
    return low, high


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", default=os.path.join(ROOT, "build-windows"))
    parser.add_argument("--rounds", type=int, default=15)
    parser.add_argument("--prefix", help="the Wine prefix to run in (default: wine-prefix-bench "
                        "in the build folder)")
    parser.add_argument("--bare-face", default="Noto Sans CJK TC",
                        help="the face bare_window.exe draws its Chinese in; '' for the system's "
                        "GUI font, which has no Chinese under Wine (default: %(default)s)")
    parser.add_argument("--also", action="append", default=[], metavar="LABEL=FILE",
                        help="another program with the form's window, started in the same rounds")
    parser.add_argument("--json", help="writes every start's figures to this file")
    args = parser.parse_args()
    build = os.path.abspath(args.build_dir)

    programs = [(name, os.path.join(build, path), window_class)
                for name, path, window_class in (PROGRAM, BARE_FORM, BARE_WINDOW)]
    for also in args.also:
        label, separator, path = also.partition("=")
        if not separator or not label or not path:
            sys.exit(f"--also {also}: give LABEL=FILE")
        programs.append((label, os.path.abspath(path), FORM_CLASS))
    names = [name for name, _, _ in programs]
    if len(set(names)) != len(names):
        sys.exit("two programs of the same name: give each --also a label of its own")
    for name, path, _ in programs + [("window_driver.exe", os.path.join(build, DRIVER), "")]:
        if not os.path.isfile(path):
            sys.exit(f"{name} is not at {path}: cmake --build --preset windows")

    load_before = load_average()
    prefix = os.path.abspath(args.prefix or os.path.join(build, "wine-prefix-bench"))
    run = [os.path.join(ROOT, "tools", "wine", "run"), "--prefix", prefix]
    subprocess.run(run + ["--start"], check=True, stdout=subprocess.DEVNULL)
    # The receiver's end of COM4, silent: raw, as a serial line is.
    master, slave = os.openpty()
    tty.setraw(slave)
    map_port(prefix, "COM4", os.ttyname(slave))
    driver = subprocess.Popen(run + [os.path.join(build, DRIVER)],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                              encoding="utf-8")

    def ask(*command):
        driver.stdin.write(" ".join(str(part) for part in command) + "\n")
        driver.stdin.flush()
        line = driver.stdout.readline()
        if not line:
            sys.exit(f"the driver ended at {command[0]}")
        answer = json.loads(line)
        if "failure" in answer:
            sys.exit(f"{' '.join(str(part) for part in command)}: {answer['failure']}")
        return answer

    def once(name, path, window_class):
        command = ["launch", window_class, 60000, 1, path]  # SW_SHOWNORMAL
        if name == BARE_WINDOW[0] and args.bare_face:
            command.append(args.bare_face)
        started = ask(*command)
        time.sleep(1)
        memory = ask("memory", started["id"])
        # Closed, and its process gone, before the next starts.
        ended = ask("end", started["id"], 15000)
        if ended["exit_code"] != 0:
            sys.exit(f"{name} ended with {ended['exit_code']}")
        return started["ms"], memory["working_set"]

    figures = {name: {"ms": [], "bytes": []} for name in names}
    try:
        # The first start of each reads Wine's DLLs and the fonts from the
        # disk: not counted.
        for program in programs:
            once(*program)
        for round_ in range(args.rounds):
            # Each goes first, second, ... in turn.
            shift = round_ % len(programs)
            for name, path, window_class in programs[shift:] + programs[:shift]:
                ms, size = once(name, path, window_class)
                figures[name]["ms"].append(ms)
                figures[name]["bytes"].append(size)
    finally:
        with contextlib.suppress(OSError):
            driver.stdin.write("quit\n")
            driver.stdin.close()
        driver.wait(30)
        subprocess.run(run + ["--stop"], check=True)
        unmap_port(prefix, "COM4")
        os.close(master)
        os.close(slave)
    load_after = load_average()

    print(f"{args.rounds} interleaved starts of each under Wine; medians "
          "(in brackets: the middle half of the starts)")
    print(f"{'':18}{'start to paint':>24}{'working set':>26}")
    medians = {}
    for name in names:
        ms = figures[name]["ms"]
        mib = [size / 2**20 for size in figures[name]["bytes"]]
        medians[name] = (statistics.median(ms), statistics.median(mib))
        ms_low, ms_high = quartiles(ms)
        mib_low, mib_high = quartiles(mib)
        print(f"{name:18}{medians[name][0]:8.0f} ms [{ms_low:4.0f}-{ms_high:4.0f}]"
              f"{medians[name][1]:11.2f} MiB [{mib_low:5.2f}-{mib_high:5.2f}]")

    def ratio(over, under):
        # Both ratios of the medians, and the median of each round's own
        # ratio, which a change of the machine's load during the run moves
        # less.
        times = [a / b for a, b in zip(figures[over]["ms"], figures[under]["ms"])]
        sizes = [a / b for a, b in zip(figures[over]["bytes"], figures[under]["bytes"])]
        print(f"{over + ' / ' + under:34}{medians[over][0] / medians[under][0]:5.2f}x "
              f"(rounds {statistics.median(times):.2f}x)"
              f"{medians[over][1] / medians[under][1]:9.2f}x (rounds {statistics.median(sizes):.2f}x)")

    print("ratios of the medians (in brackets: the median of each round's ratio)")
    print(f"{'':34}{'start to paint':>20}{'working set':>24}")
    ratio(PROGRAM[0], BARE_FORM[0])
    ratio(PROGRAM[0], BARE_WINDOW[0])
    ratio(BARE_FORM[0], BARE_WINDOW[0])
    for name in names[3:]:
        ratio(name, BARE_FORM[0])
        ratio(name, PROGRAM[0])

    print("file sizes")
    sizes = [(name, path) for name, path, _ in programs]
    sizes.insert(3, ("satwatcher-decode.exe", os.path.join(build, DECODE)))
    package = os.path.join(build, "package")
    for folder in sorted(os.listdir(package)) if os.path.isdir(package) else []:
        for shipped in ("satwatcher.exe", "satwatcher-decode.exe"):
            path = os.path.join(package, folder, shipped)
            if os.path.isfile(path):
                sizes.append((f"{shipped} in the zip (stripped)", path))
    for name, path in sizes:
        if os.path.isfile(path):
            print(f"  {name:44}{os.path.getsize(path) / 2**10:6.0f} KiB")
    print(f"load average: {load_before} before, {load_after} after")

    if args.json:
        with open(args.json, "w") as file:
            json.dump({"rounds": args.rounds, "load_average": [load_before, load_after],
                       "starts": figures}, file, indent=1)


if __name__ == "__main__":
    main()
