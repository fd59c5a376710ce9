#!/usr/bin/env python3
"""satwatcher.exe against the same form with no logic, under Wine.

    bench/windows/startup.py [--build-dir build-windows] [--rounds 24]
                             [--prefix DIR] [--bare-face FACE]
                             [--also LABEL=FILE ...] [--json FILE] [--unstripped]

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
  CPU time              the Wine process's, from its start to then (its
                        threads' time on a CPU, /proc/PID/task/*/schedstat):
                        it moves less with the machine's load than the time
                        to the first paint, and leaves out what the
                        wineserver and the X server do for the program

It prints the medians, satwatcher.exe's over the bare form's (the figure to
hold it to) and over the bare window's, and the programs' file sizes.

satwatcher.exe opens COM4 as it starts. COM4 is mapped in the prefix to a
pseudo-terminal that says nothing, so the program starts as a user's would
beside a receiver that has not sent yet: the port is there and opens, and
no set-up failure box comes up.

The two form programs have the same window class, and the driver finds a
window by its class and process: each program is closed, and its process
waited for, before the next starts, so no two ever run at once.

Each program runs stripped, as the zip ships satwatcher.exe: copies in
bench-windows/ in the build folder, stripped with the build's strip
(--unstripped runs the build's files). The build's programs carry the debug
sections of the static C++ runtime, and Wine reads a section of an image in
whole when its place in the file is not on a page boundary: a build's
working set would move by up to 0.2 MiB with where its sections fall.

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
sys.path.insert(0, os.path.join(ROOT, "tools", "wine"))
from ports import map_port, unmap_port  # noqa: E402  (found through the line above)

FORM_CLASS = "TForm2"

# Name, file in the build, the class of the window it shows.
PROGRAM = ("satwatcher.exe", "app/windows/satwatcher.exe", FORM_CLASS)
BARE_FORM = ("bare_form.exe", "bench/windows/bare_form.exe", FORM_CLASS)
BARE_WINDOW = ("bare_window.exe", "tests/windows/bare_window.exe", "BareWindow")
DECODE = "tools/decode/satwatcher-decode.exe"
DRIVER = "tests/windows/window_driver.exe"


def unix_process(prefix, path):
    """The process ID on Linux of the Wine process running `path` in
    `prefix`, or None."""
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as file:
                command = file.read().split(b"\0")
            if not command or os.fsdecode(command[0]) != path:
                continue
            with open(f"/proc/{pid}/environ", "rb") as file:
                environment = file.read().split(b"\0")
        except OSError:
            continue
        if b"WINEPREFIX=" + os.fsencode(prefix) in environment:
            return int(pid)
    return None


def cpu_ns(pid):
    """The time the process's threads have run on a CPU, in nanoseconds."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        with contextlib.suppress(OSError):
            with open(f"/proc/{pid}/task/{task}/schedstat") as file:
                total += int(file.read().split()[0])
    return total


def strip_tool(build):
    """The build's strip, as the zip is made with."""
    with contextlib.suppress(OSError):
        with open(os.path.join(build, "CMakeCache.txt")) as file:
            for line in file:
                if line.startswith("CMAKE_STRIP:"):
                    return line.split("=", 1)[1].strip()
    return "x86_64-w64-mingw32-strip"


def stripped_copy(strip, source, folder):
    """A stripped copy of `source` in `folder`, under the same file name."""
    os.makedirs(folder, exist_ok=True)
    copy = os.path.join(folder, os.path.basename(source))
    subprocess.run([strip, "-o", copy, source], check=True)
    return copy


def start_orders(count, rounds):
    """The order the programs (their indexes) start in, round by round: each
    once a round, in each place of a round in turn, and after each of the
    others as often as before it (rotations, forwards and backwards), so
    what one leaves behind (a larger window's desktop to repaint) weighs on
    all alike."""
    orders = []
    for round_ in range(rounds):
        shift = round_ % count
        order = list(range(shift, count)) + list(range(shift))
        if (round_ // count) % 2:
            order.reverse()
        orders.append(order)
    return orders


def load_average():
    with open("/proc/loadavg") as file:
        return " ".join(file.read().split()[:3])


def quartiles(values):
    if len(values) < 2:
        return values[0], values[0]
    low, _, high = statistics.quantiles(values, n=4, method="inclusive")
    return low, high


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", default=os.path.join(ROOT, "build-windows"))
    parser.add_argument("--rounds", type=int, default=24)
    parser.add_argument("--prefix", help="the Wine prefix to run in (default: wine-prefix-bench "
                        "in the build folder)")
    parser.add_argument("--bare-face", default="Noto Sans CJK TC",
                        help="the face bare_window.exe draws its Chinese in; '' for the system's "
                        "GUI font, which has no Chinese under Wine (default: %(default)s)")
    parser.add_argument("--also", action="append", default=[], metavar="LABEL=FILE",
                        help="another program with the form's window, started in the same rounds")
    parser.add_argument("--json", help="writes every start's figures to this file")
    parser.add_argument("--unstripped", action="store_true",
                        help="runs the build's files as they are, not stripped copies")
    args = parser.parse_args()
    build = os.path.abspath(args.build_dir)

    # Name, the file built, the class of its window.
    built = [(name, os.path.join(build, path), window_class)
             for name, path, window_class in (PROGRAM, BARE_FORM, BARE_WINDOW)]
    for also in args.also:
        label, separator, path = also.partition("=")
        if not separator or not label or not path:
            sys.exit(f"--also {also}: give LABEL=FILE")
        built.append((label, os.path.abspath(path), FORM_CLASS))
    names = [name for name, _, _ in built]
    if len(set(names)) != len(names):
        sys.exit("two programs of the same name: give each --also a label of its own")
    for name, path, _ in built + [("window_driver.exe", os.path.join(build, DRIVER), "")]:
        if not os.path.isfile(path):
            sys.exit(f"{name} is not at {path}: cmake --build --preset windows")
    # Name, the file run, the class of its window.
    if args.unstripped:
        programs = built
    else:
        strip = strip_tool(build)
        folders = [name.removesuffix(".exe") for name in names[:3]]
        folders += ["also-" + name for name in names[3:]]
        programs = [(name, stripped_copy(strip, path, os.path.join(build, "bench-windows", folder)),
                     window_class)
                    for folder, (name, path, window_class) in zip(folders, built)]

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
        pid = unix_process(prefix, path)
        if pid is None:
            sys.exit(f"no Wine process runs {path}")
        cpu_ms = cpu_ns(pid) / 1e6
        # Closed, and its process gone, before the next starts.
        ended = ask("end", started["id"], 15000)
        if ended["exit_code"] != 0:
            sys.exit(f"{name} ended with {ended['exit_code']}")
        # The desktop repaints where the window was, and the X server frees
        # what it held, after the process has ended: not on the next one's
        # time.
        time.sleep(0.5)
        return started["ms"], memory["working_set"], cpu_ms

    figures = {name: {"ms": [], "bytes": [], "cpu_ms": []} for name in names}
    try:
        # The first start of each reads Wine's DLLs and the fonts from the
        # disk: not counted.
        for program in programs:
            once(*program)
        for order in start_orders(len(programs), args.rounds):
            for name, path, window_class in (programs[index] for index in order):
                ms, size, cpu_ms = once(name, path, window_class)
                figures[name]["ms"].append(ms)
                figures[name]["bytes"].append(size)
                figures[name]["cpu_ms"].append(cpu_ms)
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

    # Each figure: its key in `figures`, its heading, its unit, how a
    # value is shown.
    kinds = [("ms", "start to paint", "ms", lambda value: f"{value:.0f}"),
             ("bytes", "working set", "MiB", lambda value: f"{value / 2**20:.2f}"),
             ("cpu_ms", "CPU time", "ms", lambda value: f"{value:.0f}")]
    print(f"{args.rounds} interleaved starts of each under Wine; medians "
          "[in brackets: the middle half of the starts]")
    print(f"{'':18}" + "".join(f"{heading:>26}" for _, heading, _, _ in kinds))
    for name in names:
        line = f"{name:18}"
        for key, _, unit, shown in kinds:
            values = figures[name][key]
            low, high = quartiles(values)
            cell = f"{shown(statistics.median(values))} {unit} [{shown(low)}-{shown(high)}]"
            line += f"{cell:>26}"
        print(line)

    def ratio(over, under):
        # The ratio of the medians, and the median of each round's own ratio,
        # which a change of the machine's load during the run moves less.
        line = f"{over + ' / ' + under:36}"
        for key, _, _, _ in kinds:
            above, below = figures[over][key], figures[under][key]
            medians = statistics.median(above) / statistics.median(below)
            rounds = statistics.median(a / b for a, b in zip(above, below))
            cell = f"{medians:.2f}x ({rounds:.2f}x)"
            line += f"{cell:>16}"
        print(line)

    print("ratios of the medians (in brackets: the median of each round's ratio)")
    print(f"{'':36}" + "".join(f"{heading:>16}" for _, heading, _, _ in kinds))
    ratio(PROGRAM[0], BARE_FORM[0])
    ratio(PROGRAM[0], BARE_WINDOW[0])
    ratio(BARE_FORM[0], BARE_WINDOW[0])
    for name in names[3:]:
        ratio(name, BARE_FORM[0])
        ratio(name, PROGRAM[0])

    print(f"file sizes{'' if args.unstripped else ' (the copies run: stripped)'}")
    sizes = [(name, path, ran) for (name, path, _), (_, ran, _) in zip(built, programs)]
    decode = os.path.join(build, DECODE)
    if os.path.isfile(decode):
        folder = os.path.join(build, "bench-windows", "satwatcher-decode")
        sizes.insert(3, ("satwatcher-decode.exe", decode,
                         None if args.unstripped else stripped_copy(strip, decode, folder)))
    print(f"{'':22}{'built':>10}{'' if args.unstripped else 'stripped':>10}")
    for name, path, ran in sizes:
        line = f"{name:22}{os.path.getsize(path) / 2**10:6.0f} KiB"
        if ran is not None and ran != path:
            line += f"{os.path.getsize(ran) / 2**10:6.0f} KiB"
        print(line)
    package = os.path.join(build, "package")
    for folder in sorted(os.listdir(package)) if os.path.isdir(package) else []:
        shipped = os.path.join(package, folder, "satwatcher.exe")
        if os.path.isfile(shipped):
            print(f"satwatcher.exe in the zip: {os.path.getsize(shipped) / 2**10:.0f} KiB")
    print(f"load average: {load_before} before, {load_after} after")

    if args.json:
        with open(args.json, "w") as file:
            json.dump({"rounds": args.rounds, "load_average": [load_before, load_after],
                       "starts": figures}, file, indent=1)


if __name__ == "__main__":
    main()
