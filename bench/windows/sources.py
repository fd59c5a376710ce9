#!/usr/bin/env python3
"""satwatcher.exe reading a TCP source beside the serial line, under Wine.

    bench/windows/sources.py [--build-dir build-windows] [--seconds 20]
                             [--rounds 3] [--prefix DIR] [--cpu 14]

Needs the windows build. Plays the same receiver text, a corpus log over and
over, at 115200 baud's worth (11520 bytes a second, in pieces ten times a
second) two ways, round by round:

  serial   COM4, mapped to a pseudo-terminal the text is written to, read
           with --any-receiver --speed 115200
  tcp      a TCP server on loopback, read with --tcp 127.0.0.1:PORT

and takes, while polling is on, over --seconds after a few seconds' start:

  CPU a tick     the Wine process's threads' time on a CPU
                 (/proc/PID/task/*/schedstat) over the ticks in that time
  wake-ups a s   its threads' context switches, voluntary and not
                 (/proc/PID/task/*/status), a second

It prints the median of the rounds for each. The Wine session, the program
and the feeder run on the CPUs --cpu names (taskset), in a prefix of its own
beside the build's (wine-prefix-bench, as startup.py's).
"""

import argparse
import contextlib
import json
import os
import socket
import statistics
import subprocess
import sys
import threading
import time
import tty

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "wine"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ports import map_port, unmap_port  # noqa: E402  (found through the lines above)
from startup import DRIVER, PROGRAM, cpu_ns, unix_process  # noqa: E402

LOG = os.path.join(ROOT, "tests", "corpus", "gpsd-ublox-8.nmea")
BYTES_A_SECOND = 115200 // 10
PIECES_A_SECOND = 10


def context_switches(pid):
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        with contextlib.suppress(OSError):
            with open(f"/proc/{pid}/task/{task}/status") as file:
                for line in file:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        total += int(line.split()[1])
    return total


def receiver_text():
    with open(LOG, "rb") as log:
        lines = [line.rstrip(b"\r\n") + b"\r\n" for line in log if line.strip()]
    return b"".join(lines)


class Feeder(threading.Thread):
    """Writes the text at the line's rate until stopped."""

    def __init__(self, write):
        super().__init__(daemon=True)
        self.write = write
        self.stopped = threading.Event()
        self.text = receiver_text()

    def run(self):
        piece = BYTES_A_SECOND // PIECES_A_SECOND
        at = 0
        next_time = time.monotonic()
        while not self.stopped.is_set():
            chunk = (self.text * 2)[at:at + piece]
            at = (at + piece) % len(self.text)
            try:
                self.write(chunk)
            except OSError:
                return
            next_time += 1 / PIECES_A_SECOND
            self.stopped.wait(max(0, next_time - time.monotonic()))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", default=os.path.join(ROOT, "build-windows"))
    parser.add_argument("--seconds", type=int, default=20)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--prefix")
    parser.add_argument("--cpu", default="14")
    args = parser.parse_args()
    build = os.path.abspath(args.build_dir)
    program = os.path.join(build, PROGRAM[1])
    prefix = os.path.abspath(args.prefix or os.path.join(build, "wine-prefix-bench"))
    run = ["taskset", "-c", args.cpu, os.path.join(ROOT, "tools", "wine", "run"),
           "--prefix", prefix]
    os.sched_setaffinity(0, {int(cpu) for cpu in args.cpu.split(",")})
    subprocess.run(run + ["--start"], check=True, stdout=subprocess.DEVNULL)
    master, slave = os.openpty()
    tty.setraw(slave)
    map_port(prefix, "COM4", os.ttyname(slave))
    driver = subprocess.Popen(run + [os.path.join(build, DRIVER)], stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE, text=True, encoding="utf-8")

    def ask(*command):
        driver.stdin.write(" ".join(str(part) for part in command) + "\n")
        driver.stdin.flush()
        line = driver.stdout.readline()
        if not line:
            sys.exit(f"the driver ended at {command[0]}")
        answer = json.loads(line)
        if "failure" in answer:
            sys.exit(f"{command[0]}: {answer['failure']}")
        return answer

    def measure(options, feeder):
        ask("program", PROGRAM[0])
        process = subprocess.Popen(run + [program, *options])
        try:
            ask("window", 30000)
            ask("click", "Button1")
            feeder.start()
            time.sleep(3)
            pid = unix_process(prefix, program)
            if pid is None:
                sys.exit("no Wine process runs satwatcher.exe")
            cpu, switches = cpu_ns(pid), context_switches(pid)
            time.sleep(args.seconds)
            cpu, switches = cpu_ns(pid) - cpu, context_switches(pid) - switches
            return cpu / 1e6 / args.seconds, switches / args.seconds
        finally:
            feeder.stopped.set()
            with contextlib.suppress(SystemExit):
                ask("close")
            process.wait(30)

    figures = {"serial": [], "tcp": []}
    try:
        for _ in range(args.rounds):
            figures["serial"].append(measure(["--any-receiver", "--speed", "115200"],
                                             Feeder(lambda data: os.write(master, data))))
            listener = socket.create_server(("127.0.0.1", 0))
            port = listener.getsockname()[1]
            connection = {}

            def serve(data, listener=listener, connection=connection):
                if "socket" not in connection:
                    connection["socket"] = listener.accept()[0]
                connection["socket"].sendall(data)

            figures["tcp"].append(measure(["--tcp", f"127.0.0.1:{port}"], Feeder(serve)))
            with contextlib.suppress(KeyError, OSError):
                connection["socket"].close()
            listener.close()
    finally:
        with contextlib.suppress(OSError):
            driver.stdin.write("quit\n")
            driver.stdin.close()
        driver.wait(30)
        subprocess.run(run + ["--stop"], check=True)
        unmap_port(prefix, "COM4")
        os.close(master)
        os.close(slave)

    print(f"{args.rounds} rounds of {args.seconds} s, 115200 baud's worth, CPUs {args.cpu}")
    print(f"{'source':8} {'CPU a tick (ms)':>16} {'wake-ups a second':>18}")
    for name, rows in figures.items():
        cpu = statistics.median(row[0] for row in rows)
        wakeups = statistics.median(row[1] for row in rows)
        rounds = ", ".join(f"{row[0]:.1f} ms {row[1]:.0f}/s" for row in rows)
        print(f"{name:8} {cpu:16.2f} {wakeups:18.1f}   rounds: {rounds}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
