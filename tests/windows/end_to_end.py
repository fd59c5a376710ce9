#!/usr/bin/env python3
"""The real satwatcher.exe under Wine, end to end.

The program reads COM4, which the Wine prefix maps to a pseudo-terminal: the
receiver is either the Linux simulator (satwatcher-sim) or this suite itself
writing exact bytes. window_driver.exe, a Win32 program under the same Wine,
presses the buttons and reads the controls and message boxes as the system
would; screenshots of the virtual X server show what was drawn.

    end_to_end.py --program EXE --launcher EXE --decode EXE --driver EXE
                  --bare-window EXE --zip ZIP --sim SIM --work DIR --form UI
                  GROUP [GROUP...] [--all-logs] --run RUN...

RUN... is tools/wine/run with its --prefix (the build's
CMAKE_CROSSCOMPILING_EMULATOR), last. A GROUP is one of the TestCase
classes below; CTest runs each group as one test, in a Wine session of the
build (tools/wine/run --start).
"""

import argparse
import contextlib
import json
import os
import re
import select
import shlex
import shutil
import signal
import socket
import subprocess
import sys
import termios
import threading
import time
import tty
import unittest
import xml.etree.ElementTree as ElementTree
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tools", "wine"))
from ports import map_port, unmap_port  # noqa: E402  (found through the line above)

ARGS = None

# The labels that name the readings, in the form's Ming face.
CAPTIONS = ["Label1", "Label2", "Label4", "Label6", "Label8", "Label10"]

# The regional settings of a fresh prefix (en-US), put back after a case
# changes them.
US_REGIONAL = {"sShortDate": "M/d/yyyy", "sDate": "/", "sTimeFormat": "h:mm:ss tt", "sTime": ":"}
INTERNATIONAL = r"HKCU\Control Panel\International"

# The title of the reading for receivers of any kind; the line's speed, or
# the search for it, follows.
ANY_RECEIVER_TITLE = "Satwatcher — 任何接收器"
SEARCHING = " 偵測速度中…"

# The fields satwatcher-decode prints, and the control that shows each.
DECODED = {"FixText": "Label11", "Satellites": "Label9", "Latitude": "Edit2",
           "Hemisphere": "Label7", "Longitude": "Edit1", "LocalTime": "Label5"}

# Under Wine 8 (not on Windows) an edit control crashes in Wine's text
# shaping on text that starts with a character the font takes for a mark,
# such as the byte 0x98: the simulator's noise stays below 0x80 here.
ASCII_NOISE = "--ascii-noise"

# The recorded receiver logs, and the speeds they are played at.
CORPUS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "corpus")
LOG_SPEEDS = (4800, 9600, 38400)

GGA_FIX = b"$GPGGA,033000.00,2503.1,N,12134.5,E,1,08,1.0,50.0,M,15.0,M,,*51\r\n"
RMC = b"$GPRMC,033000.00,A,2503.1,N,12134.5,E,0.0,0.0,120524,,,A*5B\r\n"
GGA_NO_FIX = b"$GPGGA,,,,,,0,00,,,M,,M,,*66\r\n"
RMC_BAD_DATE = b"$GPRMC,033000.00,A,2503.1,N,12134.5,E,0.0,0.0,290223,,,A*5B\r\n"

# Received batches, each read by one tick: every control must then show what
# the decoder makes of the batch, written as the window writes it.
BATCHES = {
    "fix, north and east": GGA_FIX + RMC,
    "no fix": GGA_NO_FIX + RMC,
    "differential fix": b"$GPGGA,033000.00,2503.1,N,12134.5,E,2,11,1.0,50.0,M,15.0,M,,*52\r\n" + RMC,
    "south and west": b"\r\n$GPRMC,033000.00,A,3351.9,S,07040.2,W,0.0,0.0,120524,,,A*5B\r\n",
    "lower-case hemispheres": b"\r\n$GPRMC,033000.00,A,2503.1,n,12134.5,w,0.0,0.0,120524,,,A*5B\r\n",
    "RMC before GGA": RMC + GGA_FIX,
    "a third sentence": GGA_FIX + RMC + GGA_FIX,
    "the year turns in local time": GGA_FIX
    + b"$GPRMC,200000,A,2503.1,N,12134.5,E,0.0,0.0,311224,,,A*5B\r\n",
    "other talkers": b"$GNGGA,033000.00,2503.1,N,12134.5,E,1,08,1.0,50.0,M,15.0,M,,*4F\r\n"
    b"$GNRMC,033000.00,A,2503.1,N,12134.5,E,0.0,0.0,120524,,,A*45\r\n",
    "starts mid-sentence": b"0.0,M,15.0,M,,*51\r\n" + GGA_FIX + RMC,
    "lone carriage returns": b"$GPGGA,,,,,,1,08,\r$GPRMC,033000.00,A,2503.1,N,12134.5,E,0.0,0.0,120524,,,A*5B\r",
    "eight-bit bytes": b"$GPGGA,,,,,,1,\xff\xfe,\r\n",
    "a date that is no date": GGA_FIX + RMC_BAD_DATE,
}


def fail(message):
    raise AssertionError(message)


def wait_until(what, timeout, found):
    end = time.monotonic() + timeout
    while True:
        result = found()
        if result:
            return result
        if time.monotonic() > end:
            fail(f"timed out waiting for {what}")
        time.sleep(0.05)


class Session:
    """The build's Wine session: the prefix, its display, and how to run a
    Windows program or a Wine tool in it."""

    def __init__(self):
        self.run = ARGS.run
        self.prefix = self.run[self.run.index("--prefix") + 1]
        assignments = subprocess.run(self.run + ["--env"], check=True, capture_output=True,
                                     text=True).stdout
        self.env = dict(os.environ)
        for line in assignments.splitlines():
            name, _, value = line.partition("=")
            self.env[name] = " ".join(shlex.split(value))
        self.display = self.env.get("DISPLAY")

    def start(self, program, *args, env=None, **popen):
        full_env = dict(self.env)
        full_env.update(env or {})
        return subprocess.Popen(self.run + [program, *args], env=full_env, **popen)

    def reg(self, *args):
        subprocess.run(self.run + ["reg", *args], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, env=self.env)

    def set_regional(self, values):
        for name, value in values.items():
            self.reg("add", INTERNATIONAL, "/v", name, "/d", value, "/f")

    def map_port(self, name, device):
        map_port(self.prefix, name, device)

    def unmap_port(self, name):
        unmap_port(self.prefix, name)

    def screenshot(self, path):
        subprocess.run(["import", "-display", self.display, "-window", "root", path], check=True)
        return path


class Receiver:
    """A pseudo-terminal of our own, its far end the receiver's port: the
    bytes written here are what the program reads."""

    def __init__(self):
        self.master, self.slave = os.openpty()
        tty.setraw(self.slave)
        self.path = os.ttyname(self.slave)

    def send(self, data):
        os.write(self.master, data)

    def close(self):
        os.close(self.master)
        os.close(self.slave)


class Simulator:
    """satwatcher-sim on a new pseudo-terminal, with its options."""

    def __init__(self, *options):
        if not os.access(ARGS.sim, os.X_OK):
            fail(f"no simulator at {ARGS.sim}: build the Linux one first "
                 "(cmake --build --preset dev), or name it with -DSATWATCHER_SIM=PATH")
        self.process = subprocess.Popen([ARGS.sim, *map(str, options)], stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL)
        self.path = self.process.stdout.readline().decode().strip()
        if not self.path.startswith("/dev/"):
            fail(f"satwatcher-sim gave no device: {self.path!r}")

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            self.process.wait(10)
        self.process.stdout.close()


class Driver:
    """window_driver.exe: one command, one JSON answer."""

    def __init__(self, session):
        self.process = session.start(ARGS.driver, stdin=subprocess.PIPE, stdout=subprocess.PIPE)

    def __call__(self, *command):
        line = " ".join(str(part) for part in command) + "\n"
        self.process.stdin.write(line.encode())
        self.process.stdin.flush()
        answer = self.process.stdout.readline().decode("utf-8")
        if not answer:
            fail(f"the driver ended at {line.strip()!r}")
        result = json.loads(answer)
        if "failure" in result:
            fail(f"{command[0]}: {result['failure']}")
        return result

    def close(self):
        with contextlib.suppress(OSError):
            self.process.stdin.write(b"quit\n")
            self.process.stdin.close()
        self.process.wait(30)


class Program:
    """satwatcher.exe running under Wine, as the user started it."""

    def __init__(self, session, driver, program=None, env=None, args=()):
        self.driver = driver
        program = program or ARGS.program
        driver("program", os.path.basename(program))
        self.process = session.start(program, *args, env=env)
        driver("window", 30000)

    def exit_code(self, timeout=30):
        return self.process.wait(timeout)

    def end(self):
        if self.process.poll() is None:
            with contextlib.suppress(AssertionError):
                while self.driver("boxes")["count"]:
                    self.driver("dismiss", 5000)
                self.driver("close")
            try:
                self.process.wait(15)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def expect(driver, batch, code_page=1252):
    return driver("expect", code_page, batch.hex())


def title(driver):
    return driver("form")["made"]["window"]["caption"]


def any_receiver_readings(session, data, speed):
    """The readings the window shows once its reading for any receiver has
    read `data` off a line at `speed`, by control: the last line
    satwatcher-decode prints for it, Remainder aside (it depends on where
    each read ends)."""
    decode = session.start(ARGS.decode, "--any-receiver", "--speed", str(speed),
                           stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    printed = decode.communicate(data, timeout=60)[0]
    if decode.returncode != 0:
        fail(f"satwatcher-decode ended with exit code {decode.returncode}")
    last = json.loads(printed.splitlines()[-1]) if printed else {}
    return {control: last[field] for field, control in DECODED.items() if field in last}


def played_log(path, tail=None):
    """The bytes the simulator sends of a recorded log: its lines, each ended
    by CR LF; with `tail`, only the last lines that fit in that many bytes.
    Without the bytes at or above 0x80 one log holds, for the memo under
    Wine (ASCII_NOISE)."""
    with open(path, "rb") as log:
        lines = log.read().split(b"\n")
    if not lines[-1]:
        lines.pop()
    lines = [bytes(b for b in line.removesuffix(b"\r") if b < 0x80) + b"\r\n" for line in lines]
    if tail is not None:
        while sum(map(len, lines)) > tail:
            lines.pop(0)
    return b"".join(lines)


class Screenshot:
    """A screenshot of the display once the window is drawn, read a region
    at a time."""

    def __init__(self, session, driver, name):
        if driver is not None:
            driver("redraw")
        self.path = os.path.join(ARGS.work, name + ".png")
        # Wine hands what a window drew to the X server a little later: the
        # picture is taken once two in a row are the same.
        previous = None
        end = time.monotonic() + 10
        while True:
            session.screenshot(self.path)
            with open(self.path, "rb") as shot:
                picture = shot.read()
            if picture == previous or time.monotonic() > end:
                break
            previous = picture
            time.sleep(0.2)

    def pixels(self, rect):
        """The region's rows of (r, g, b)."""
        width, height = rect["right"] - rect["left"], rect["bottom"] - rect["top"]
        data = subprocess.run(
            ["convert", self.path, "-crop", f"{width}x{height}+{rect['left']}+{rect['top']}",
             "+repage", "-depth", "8", "rgb:-"], check=True, capture_output=True).stdout
        if len(data) != width * height * 3:
            fail(f"{rect} is not inside the screenshot {self.path}")
        return [[tuple(data[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)]
                for y in range(height)]


def ink(rows):
    """Pixels darker than the background, as a set of (x, y)."""
    return {(x, y) for y, row in enumerate(rows) for x, (r, g, b) in enumerate(row)
            if 0.299 * r + 0.587 * g + 0.114 * b < 140}


def row_shapes(rows):
    """How many different shapes the rows of ink take. An empty box drawn for
    a character the face lacks is a frame: a top and a bottom row, and the
    same two sides in every row between, so a caption of boxes has a handful
    of shapes; real Chinese characters, stroke over stroke, have dozens."""
    marks = ink(rows)
    shapes = {frozenset(x for x, y in marks if y == row) for row in range(len(rows))}
    shapes.discard(frozenset())
    return len(shapes)


def colour_counts(rows):
    green = red = 0
    for row in rows:
        for r, g, b in row:
            if g > r + 50 and g > b + 50:
                green += 1
            if r > g + 100 and r > b + 100:
                red += 1
    return green, red


class WineCase(unittest.TestCase):
    """A case with the session, a driver, and COM4 played by a receiver."""

    @classmethod
    def setUpClass(cls):
        cls.session = Session()
        cls.driver = Driver(cls.session)

    @classmethod
    def tearDownClass(cls):
        cls.driver.close()

    def setUp(self):
        self.programs = []
        self.receiver = Receiver()
        self.session.map_port("COM4", self.receiver.path)

    def tearDown(self):
        for program in self.programs:
            program.end()
        self.session.unmap_port("COM4")
        self.receiver.close()

    def try_driver(self, *command):
        """The driver's answer, or None where it fails."""
        try:
            return self.driver(*command)
        except AssertionError:
            return None

    def start(self, **kwargs):
        program = Program(self.session, self.driver, **kwargs)
        self.programs.append(program)
        return program

    def receive(self, batch):
        """The batch sent while polling is off, then "接收" pressed: the
        window's texts after the tick that read it."""
        self.receiver.send(batch)
        self.driver("click", "Button1")
        return self.driver("tick", 5000)

    def stop_after_idle_tick(self):
        """Polling off, once a tick has read nothing: the memo is empty.
        "接收" first, for a program that is not polling yet; a running
        interval goes on as it was."""
        self.driver("click", "Button1")
        self.driver("idle", 5000)
        self.driver("click", "Button2")
        # The click is handled before the next tick: nothing more is read.
        time.sleep(0.2)
        self.assertEqual(self.driver("texts")["Memo1"], "")


class ProgramFile(unittest.TestCase):
    """satwatcher.exe and satwatcher-decode.exe as files: they run on a
    Windows that has nothing but its own DLLs."""

    # Windows' own DLLs the programs may import; MinGW's runtime DLLs
    # (libstdc++-6.dll, libgcc_s_seh-1.dll, libwinpthread-1.dll) are not.
    SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "comctl32.dll", "msvcrt.dll",
                   "advapi32.dll", "ole32.dll", "oleaut32.dll", "oleacc.dll", "shell32.dll",
                   "shcore.dll", "uxtheme.dll", "imm32.dll", "version.dll", "ntdll.dll",
                   "ws2_32.dll"}

    def objdump(self, program):
        return subprocess.run(["x86_64-w64-mingw32-objdump", "-p", program], check=True,
                              capture_output=True, text=True).stdout

    def test_imports_only_dlls_windows_ships(self):
        for program in (ARGS.program, ARGS.launcher, ARGS.decode):
            with self.subTest(program=os.path.basename(program)):
                dlls = {name.lower() for name in
                        re.findall(r"DLL Name: (\S+)", self.objdump(program))}
                self.assertIn("kernel32.dll", dlls)
                self.assertLessEqual(dlls, self.SYSTEM_DLLS, f"imports {sorted(dlls)}")

    def test_window_program_has_no_console(self):
        # Subsystem 2: Windows GUI; 3 would open a console beside the window.
        subsystems = {os.path.basename(p): re.search(r"Subsystem\s+0*(\d+)", self.objdump(p))[1]
                      for p in (ARGS.program, ARGS.launcher, ARGS.decode)}
        self.assertEqual(subsystems, {"satwatcher.exe": "2", "satwatcher-any-receiver.exe": "2",
                                      "satwatcher-decode.exe": "3"})


class Decode(unittest.TestCase):
    """satwatcher-decode.exe under Wine: it decodes the very bytes it is given
    and writes its lines as the Linux tool does, whatever the C runtime's text
    mode would make of them."""

    ANY_RECEIVER_AT_600 = ("--any-receiver", "--speed", "600")

    # Input, options, and the Remainder of each line printed.
    CASES = {
        "CR LF line ends": (GGA_FIX + RMC, (), ["120524,,,A*5B\r\n"]),
        "a Ctrl-Z byte does not end the text":
            (GGA_FIX + RMC + b"\x1a" + GGA_FIX, (), ["120524,,,A*5B\r\n\x1a" + GGA_FIX.decode()]),
        "-0, texts of CR LF lines": (GGA_FIX + RMC + b"\0" + GGA_NO_FIX + b"\x1a\r\n", ("-0",),
                                     ["120524,,,A*5B\r\n", "\x1a\r\n"]),
        # 60 bytes a read: each sentence ends in the read after the one it began in.
        "--any-receiver, reads at 600 baud": (GGA_FIX + RMC, ANY_RECEIVER_AT_600,
                                              [GGA_FIX[:60].decode(), RMC[:55].decode(), ""]),
        "--any-receiver, a Ctrl-Z byte is one more byte":
            (GGA_FIX + b"\x1a\r\n" + RMC, ("--any-receiver", "--speed", "115200"), ["\x1a\r\n"]),
    }

    @classmethod
    def setUpClass(cls):
        cls.session = Session()

    def decode(self, data, *options):
        decode = self.session.start(ARGS.decode, *options, stdin=subprocess.PIPE,
                                    stdout=subprocess.PIPE)
        printed = decode.communicate(data, timeout=30)[0]
        self.assertEqual(decode.returncode, 0)
        return printed

    def test_remainder_keeps_the_bytes_given(self):
        for name, (data, options, remainders) in self.CASES.items():
            with self.subTest(case=name):
                printed = self.decode(data, *options)
                lines = printed.split(b"\n")
                self.assertEqual(lines.pop(), b"")
                self.assertEqual([json.loads(line)["Remainder"] for line in lines], remainders)
                # Each line ends in LF alone; a CR in the text is written \u000d.
                self.assertNotIn(b"\r", printed)

    def test_any_receiver_reads_a_capture_file(self):
        # Named on the command line, the capture is read in binary as standard
        # input is; one that cannot be read is named in one line.
        os.makedirs(ARGS.work, exist_ok=True)
        capture = GGA_FIX + b"\x1a\r\n" + RMC
        with open(os.path.join(ARGS.work, "capture.nmea"), "wb") as out:
            out.write(capture)
        for name, status in (("capture.nmea", 0), ("missing.nmea", 1)):
            with self.subTest(file=name):
                decode = self.session.start(ARGS.decode, *self.ANY_RECEIVER_AT_600, name,
                                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                            stderr=subprocess.PIPE, cwd=ARGS.work)
                printed, said = decode.communicate(timeout=30)
                self.assertEqual(decode.returncode, status)
                if status == 0:
                    self.assertEqual(printed, self.decode(capture, *self.ANY_RECEIVER_AT_600))
                else:
                    self.assertEqual(printed, b"")
                    self.assertRegex(
                        said, rb"^satwatcher-decode: cannot read 'missing\.nmea': [^\n]+\n$")

    def test_prints_the_line_the_linux_tool_prints(self):
        # The example of satwatcher-decode(1), byte for byte: UTF-8 JSON, one
        # line, ended by LF.
        self.assertEqual(
            self.decode(GGA_FIX + RMC).decode("utf-8"),
            '{"FixText":"已定位","FixColor":"green","Satellites":"08",'
            '"Latitude":"2503.1","Longitude":"12134.5","Hemisphere":"北半球 東半球",'
            '"LocalTime":"2024/05/12 11:30:00","Remainder":"120524,,,A*5B\\u000d\\u000a"}\n')


def read_form(path):
    """The form Unit2.ui as the Win32 window must be built from it, read here
    on its own, apart from the build's reader: the window, and each control
    with its ID (100 up, in the form's order), class, place, caption, font,
    alignment, tab order, buddy, scroll bars, word wrap and what a screen
    reader calls it."""
    root = ElementTree.parse(path).getroot()
    form = root.find("widget")

    def prop(widget, name):
        return widget.find(f"property[@name='{name}']")

    def text(widget, name):
        found = prop(widget, name)
        return None if found is None else found.findtext("string", "")

    def font(widget):
        found = prop(widget, "font")
        if found is None:
            return None
        return {"family": found.findtext("font/family"),
                "points": int(found.findtext("font/pointsize"))}

    def place(widget):
        rect = prop(widget, "geometry").find("rect")
        return {key: int(rect.findtext(tag)) for key, tag in
                (("left", "x"), ("top", "y"), ("width", "width"), ("height", "height"))}

    window = dict(place(form), **{"class": root.findtext("class"), "name": form.get("name"),
                                  "caption": text(form, "windowTitle"), "font": font(form)})
    stops = [stop.text for stop in root.iter("tabstop")]
    kinds = {"QLabel": "Label", "QLineEdit": "Edit", "QPushButton": "Button",
             "QPlainTextEdit": "Memo"}
    controls = []
    for index, widget in enumerate(form.findall("widget")):
        name = widget.get("name")
        alignment = (prop(widget, "alignment").findtext("set")
                     if prop(widget, "alignment") is not None else "")
        buddy = prop(widget, "buddy")
        auto_size = prop(widget, "autoSize")
        always_on = "Qt::ScrollBarAlwaysOn"
        controls.append(dict(place(widget), **{
            "name": name, "id": 100 + index, "class": kinds[widget.get("class")],
            "caption": text(widget, "plainText" if widget.get("class") == "QPlainTextEdit"
                            else "text"),
            "font": font(widget),
            "alignment": ("center" if "AlignHCenter" in alignment else
                          "right" if "AlignRight" in alignment or "AlignTrailing" in alignment
                          else "left"),
            "auto_size": auto_size is not None and auto_size.findtext("bool") == "true",
            "tab_order": stops.index(name) if name in stops else -1,
            "buddy": None if buddy is None else buddy.findtext("cstring"),
            "horizontal_scroll_bar":
                prop(widget, "horizontalScrollBarPolicy") is not None and
                prop(widget, "horizontalScrollBarPolicy").findtext("enum") == always_on,
            "vertical_scroll_bar":
                prop(widget, "verticalScrollBarPolicy") is not None and
                prop(widget, "verticalScrollBarPolicy").findtext("enum") == always_on,
            "word_wrap": prop(widget, "lineWrapMode") is not None and
                         prop(widget, "lineWrapMode").findtext("enum").endswith("WidgetWidth"),
            "accessible_name": text(widget, "accessibleName"),
            "accessible_description": text(widget, "accessibleDescription"),
        }))
    return {"window": window, "controls": controls}


class Form(WineCase):
    """The window as the form Unit2.ui gives it, at 96 dots per inch."""

    def test_the_table_the_program_is_built_from_is_the_form(self):
        table, form = self.driver("table"), read_form(ARGS.form)
        self.assertEqual(table["window"], form["window"])
        self.assertEqual([c["name"] for c in table["controls"]],
                         [c["name"] for c in form["controls"]])
        for built, given in zip(table["controls"], form["controls"]):
            with self.subTest(control=given["name"]):
                self.assertEqual(built, given)

    # The Win32 class each kind of control is made of.
    CLASSES = {"Label": "static", "Edit": "edit", "Button": "button", "Memo": "edit"}

    def test_made_as_the_form_gives(self):
        self.start()
        form = self.driver("form")
        made, given = form["made"], form["form"]
        place = ("left", "top", "width", "height")
        self.assertEqual({key: made["window"][key] for key in place + ("caption",)},
                         given["window"])
        self.assertFalse(made["window"]["zoomed"] or made["window"]["iconic"])
        self.assertEqual(made["controls"].keys(), given["controls"].keys())
        for name, control in given["controls"].items():
            with self.subTest(control=name):
                shown = made["controls"][name]
                self.assertEqual(shown["class"].lower(), self.CLASSES[control["class"]])
                # A label that fits itself to its text keeps only its place.
                compared = place[:2] if control["auto_size"] else place
                self.assertEqual({key: shown[key] for key in compared},
                                 {key: control[key] for key in compared})
                # Before the first tick every control shows its caption.
                self.assertEqual(shown["text"], control["caption"])
                self.assertTrue(shown["visible"])
                self.assertEqual(shown["tab_stop"], control["tab_order"] >= 0)
        stops = sorted((c["tab_order"], name) for name, c in given["controls"].items()
                       if c["tab_order"] >= 0)
        self.assertEqual(made["tab_order"], [name for _, name in stops])
        memo, memo_given = made["controls"]["Memo1"], given["controls"]["Memo1"]
        self.assertEqual((memo["horizontal_scroll_bar"], memo["vertical_scroll_bar"]),
                         (memo_given["horizontal_scroll_bar"], memo_given["vertical_scroll_bar"]))
        self.assertTrue(memo_given["horizontal_scroll_bar"] and memo_given["vertical_scroll_bar"])
        # Word wrap: lines break at the memo's edge rather than scroll.
        self.assertTrue(memo["multiline"])
        self.assertEqual(memo["auto_horizontal_scroll"], not memo_given["word_wrap"])

    def test_shown_as_started(self):
        for show, state in ((3, "zoomed"), (7, "iconic"), (1, None)):  # SW_SHOW...
            with self.subTest(state=state):
                started = self.driver("launch", "TForm2", 30000, show, ARGS.program)
                try:
                    window = self.driver("form")["made"]["window"]
                    self.assertEqual(window["zoomed"], state == "zoomed")
                    self.assertEqual(window["iconic"], state == "iconic")
                finally:
                    self.assertEqual(self.driver("end", started["id"], 15000)["exit_code"], 0)


class Readings(WineCase):
    """Each reading as the decoder makes it, for a table of batches, one
    program run reading them one tick each."""

    def test_every_reading_matches_the_decoder(self):
        self.start()
        for name, batch in BATCHES.items():
            with self.subTest(batch=name):
                while self.driver("boxes")["count"]:
                    self.driver("dismiss", 5000)
                self.stop_after_idle_tick()
                shown = self.driver("texts")
                wanted = expect(self.driver, batch)
                after = self.receive(batch)
                # "接收" empties the longitude and latitude; an absent field
                # leaves its control as it was.
                shown.update(Edit1="", Edit2="")
                shown.update(wanted["texts"])
                shown["Memo1"] = wanted["memo"]
                self.assertEqual(after, shown)
                if wanted["error"] is not None:
                    self.assertEqual(self.driver("box", 5000)["text"], wanted["error"])

    def test_received_bytes_in_the_ansi_code_page(self):
        # Traditional Chinese Windows: code page 950, Big5. "定位" in Big5
        # after the GGA, shown in the memo as the system decodes it.
        batch = GGA_FIX + b"\xa9\x77\xa6\xec\r\n"
        # Wine takes the code page from the C library's locale variables;
        # LANG alone names no locale here (none is installed), LC_ALL does.
        self.start(env={"LC_ALL": "zh_TW.UTF-8"})
        self.stop_after_idle_tick()
        wanted = expect(self.driver, batch, code_page=950)
        self.assertIn("定位", wanted["memo"])
        after = self.receive(batch)
        self.assertEqual(after["Memo1"], wanted["memo"])
        for control, text in wanted["texts"].items():
            self.assertEqual(after[control], text, control)
        # A date of Big5 bytes that does not read: the box shows them as the
        # controls do, "'20文/中/字 ...'", not as stray bytes.
        bad = GGA_FIX + b"$GPRMC,033000.00,A,2503.1,N,12134.5,E,0.0,0.0,\xa6\x72\xa4\xa4\xa4\xe5,,,A*5B\r\n"
        wanted = expect(self.driver, bad, code_page=950)
        self.assertIn("中", wanted["error"])
        self.driver("click", "Button2")
        self.receive(bad)
        self.assertEqual(self.driver("box", 5000)["text"], wanted["error"])


class Window(WineCase):
    """What the window draws and how it answers its buttons and boxes."""

    def test_chinese_drawn_in_a_real_face(self):
        self.start()
        shot = Screenshot(self.session, self.driver, "captions")
        for control in CAPTIONS + ["Button1", "Button2", "Button3"]:
            with self.subTest(control=control):
                shapes = row_shapes(shot.pixels(self.driver("rect", control)))
                self.assertGreaterEqual(shapes, 8, f"{control}: empty boxes? see {shot.path}")

    def test_empty_boxes_are_told_from_characters(self):
        # What the check above tells apart: the same kind of caption in a face
        # that lacks the characters (empty boxes) and in one that has them.
        shapes = {}
        for face in ("DejaVu Sans", "Noto Sans CJK TC"):
            bare = self.session.start(ARGS.bare_window, face)
            try:
                rect = wait_until("the bare window", 30, lambda: self.try_driver("rect-of", "BareWindow", 100))
                shot = Screenshot(self.session, None, "bare-" + face.replace(" ", "-"))
                shapes[face] = row_shapes(shot.pixels(rect))
            finally:
                bare.kill()
                bare.wait()
        self.assertLess(shapes["DejaVu Sans"], 8, shapes)
        self.assertGreaterEqual(shapes["Noto Sans CJK TC"], 8, shapes)

    def test_fix_colour_drawn(self):
        self.start()
        self.stop_after_idle_tick()
        for batch, colour in ((GGA_FIX + RMC, "green"), (GGA_NO_FIX + RMC, "red")):
            with self.subTest(colour=colour):
                self.receive(batch)
                self.driver("click", "Button2")
                shot = Screenshot(self.session, self.driver, "fix-" + colour)
                green, red = colour_counts(shot.pixels(self.driver("rect", "Label11")))
                if colour == "green":
                    self.assertGreater(green, 20, shot.path)
                    self.assertEqual(red, 0, shot.path)
                else:
                    self.assertGreater(red, 20, shot.path)
                    self.assertEqual(green, 0, shot.path)
                self.stop_after_idle_tick()

    def test_bad_date_box_and_ticks_under_it(self):
        self.start()
        self.stop_after_idle_tick()
        self.receive(GGA_FIX + RMC_BAD_DATE)
        box = self.driver("box", 5000)
        self.assertEqual(box["text"], "'2023/02/29 03:30:00' is not a valid date and time.")
        self.assertEqual(box["title"], "satwatcher")
        # Ticks go on under the open box: one that reads nothing empties the
        # memo, and a good batch is shown...
        self.driver("idle", 5000)
        self.receiver.send(GGA_NO_FIX + RMC)
        after = self.driver("tick", 5000)
        self.assertEqual(after["Label11"], expect(self.driver, GGA_NO_FIX + RMC)["texts"]["Label11"])
        # ...and a failing one shows no second box while the first is open.
        self.driver("idle", 5000)
        self.receiver.send(GGA_FIX + RMC_BAD_DATE)
        self.driver("tick", 5000)
        self.driver("idle", 5000)
        self.assertEqual(self.driver("boxes")["count"], 1)
        # Dismissed, the next failure opens a box again.
        self.driver("dismiss", 5000)
        self.receiver.send(GGA_FIX + RMC_BAD_DATE)
        self.assertEqual(self.driver("box", 5000)["count"], 1)

    def test_a_long_remainder_stays_under_the_memo(self):
        # A label is drawn under every control that has a window: the
        # remainder grows down over the memo's place, and the memo reads and
        # draws the same as with no label there at all.
        self.start()
        self.stop_after_idle_tick()
        lines = b"".join(b"$GPGSV,3,%d,11,03,03,111,00,04,15,270,00,06,01,010,00*74\r\n" % i
                         for i in range(14))
        batch = GGA_FIX + RMC + lines
        after = self.receive(batch)
        self.driver("click", "Button2")
        wanted = expect(self.driver, batch)
        self.assertEqual(after["Memo1"], wanted["memo"])
        self.assertEqual(after["Label3"], wanted["texts"]["Label3"])
        memo = self.driver("frame", "Memo1")
        self.assertGreater(self.driver("frame", "Label3")["bottom"], memo["top"] + 40,
                           "the remainder does not reach into the memo's place")
        under = Screenshot(self.session, self.driver, "remainder-under-memo").pixels(memo)
        self.driver("hide", "Label3")
        alone = Screenshot(self.session, self.driver, "memo-alone").pixels(memo)
        differing = sum(a != b for row_a, row_b in zip(under, alone) for a, b in zip(row_a, row_b))
        self.assertEqual(differing, 0, "pixels of the memo drawn otherwise with the label there")
        self.assertEqual(self.driver("texts")["Memo1"], wanted["memo"])

    def test_without_com4_the_box_comes_first_then_the_window_with_polling_off(self):
        # COM4 is not there: the set-up's failure is shown before the window,
        # which then shows its placeholders, and no tick runs.
        self.session.unmap_port("COM4")
        self.driver("program", "satwatcher.exe")
        process = self.session.start(ARGS.program)
        try:
            box = self.driver("box", 30000)
            self.assertEqual(box["title"], "satwatcher")
            self.assertTrue(box["text"].startswith("Cannot open port 4: COM4 "), box["text"])
            self.assertIsNone(self.try_driver("texts"), "the window showed under the box")
            self.driver("dismiss", 5000)
            self.driver("window", 30000)
            placeholders = {c["name"]: c["caption"] for c in self.driver("table")["controls"]}
            self.assertEqual(self.driver("texts"), placeholders)
            time.sleep(2.5)  # two ticks' time, were polling on
            self.assertEqual(self.driver("texts"), placeholders)
            self.assertEqual(self.driver("boxes")["count"], 0)
            self.driver("close")
            self.assertEqual(process.wait(30), 0)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()

    def test_box_title_from_the_program_file_name(self):
        renamed = os.path.join(ARGS.work, "GPS.Viewer.EXE")
        shutil.copyfile(ARGS.program, renamed)
        self.start(program=renamed)
        self.receiver.send(GGA_FIX + RMC_BAD_DATE)
        self.driver("click", "Button1")
        self.assertEqual(self.driver("box", 5000)["title"], "Gps")

    def test_stop_buffers_and_receive_reads_it(self):
        self.start()
        self.stop_after_idle_tick()
        before = self.driver("texts")
        # Stopped: the port stays open and keeps what arrives, unread.
        self.receiver.send(GGA_FIX)
        time.sleep(1.5)
        self.assertEqual(self.driver("texts"), before)
        self.receiver.send(RMC)
        self.driver("click", "Button1")
        after = self.driver("tick", 5000)
        self.assertEqual(after["Memo1"], expect(self.driver, GGA_FIX + RMC)["memo"])
        self.assertEqual(after["Label5"], expect(self.driver, GGA_FIX + RMC)["texts"]["Label5"])

    def test_leave_ends_with_exit_code_0(self):
        program = self.start()
        self.driver("click", "Button3")
        self.assertEqual(program.exit_code(), 0)

    def test_close_ends_with_exit_code_0(self):
        program = self.start()
        self.driver("close")
        self.assertEqual(program.exit_code(), 0)


class Keyboard(WineCase):
    """The keyboard as on the form platform, with real key presses: Tab and
    Shift+Tab move the focus in tab order, the arrow keys to the next or
    previous control, and Enter or Space clicks the focused button however
    it got the focus."""

    def focus(self):
        return self.driver("focus")["focus"]

    def test_tab_and_shift_tab_follow_the_tab_order(self):
        self.start()
        self.driver("press", "Edit1")
        self.assertEqual(self.focus(), "Edit1")
        order = ["Edit2", "Button1", "Button2", "Button3", "Memo1", "Edit1"]
        for name in order:
            self.driver("key", "TAB")
            self.assertEqual(self.focus(), name)
        for name in reversed(order[:-1]):
            self.driver("key", "SHIFT+TAB")
            self.assertEqual(self.focus(), name)

    def test_arrows_move_to_the_next_or_previous_control(self):
        self.start()
        self.driver("press", "Button2")
        for key, name in (("RIGHT", "Button3"), ("RIGHT", "Memo1"), ("SHIFT+TAB", "Button3"),
                          ("LEFT", "Button2"), ("UP", "Button1"), ("DOWN", "Button2"),
                          ("LEFT", "Button1"), ("LEFT", "Edit2")):
            self.driver("key", key)
            self.assertEqual(self.focus(), name, f"after {key}")

    def test_enter_and_space_click_the_focused_button(self):
        self.start()
        self.driver("press", "Button1")  # by the mouse: 接收 empties the edits
        for key in ("RETURN", "SPACE"):
            with self.subTest(key=key):
                self.driver("settext", "Edit1", "12134.5")
                self.driver("key", key)
                self.assertEqual(self.driver("texts")["Edit1"], "")
        # Back from a box, the focus is where it was, and Enter clicks it.
        self.receiver.send(GGA_FIX + RMC_BAD_DATE)
        self.driver("box", 5000)
        self.driver("dismiss", 5000)
        self.assertEqual(self.focus(), "Button1")
        self.driver("settext", "Edit1", "12134.5")
        self.driver("key", "RETURN")
        self.assertEqual(self.driver("texts")["Edit1"], "")
        # Escape is no button's key: the window stays as it is.
        self.driver("key", "ESCAPE")
        self.assertEqual(self.focus(), "Button1")

    def test_enter_on_leave_reached_by_tab_ends_the_program(self):
        program = self.start()
        self.driver("press", "Edit1")
        self.driver("key", "TAB", "TAB", "TAB", "TAB")
        self.assertEqual(self.focus(), "Button3")
        self.driver("key", "RETURN")
        self.assertEqual(program.exit_code(), 0)


class Port(WineCase):
    """The receiver going away and coming back, and a port named otherwise."""

    def test_simulator_ends_then_a_new_one_is_mapped(self):
        simulator = Simulator()
        self.session.map_port("COM4", simulator.path)
        try:
            self.start()
            self.driver("click", "Button1")
            # Receiving: a tick has read a whole GGA sentence.
            wait_until("a fix state", 10,
                       lambda: self.driver("texts")["Label11"] != "Label11")
            simulator.stop()
            box = self.driver("box", 5000)
            self.assertRegex(box["text"], r"^Lost the receiver on port 4 \(COM4\): .+\. "
                                          r"It is opened again by itself when it comes back\.$")
            # Away: later ticks fail silently under the open box.
            time.sleep(2)
            self.assertEqual(self.driver("boxes")["count"], 1)
            last = self.driver("texts")
            simulator = Simulator()
            self.session.map_port("COM4", simulator.path)
            # Back: the port is opened again by itself, behind the open box,
            # and what the new receiver sends is shown (its clock has moved
            # on).
            wait_until("the new receiver's text", 10,
                       lambda: self.driver("texts")["Memo1"] not in ("", last["Memo1"]))
            # Dismissed, no word of the port follows. A tick that falls
            # inside a sentence on a loaded machine may show a date that
            # does not read; that box is not the port's.
            self.driver("dismiss", 5000)
            time.sleep(2)
            if self.driver("boxes")["count"]:
                self.assertNotRegex(self.driver("box", 1000)["text"], r"receiver on port 4")
        finally:
            simulator.stop()

    def test_another_port_by_name(self):
        self.session.unmap_port("COM4")
        self.session.map_port("COM7", self.receiver.path)
        try:
            self.start(env={"SATWATCHER_COM4": "COM7"})
            self.stop_after_idle_tick()
            after = self.receive(GGA_FIX + RMC)
            self.assertEqual(after["Memo1"], expect(self.driver, GGA_FIX + RMC)["memo"])
        finally:
            self.session.unmap_port("COM7")


class AnyReceiver(WineCase):
    """The reading for receivers of any kind (--any-receiver), the simulator
    playing a receiver of today at one speed, noise at the others: the
    speed found, or given, named in the title, and the readings as the
    decoder reads the same text."""

    # Seconds the simulator holds its first byte back: the window is up
    # before the line brings anything.
    HOLD = 3

    # The simulator's speed, the program's options, the port they name, and
    # the title before the first byte.
    CASES = {
        "found at 9600": (9600, ["--any-receiver"], "COM4", SEARCHING),
        "found at 38400": (38400, ["--any-receiver"], "COM4", SEARCHING),
        "given 4800": (4800, ["--any-receiver", "--speed", "4800"], "COM4", " 4800"),
        "found on COM12": (4800, ["--any-receiver", "--port", "COM12"], "COM12", SEARCHING),
    }

    def test_reads_at_the_line_speed(self):
        for name, (speed, options, port, first_title) in self.CASES.items():
            with self.subTest(case=name):
                # COM4 stays this suite's own receiver where another port is
                # named: the program must leave it as it is.
                self.session.map_port("COM4", self.receiver.path)
                com4 = termios.tcgetattr(self.receiver.slave)
                simulator = Simulator("--speed", speed, ASCII_NOISE, "--after", self.HOLD)
                self.session.map_port(port, simulator.path)
                program = self.start(args=options)
                try:
                    self.assertEqual(title(self.driver), ANY_RECEIVER_TITLE + first_title)
                    self.driver("click", "Button1")
                    wait_until("the speed in the title", 30,
                               lambda: title(self.driver) == f"{ANY_RECEIVER_TITLE} {speed}")
                    shown, wanted = self.stop_after_whole_sentences()
                    self.assertEqual({control: shown[control] for control in wanted}, wanted)
                    self.assertEqual(termios.tcgetattr(self.receiver.slave), com4)
                finally:
                    program.end()
                    simulator.stop()
                    self.session.unmap_port(port)

    def stop_after_whole_sentences(self):
        """Polling stopped after a tick whose read holds whole GGA and RMC
        sentences: the window's texts, and the readings the decoder makes of
        that read alone (the memo's text), which the window must show."""
        for _ in range(10):
            self.driver("click", "Button2")
            time.sleep(0.2)  # handled before the next tick
            shown = self.driver("texts")
            # One read at 115200 baud holds the whole memo.
            wanted = any_receiver_readings(self.session, shown["Memo1"].encode("cp1252"), 115200)
            if len(wanted) == len(DECODED):
                return shown, wanted
            # 接收 shows at once what the line brought since the stop: a
            # read of part of a second. The tick after it reads a whole one.
            self.driver("click", "Button1")
            at_once = wait_until("the read of 接收", 5, lambda: self.driver("texts")["Memo1"]
                                 if self.driver("texts")["Memo1"] != shown["Memo1"] else None)
            wait_until("a tick", 5, lambda: self.driver("texts")["Memo1"] != at_once)
        return fail("no read held a whole GGA and a whole RMC sentence")


class Options(WineCase):
    """The command line, read before anything is opened: --help shows the
    usage in a box and a wrong option a box naming it; the window never
    shows, and COM4 is left as it was."""

    # A wrong command line, and what the box names of it.
    WRONG = {("--speed", "1234"): "--speed 1234", ("--bogus",): "--bogus",
             ("--any-receiver", "--port"): "--port",
             ("--tcp", "127.0.0.1:5017", "--udp", "10110"): "--udp",
             ("--tcp", "127.0.0.1:5017", "--speed", "9600"): "--speed",
             ("--tcp", "127.0.0.1:65536"): "65536",
             ("--gpsd", "[::1:2947"): "[::1:2947"}

    def run_to_box(self, *options):
        """The program started with `options`, to its box: the box, whether a
        window showed beside it, and the exit code once it is dismissed."""
        self.driver("program", "satwatcher.exe")
        process = self.session.start(ARGS.program, *options)
        try:
            box = self.driver("box", 30000)
            window = self.try_driver("texts")
            self.driver("dismiss", 5000)
            return box, window, process.wait(30)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()

    def test_help_shows_the_usage(self):
        com4 = termios.tcgetattr(self.receiver.slave)
        box, window, exit_code = self.run_to_box("--help")
        self.assertEqual(box["title"], "satwatcher")
        self.assertTrue(box["text"].startswith(
            "Usage: satwatcher [--any-receiver] [--speed auto|N] [--port NAME]\n"), box["text"])
        for option in ("--any-receiver", "--speed", "--port", "--gpsd", "--tcp", "--udp",
                       "--replay", "--record", "--help"):
            self.assertIn("\n  " + option, box["text"])
        self.assertIsNone(window, "a window showed beside the usage")
        self.assertEqual(exit_code, 0)
        self.assertEqual(termios.tcgetattr(self.receiver.slave), com4)

    def test_a_wrong_option_is_named(self):
        com4 = termios.tcgetattr(self.receiver.slave)
        for options, named in self.WRONG.items():
            with self.subTest(options=" ".join(options)):
                box, window, exit_code = self.run_to_box(*options)
                self.assertEqual(box["title"], "satwatcher")
                self.assertIn(named, box["text"])
                self.assertNotIn("\n", box["text"])
                self.assertIsNone(window, "a window showed beside the box")
                self.assertEqual(exit_code, 2)
                self.assertEqual(termios.tcgetattr(self.receiver.slave), com4)

    def test_a_speed_given_sets_the_port_at_once(self):
        # What the checks above would see had the program opened COM4.
        self.start(args=["--any-receiver", "--speed", "2400"])
        self.assertEqual(title(self.driver), ANY_RECEIVER_TITLE + " 2400")
        self.assertEqual(termios.tcgetattr(self.receiver.slave)[5], termios.B2400)


class TcpServer:
    """A TCP server of the suite's on loopback, which Wine's sockets reach as
    the host's: each connection it takes is handed to the case."""

    def __init__(self):
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(4)
        self.port = self.listener.getsockname()[1]
        self.address = f"127.0.0.1:{self.port}"

    def accept(self, timeout=30):
        self.listener.settimeout(timeout)
        client, _ = self.listener.accept()
        return client

    def close(self):
        self.listener.close()


def tcp_port_listens(port):
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        return probe.connect_ex(("127.0.0.1", port)) == 0


def free_tcp_port():
    """A port nothing listens on: the system's choice, let go of."""
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Sources(WineCase):
    """The sources in place of the serial port: a TCP server of the suite's,
    Debian's gpsd on the simulator, a corpus log replayed, and a recording
    of what came; a source that cannot be reached at start-up."""

    LOG = "gpsd-ublox-8.nmea"

    def log_tail(self):
        return played_log(os.path.join(CORPUS, self.LOG), 4096)

    def readings(self):
        texts = self.driver("texts")
        return {control: texts[control] for control in DECODED.values()}

    def test_tcp_reads_the_server_and_connects_again_after_a_drop(self):
        server = TcpServer()
        try:
            self.start(args=["--tcp", server.address])
            self.assertEqual(title(self.driver), f"{ANY_RECEIVER_TITLE} tcp {server.address}")
            client = server.accept()
            sent = self.log_tail()
            wanted = any_receiver_readings(self.session, sent, 115200)
            self.driver("click", "Button1")
            client.sendall(sent)
            wait_until("the log's last readings", 15, lambda: self.readings() == wanted)
            # Dropped: one box, and the program connects again by itself.
            client.close()
            box = self.driver("box", 10000)
            self.assertIn(server.address, box["text"])
            self.driver("dismiss", 5000)
            client = server.accept()
            again = GGA_NO_FIX
            client.sendall(again)
            wait_until("the fix lost after the connection came back", 15,
                       lambda: self.driver("texts")["Label11"] == "尚未定位")
            client.close()
        finally:
            server.close()

    def gpsd(self, port, device):
        """Debian's gpsd on `device`, at `port` on loopback, read only, its
        control socket the suite's own."""
        gpsd = shutil.which("gpsd") or "/usr/sbin/gpsd"
        if not os.access(gpsd, os.X_OK):
            self.fail("no gpsd here: ./test installs it (Debian's gpsd)")
        return subprocess.Popen([gpsd, "-N", "-n", "-b", "-S", str(port), "-F",
                                 os.path.join(ARGS.work, "gpsd.sock"), device],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def test_gpsd_shares_the_receiver_and_a_restart_is_a_loss_then_readings_again(self):
        simulator = Simulator("--speed", 9600)
        port = free_tcp_port()
        gpsd = self.gpsd(port, simulator.path)
        try:
            address = f"127.0.0.1:{port}"
            # gpsd takes its port a moment after it starts.
            wait_until("gpsd's port", 10, lambda: tcp_port_listens(port))
            self.start(args=["--gpsd", address])
            self.assertEqual(title(self.driver), f"{ANY_RECEIVER_TITLE} gpsd {address}")
            self.driver("click", "Button1")
            wait_until("the simulator's fix through gpsd", 15,
                       lambda: self.driver("texts")["Label11"] == "已定位")
            self.assertNotIn('{"class"', self.driver("texts")["Memo1"])
            gpsd.terminate()
            gpsd.wait(10)
            box = self.driver("box", 10000)
            self.assertIn(address, box["text"])
            gpsd = self.gpsd(port, simulator.path)
            self.driver("dismiss", 5000)
            # Back: what the window shows is the line's again.
            self.driver("click", "Button2")
            time.sleep(0.2)
            self.driver("click", "Button1")
            wait_until("readings through gpsd again", 20,
                       lambda: self.driver("texts")["Memo1"].startswith("$")
                       and not self.driver("boxes")["count"])
        finally:
            gpsd.terminate()
            gpsd.wait(10)
            simulator.stop()

    def test_replay_plays_a_capture_to_its_end(self):
        sent = self.log_tail()
        # A name outside any one ANSI code page, as a user's own may be.
        path = os.path.join(ARGS.work, "行車 drive.nmea")
        with open(path, "wb") as capture:
            capture.write(sent)
        wanted = any_receiver_readings(self.session, sent, 38400)
        self.start(args=["--any-receiver", "--replay", path, "--speed", "38400"])
        self.driver("click", "Button1")
        ended = f"{ANY_RECEIVER_TITLE} 重播 行車 drive.nmea (結束)"
        wait_until("the end of the replay in the title", 15,
                   lambda: title(self.driver) == ended)
        wait_until("the log's last readings", 5, lambda: self.readings() == wanted)
        self.assertEqual(self.driver("boxes")["count"], 0)

    def test_record_writes_what_came_byte_for_byte(self):
        server = TcpServer()
        path = os.path.join(ARGS.work, "紀錄 record.nmea")
        with open(path, "wb") as record:
            record.write(b"kept from before\n")
        try:
            program = self.start(args=["--tcp", server.address, "--record", path])
            client = server.accept()
            # Polling stays off: the source buffers, and the file gets it all.
            sent = self.log_tail() + bytes(range(256)) + b"$GPGGA,cut"
            client.sendall(sent)
            time.sleep(2)
            self.driver("click", "Button1")
            client.sendall(GGA_FIX)
            sent += GGA_FIX
            wait_until("the fix shown", 10, lambda: self.driver("texts")["Label11"] == "已定位")
            program.end()
            with open(path, "rb") as record:
                self.assertEqual(record.read(), b"kept from before\n" + sent)
            client.close()
        finally:
            server.close()

    def test_a_source_that_cannot_be_reached_is_one_box_then_the_window(self):
        address = f"127.0.0.1:{free_tcp_port()}"
        self.driver("program", "satwatcher.exe")
        process = self.session.start(ARGS.program, "--tcp", address)
        try:
            box = self.driver("box", 30000)
            self.assertIn(address, box["text"])
            self.assertNotIn("system error", box["text"])
            self.assertIsNone(self.try_driver("texts"), "the window showed under the box")
            self.driver("dismiss", 5000)
            self.driver("window", 30000)
            time.sleep(2.5)  # two ticks' time, were polling on
            self.assertEqual(self.driver("boxes")["count"], 0)
            self.driver("close")
            self.assertEqual(process.wait(30), 0)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()


class PlayedLogs:
    """Each recorded log of tests/corpus played once by the simulator at the
    group's speed, noise at the others: the program, reading for any
    receiver, finds the speed itself and ends showing the log's last fix, as
    satwatcher-decode reads the same bytes at that speed. A test run plays
    each log once, at LOG_SPEEDS[i % 3] for the i-th, cut to its last 4 KiB;
    with --all-logs (-DSATWATCHER_ALL_LOGS=ON) every log is played whole at
    every speed."""

    SPEED = None  # each group's own
    HOLD = AnyReceiver.HOLD
    # A receiver's line before the log: the program hears noise while it tries
    # the speeds before the right one, and a second of a sentence that changes
    # no reading lets the search end before the log's first byte.
    LEAD_IN = b"$GPTXT,01,01,02,ANTSTATUS=OK*3B\r\n"

    def logs(self):
        names = sorted(name for name in os.listdir(CORPUS) if name.endswith(".nmea"))
        return [name for i, name in enumerate(names)
                if ARGS.all_logs or LOG_SPEEDS[i % len(LOG_SPEEDS)] == self.SPEED]

    def test_ends_showing_the_last_fix(self):
        for name in self.logs():
            with self.subTest(log=name):
                self.play(name)

    def play(self, name):
        lead_in = self.LEAD_IN * (self.SPEED // 10 // len(self.LEAD_IN) + 1)
        sent = lead_in + played_log(os.path.join(CORPUS, name), None if ARGS.all_logs else 4096)
        path = os.path.join(ARGS.work, f"{self.SPEED}-{name}")
        with open(path, "wb") as played:
            played.write(sent)
        wanted = self.unread()
        wanted.update(any_receiver_readings(self.session, sent, self.SPEED))
        simulator = Simulator("--replay", path, "--once", "--speed", self.SPEED, ASCII_NOISE,
                              "--after", self.HOLD)
        self.session.map_port("COM4", simulator.path)
        program = self.start(args=["--any-receiver"])
        try:
            self.driver("click", "Button1")
            wait_until("the speed in the title", self.HOLD + 30,
                       lambda: title(self.driver) == f"{ANY_RECEIVER_TITLE} {self.SPEED}")
            simulator.process.wait(30 + len(sent) * 10 // self.SPEED)
            # The last tick reads what the line brought last.
            end = time.monotonic() + 10
            while (shown := self.readings()) != wanted and time.monotonic() < end:
                time.sleep(0.2)
            self.assertEqual(shown, wanted)
        finally:
            program.end()
            simulator.stop()

    def unread(self):
        """The readings before any: each label's caption, the edit boxes
        empty (接收 empties them)."""
        captions = {c["name"]: c["caption"] for c in self.driver("table")["controls"]}
        return {control: "" if control.startswith("Edit") else captions[control]
                for control in DECODED.values()}

    def readings(self):
        texts = self.driver("texts")
        return {control: texts[control] for control in DECODED.values()}


class RecordedLogsAt4800(PlayedLogs, WineCase):
    SPEED = 4800


class RecordedLogsAt9600(PlayedLogs, WineCase):
    SPEED = 9600


class RecordedLogsAt38400(PlayedLogs, WineCase):
    SPEED = 38400


class Relay:
    """The simulator writing to a pseudo-terminal of ours, set to its speed;
    each byte it writes is kept and passed on to `receiver` (the one COM4
    names) until the relay is paused, and then what the test passes itself:
    the test knows every byte the program read, and which came last."""

    def __init__(self, receiver, speed):
        self.receiver = receiver
        self.inlet = Receiver()
        attributes = termios.tcgetattr(self.inlet.slave)
        attributes[4] = attributes[5] = getattr(termios, f"B{speed}")
        termios.tcsetattr(self.inlet.slave, termios.TCSANOW, attributes)
        self.path = self.inlet.path
        self.passed = bytearray()
        self.passing = True
        self.lock = threading.Lock()  # what passes, and whether it may
        self.running = True
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        while self.running:
            if not select.select([self.inlet.master], [], [], 0.1)[0]:
                continue
            try:
                data = os.read(self.inlet.master, 4096)
            except OSError:
                return
            with self.lock:
                if self.passing:
                    self.passed += data
                    self.receiver.send(data)

    def pause(self):
        """Passes nothing more of the simulator's: what it passed is all
        written to the receiver's port when this returns."""
        with self.lock:
            self.passing = False

    def end_with(self, data):
        """After pause: `data` passed on, the last bytes of the line."""
        with self.lock:
            self.passed += data
            self.receiver.send(data)

    def close(self):
        self.running = False
        self.thread.join(5)
        self.inlet.close()


class Sky(WineCase):
    """The sky panel of the reading for any receiver, the simulator playing a
    receiver of today from a cold start at 9600 baud: 首次定位 counts the
    seconds from 接收 while the receiver searches, then gives the seconds to
    the fix; the satellite table, read as a screen reader reads a list view,
    is named as the Linux one and holds the satellites the sentences sent,
    as satwatcher-decode reads the same bytes, and Tab reaches it; and at 96
    and 144 dpi the plot and the bars are drawn, no window of the panel over
    another control, the window on the screen."""

    SPEED = 9600
    COLD = 10  # seconds with no fix: room for the program to start under a loaded Wine
    OPTIONS = ["--any-receiver", "--speed", str(SPEED)]
    HEADERS = ["系統", "編號", "訊號", "仰角", "方位角", "訊號強度", "定位"]
    TABLE_NAME = "可見衛星"  # as the Linux table's
    SYSTEMS = {"GP": "GPS", "GL": "GLONASS", "GA": "Galileo", "GB": "北斗", "BD": "北斗",
               "GQ": "QZSS", "QZ": "QZSS", "GI": "NavIC"}
    # NMEA 4.11's signal IDs of the systems the simulator plays.
    SIGNALS = {
        "GPS": ["全部訊號", "L1 C/A", "L1 P(Y)", "L1 M", "L2 P(Y)", "L2C-M", "L2C-L", "L5-I",
                "L5-Q"],
        "GLONASS": ["全部訊號", "G1 C/A", "G1 P", "G2 C/A", "G2 P"],
        "Galileo": ["全部訊號", "E5a", "E5b", "E5 a+b", "E6-A", "E6-BC", "L1-A", "L1-BC"],
        "北斗": ["全部訊號", "B1I", "B1Q", "B1C", "B1A", "B2-a", "B2-b", "B2 a+b", "B3I", "B3Q",
                "B3A", "B2I", "B2Q"],
    }
    PANEL = {"table": 220, "plot": 221, "bars": 222}
    FIRST_FIX = 5  # the reading's row in the panel
    SEARCHING_FOR = re.compile(r"搜尋中 (\d+) 秒")
    FIXED_AFTER = re.compile(r"(\d+) 秒")

    @contextlib.contextmanager
    def simulator(self, *options):
        """The simulator at the group's speed through a relay to COM4."""
        relay = Relay(self.receiver, self.SPEED)
        try:
            simulator = Simulator("--speed", self.SPEED, ASCII_NOISE, "--device", relay.path,
                                  *options)
            try:
                yield relay
            finally:
                simulator.stop()
        finally:
            relay.close()

    def row_of(self, satellite):
        system = self.SYSTEMS.get(satellite["Talker"], satellite["Talker"])
        signal_id = satellite["Signal"]
        names = self.SIGNALS.get(system, [])
        signal_name = signal_id
        if signal_id and int(signal_id, 16) < len(names):
            signal_name = names[int(signal_id, 16)]
        return [system, satellite["Id"], signal_name, satellite["Elevation"],
                satellite["Azimuth"], satellite["Snr"], "✓" if satellite["Used"] else ""]

    def decoded(self, data):
        decode = self.session.start(ARGS.decode, "--any-receiver", "--speed", str(self.SPEED),
                                    stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        printed = decode.communicate(bytes(data), timeout=60)[0]
        self.assertEqual(decode.returncode, 0)
        return json.loads(printed.splitlines()[-1])

    def first_fix(self):
        return self.driver("sky")["values"][self.FIRST_FIX]

    def test_cold_start_counts_to_the_fix_and_the_table_holds_what_was_sent(self):
        with self.simulator(f"--cold-start={self.COLD}") as relay:
            self.cold_start(relay)

    def cold_start(self, relay):
        self.start(args=self.OPTIONS)
        self.driver("click", "Button1")
        sky = self.driver("sky")
        self.assertEqual(sky["headers"], self.HEADERS)
        self.assertEqual(sky["name"], self.TABLE_NAME)
        self.assertEqual(sky["accessible_name"], self.TABLE_NAME)
        self.assertEqual(sky["captions"], ["海拔", "速度", "航向", "定位模式", "精度因子",
                                           "首次定位", "可見衛星"])
        searching = []

        def fixed():
            shown = self.first_fix()
            if self.SEARCHING_FOR.fullmatch(shown):
                searching.append(int(self.SEARCHING_FOR.fullmatch(shown)[1]))
            return self.FIXED_AFTER.fullmatch(shown)

        seconds = int(wait_until("the first fix", self.COLD + 20, fixed)[1])
        self.assertGreaterEqual(len(set(searching)), 2, f"搜尋中 counted {searching}")
        self.assertEqual(searching, sorted(searching))
        self.assertGreaterEqual(seconds, max(searching))
        self.assertLessEqual(seconds, self.COLD + 2)
        wait_until("the 3D fix", 20, lambda: self.driver("sky")["values"][3] == "3D")

        # What the line brought, read to its end: the window shows it all.
        # A tick that read nothing does not tell that the window has read
        # all there was, so the line ends with an RMC sentence no second of
        # the simulator's sends: once the window shows its time, everything
        # before it has been read, and a tick after that has shown the sky.
        relay.pause()
        relay.end_with(RMC)
        decoded = self.decoded(relay.passed)
        wait_until("the window's read of the line's last sentence", 15,
                   lambda: self.driver("texts")["Label5"] == decoded["LocalTime"])
        self.driver("idle", 5000)
        sky = self.driver("sky")
        wanted = sorted(self.row_of(satellite) for satellite in decoded["InView"])
        self.assertGreater(len(wanted), 12)
        self.assertTrue(any(row[6] == "✓" for row in wanted))
        self.assertEqual(sorted(sky["rows"]), wanted)
        used = {(row[0], int(row[1])) for row in wanted if row[6] == "✓"}
        in_view = {(row[0], int(row[1])) for row in wanted}
        self.assertEqual(sky["values"][6], f"{len(in_view)} 顆，使用 {len(used)} 顆")
        self.assertEqual(self.first_fix(), f"{seconds} 秒", "the first fix stays as it was")
        self.assertEqual(sky["values"][3], decoded["FixMode"])
        self.assertEqual(sky["values"][4],
                         f"P {decoded['Pdop']}  H {decoded['Hdop']}  V {decoded['Vdop']}")
        self.assertEqual(sky["values"][0], f"{decoded['Altitude']} 公尺")

    def test_tab_reaches_the_table_after_the_form_and_goes_on(self):
        self.start(args=self.OPTIONS)
        self.driver("press", "Memo1")
        self.assertEqual(self.driver("focus")["focus"], "Memo1")
        for key, name in (("TAB", "SkyTable"), ("TAB", "Edit1"), ("SHIFT+TAB", "SkyTable"),
                          ("SHIFT+TAB", "Memo1")):
            self.driver("key", key)
            self.assertEqual(self.driver("focus")["focus"], name, f"after {key}")

    def drawn_at(self, dpi):
        """The window at `dpi`, the simulator's sky fixed in it: a screenshot,
        and the places of the form's controls and the panel's windows."""
        old = subprocess.run(self.session.run + ["reg", "query", r"HKCU\Control Panel\Desktop",
                                                 "/v", "LogPixels"], capture_output=True,
                             text=True, env=self.session.env).stdout
        self.session.reg("add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t",
                         "REG_DWORD", "/d", str(dpi), "/f")
        try:
            program = self.start(args=self.OPTIONS)
        finally:
            if "LogPixels" in old:
                self.session.reg("add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t",
                                 "REG_DWORD", "/d", str(int(old.split()[-1], 0)), "/f")
            else:
                self.session.reg("delete", r"HKCU\Control Panel\Desktop", "/v", "LogPixels",
                                 "/f")
        self.driver("click", "Button1")
        wait_until("satellites used", 30, lambda: any(
            row[6] == "✓" for row in self.driver("sky")["rows"]))
        self.driver("click", "Button2")
        time.sleep(1.2)  # the last tick's marks painted
        shot = Screenshot(self.session, self.driver, f"sky-at-{dpi}-dpi")
        controls = {name: self.driver("frame", name) for name in self.driver("texts")}
        panel = {name: self.driver("rect-of", "TForm2", number)
                 for name, number in self.PANEL.items()}
        return program, shot, controls, panel

    def test_drawn_with_nothing_overlapping_at_96_and_144_dpi(self):
        def overlap(a, b):
            return (a["left"] < b["right"] and b["left"] < a["right"] and
                    a["top"] < b["bottom"] and b["top"] < a["bottom"])

        for dpi in (96, 144):
            with self.subTest(dpi=dpi):
                with self.simulator():
                    program, shot, controls, panel = self.drawn_at(dpi)
                try:
                    window = self.driver("form")["made"]["window"]
                    self.assertLessEqual(window["width"], 1366 * dpi // 96)
                    self.assertLessEqual(window["height"], 768 * dpi // 96)
                    for name, place in panel.items():
                        for other, at in list(controls.items()) + list(panel.items()):
                            if other != name:
                                self.assertFalse(overlap(place, at), f"{name} {place} over "
                                                 f"{other} {at}")
                    for name in ("plot", "bars"):
                        green, _ = colour_counts(shot.pixels(panel[name]))
                        self.assertGreater(green, 20 * dpi // 96, f"no used satellite in the {name}")
                    self.assertGreater(len(ink(shot.pixels(panel["plot"]))), 200)
                finally:
                    program.end()
                    self.programs.remove(program)


class Regional(WineCase):
    """The local time as the program writes it, whatever the user's regional
    settings: "yyyy/mm/dd hh:mm:ss", as it is read."""

    def test_local_time_keeps_its_separators(self):
        self.session.set_regional({"sShortDate": "d.M.yyyy", "sDate": ".",
                                   "sTimeFormat": "HH-mm-ss", "sTime": "-"})
        try:
            self.start()
            self.stop_after_idle_tick()
            after = self.receive(GGA_FIX + RMC)
            self.assertEqual(after["Label5"], "2024/05/12 11:30:00")
            self.assertEqual(after["Label5"], expect(self.driver, GGA_FIX + RMC)["texts"]["Label5"])
        finally:
            self.session.set_regional(US_REGIONAL)


class Package(WineCase):
    """The zip as a Windows user gets it: the two programs and two texts in
    one folder, and the programs run from where it was unpacked."""

    def unpack(self):
        folder = os.path.splitext(os.path.basename(ARGS.zip))[0]
        target = os.path.join(ARGS.work, "unpacked")
        shutil.rmtree(target, ignore_errors=True)
        with zipfile.ZipFile(ARGS.zip) as archive:
            names = sorted(archive.namelist())
            archive.extractall(target)
        return folder, names, os.path.join(target, folder)

    def test_holds_the_programs_and_texts(self):
        folder, names, unpacked = self.unpack()
        self.assertRegex(folder, r"^satwatcher-\d+\.\d+\.\d+-windows-x64$")
        self.assertEqual(names, [folder + "/"] + [f"{folder}/{name}" for name in (
            "LICENSE.txt", "README.txt", "satwatcher-any-receiver.exe", "satwatcher-decode.exe",
            "satwatcher.exe")])
        for text in ("LICENSE.txt", "README.txt"):
            with self.subTest(text=text), open(os.path.join(unpacked, text), "rb") as file:
                content = file.read()
                # Windows line ends throughout, for Notepad.
                self.assertNotIn(b"\n", content.replace(b"\r\n", b""))
        with open(os.path.join(unpacked, "README.txt"), encoding="utf-8-sig") as file:
            readme = file.read()
        for words in ("satwatcher.exe", "COM4", "SATWATCHER_COM4=COM7", "接收", "停止接收", "離開",
                      "satwatcher-any-receiver.exe", "--any-receiver", "--speed", "--port",
                      "--gpsd", "--tcp", "--udp", "--replay", "--record"):
            self.assertIn(words, readme)
        with open(os.path.join(unpacked, "LICENSE.txt"), "rb") as file:
            licence = file.read().replace(b"\r\n", b"\n")
        with open(os.path.join(os.path.dirname(__file__), "..", "..", "LICENSE"), "rb") as file:
            self.assertEqual(licence, file.read())

    def test_the_readmes_batch_file_names_the_port(self):
        # The two lines README.txt gives for a batch file beside the exe,
        # taken from it as a user copies them: the program then reads COM7.
        folder, names, unpacked = self.unpack()
        with open(os.path.join(unpacked, "README.txt"), encoding="utf-8-sig") as file:
            readme = file.read().replace("\r\n", "\n")
        found = re.search(r"\n *(set SATWATCHER_COM4=COM7)\n *(start .*)\n", readme)
        self.assertIsNotNone(found, "README.txt gives no batch file")
        bat = os.path.join(unpacked, "satwatcher-com7.bat")
        with open(bat, "w", newline="\r\n") as file:
            file.write(found[1] + "\n" + found[2] + "\n")
        self.session.unmap_port("COM4")
        self.session.map_port("COM7", self.receiver.path)
        try:
            self.driver("program", "satwatcher.exe")
            self.session.start("cmd", "/c", "Z:" + bat.replace("/", "\\")).wait(30)
            self.driver("window", 30000)
            self.assertEqual(self.driver("boxes")["count"], 0, "the port did not open")
            self.stop_after_idle_tick()
            self.assertEqual(self.receive(GGA_FIX + RMC)["Label11"], "已定位")
            self.driver("close")
            wait_until("the program to end", 15, lambda: self.try_driver("texts") is None)
        finally:
            self.session.unmap_port("COM7")

    # The launcher's arguments, the port the program should read, and the
    # end of its title before the line brings anything.
    LAUNCHES = {"alone": ((), "COM4", SEARCHING),
                "with a port and a speed": (("--port", "COM7", "--speed", "9600"), "COM7", " 9600")}

    def test_launcher_starts_the_reading_for_any_receiver(self):
        _, _, unpacked = self.unpack()
        launcher = "Z:" + os.path.join(unpacked, "satwatcher-any-receiver.exe").replace("/", "\\")
        for name, (args, port, end_of_title) in self.LAUNCHES.items():
            with self.subTest(launch=name):
                self.session.unmap_port("COM4")
                self.session.map_port(port, self.receiver.path)
                try:
                    self.driver("program", "satwatcher.exe")
                    # As Explorer starts it: from elsewhere, by its full path.
                    started = self.session.start("cmd", "/c", launcher, *args, cwd=ARGS.work)
                    self.assertEqual(started.wait(30), 0)
                    self.driver("window", 30000)
                    self.assertEqual(title(self.driver), ANY_RECEIVER_TITLE + end_of_title)
                    self.assertEqual(self.driver("boxes")["count"], 0, "the port did not open")
                    self.driver("close")
                    wait_until("the program to end", 15, lambda: self.try_driver("texts") is None)
                finally:
                    self.session.unmap_port(port)

    def test_launcher_without_the_program_says_so(self):
        _, _, unpacked = self.unpack()
        os.remove(os.path.join(unpacked, "satwatcher.exe"))
        self.driver("program", "satwatcher-any-receiver.exe")
        started = self.session.start(os.path.join(unpacked, "satwatcher-any-receiver.exe"))
        try:
            box = self.driver("box", 30000)
            self.assertRegex(box["text"], r"^Cannot start .*\\satwatcher\.exe: .+\.$")
            self.driver("dismiss", 5000)
            self.assertEqual(started.wait(30), 1)
        finally:
            if started.poll() is None:
                started.kill()
                started.wait()

    def test_the_readmes_shortcut_names_the_port_and_speed(self):
        # The options README.txt gives for a shortcut's target, as a user
        # copies them: the program then reads COM7 at 9600 baud.
        _, _, unpacked = self.unpack()
        with open(os.path.join(unpacked, "README.txt"), encoding="utf-8-sig") as file:
            found = re.search(r'Target: "[^"]*\\satwatcher\.exe" (.*)\n', file.read())
        self.assertIsNotNone(found, "README.txt gives no shortcut")
        self.session.unmap_port("COM4")
        self.session.map_port("COM7", self.receiver.path)
        try:
            self.start(program=os.path.join(unpacked, "satwatcher.exe"), args=found[1].split())
            self.assertEqual(title(self.driver), ANY_RECEIVER_TITLE + " 9600")
            self.assertEqual(termios.tcgetattr(self.receiver.slave)[5], termios.B9600)
        finally:
            self.session.unmap_port("COM7")

    def test_unpacked_programs_run(self):
        _, _, unpacked = self.unpack()
        program = self.start(program=os.path.join(unpacked, "satwatcher.exe"))
        self.stop_after_idle_tick()
        after = self.receive(GGA_FIX + RMC)
        self.assertEqual(after["Label11"], expect(self.driver, GGA_FIX + RMC)["texts"]["Label11"])
        self.driver("close")
        self.assertEqual(program.exit_code(), 0)
        decode = self.session.start(os.path.join(unpacked, "satwatcher-decode.exe"),
                                    stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        readings = json.loads(decode.communicate(GGA_FIX + RMC, timeout=30)[0])
        self.assertEqual(decode.returncode, 0)
        self.assertEqual(readings["FixText"], "已定位")


class LineWait(WineCase):
    """The serial device's wait on COM4, timed by line_wait_probe.exe (built
    beside the driver): bytes that come into a 2 s wait end it well before
    its end, as a Cancel from another thread ends a silent one."""

    PROBE = "line_wait_probe.exe"

    def wait(self, *args, send_after=None):
        """The probe's answer once its wait is over; the receiver sends a
        sentence `send_after` seconds after the probe is ready."""
        probe = os.path.join(os.path.dirname(ARGS.driver), self.PROBE)
        process = self.session.start(probe, *args, stdout=subprocess.PIPE)
        try:
            ready = process.stdout.readline().decode()
            self.assertEqual(ready.strip(), "ready", ready)
            if send_after is not None:
                time.sleep(send_after)
                self.receiver.send(GGA_NO_FIX)
            line = process.stdout.readline().decode()
            self.assertEqual(process.wait(30), 0, line)
            return json.loads(line)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
            process.stdout.close()

    def test_wait_returns_with_the_first_bytes(self):
        for send_after in (0.1, 0.3):
            with self.subTest(send_after=send_after):
                answer = self.wait("2000", send_after=send_after)
                self.assertLess(answer["waited"], 1500, answer)
                self.assertGreater(answer["read"], 0, answer)
                self.assertFalse(answer["lost"], answer)

    def test_cancel_ends_a_silent_wait(self):
        answer = self.wait("2000", "200")
        self.assertLess(answer["waited"], 1500, answer)
        self.assertEqual(answer["read"], 0, answer)
        self.assertFalse(answer["lost"], answer)

    def test_silent_wait_lasts_its_time(self):
        answer = self.wait("300")
        self.assertGreaterEqual(answer["waited"], 290, answer)
        self.assertEqual(answer["read"], 0, answer)


class LastResort(WineCase):
    """A main window that cannot be made: the last-resort box, with the
    failure's kind, the module that threw it, the offset of the throw in
    that module and the message, and the program ends with exit code 1
    without showing a window. last_resort_probe.exe, built beside the driver,
    runs the program's start-up with a window that fails while it is made,
    thrown by the probe itself or by last_resort_library.dll through the
    library's own C++ runtime."""

    PROBE = "last_resort_probe.exe"
    LIBRARY = "last_resort_library.dll"
    TEXT = re.compile(r"Exception (.+) in module (.*) at ([0-9A-F]{16})\.\r\n(.*)\r\n", re.DOTALL)

    # The probe's case: its message, the module that throws, the failure's
    # kind, and the message as the box shows it.
    CASES = {
        "own": ("Class not registered", PROBE, "EOleException", "Class not registered."),
        "library": ("No port (COM4)", LIBRARY, "std::runtime_error", "No port (COM4)."),
        # Thrown on or again on the way out, the failure is still where it
        # was first thrown.
        "library-rethrown": ("The port is gone.", LIBRARY, "std::runtime_error",
                             "The port is gone."),
        "library-passed-on": ("No receiver", LIBRARY, "std::runtime_error", "No receiver."),
    }

    def probe(self, case, message):
        """The probe run to its box: where its throwing function lies, the
        box, whether a main window was there beside it, and the exit code
        once the box is dismissed."""
        probe = os.path.join(os.path.dirname(ARGS.driver), self.PROBE)
        self.driver("program", self.PROBE)
        process = self.session.start(probe, case, message, stdout=subprocess.PIPE)
        try:
            line = process.stdout.readline().decode()
            if not line:
                fail(f"the probe printed nothing (exit code {process.wait(30)})")
            thrower = json.loads(line)
            box = self.driver("box", 30000)
            window = self.try_driver("texts")
            self.driver("dismiss", 5000)
            return thrower, box, window, process.wait(30)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
            process.stdout.close()

    def test_library_has_a_runtime_of_its_own(self):
        # What makes the library's throws the test's point: it carries the C++
        # runtime it throws with rather than sharing the program's (or MinGW's
        # DLLs).
        library = os.path.join(os.path.dirname(ARGS.driver), self.LIBRARY)
        imports = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", library], check=True,
                                 capture_output=True, text=True).stdout
        dlls = {name.lower() for name in re.findall(r"DLL Name: (\S+)", imports)}
        self.assertLessEqual(dlls, ProgramFile.SYSTEM_DLLS, f"imports {sorted(dlls)}")

    def test_box_names_the_kind_module_and_offset_of_the_throw(self):
        for case, (message, module, kind, shown) in self.CASES.items():
            with self.subTest(case=case):
                thrower, box, window, exit_code = self.probe(case, message)
                self.assertEqual(thrower["module"], module)
                self.assertEqual(box["title"], "Application Error")
                self.assertEqual(box["count"], 1)
                match = self.TEXT.fullmatch(box["text"])
                self.assertIsNotNone(match, repr(box["text"]))
                self.assertEqual(match[1], kind)
                self.assertEqual(match[2], module)
                # The throw's return address: inside the throwing function,
                # or just past its end when the throw is its last instruction.
                offset = int(match[3], 16)
                self.assertTrue(thrower["start"] < offset <= thrower["end"],
                                f"{offset:#x} not in ({thrower['start']:#x}, {thrower['end']:#x}]")
                self.assertEqual(match[4], shown)
                self.assertIsNone(window, "a main window is shown beside the box")
                self.assertEqual(exit_code, 1)


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for option in ("program", "launcher", "decode", "driver", "bare-window", "zip", "sim", "work",
                   "form"):
        parser.add_argument("--" + option, required=True)
    parser.add_argument("--all-logs", action="store_true",
                        help="play every recorded log whole at every speed")
    parser.add_argument("groups", nargs="+")
    parser.add_argument("--run", nargs=argparse.REMAINDER, required=True)
    ARGS = parser.parse_args()
    os.makedirs(ARGS.work, exist_ok=True)
    suite = unittest.TestSuite(
        unittest.defaultTestLoader.loadTestsFromName(group, sys.modules[__name__])
        for group in ARGS.groups)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
