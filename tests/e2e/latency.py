#!/usr/bin/env python3
"""How long the real program keeps a person waiting: from an X input to the window repainted.

Usage: latency.py PROGRAM [--runs N] [--cap SECONDS] [--only NAME[,NAME...]]

A measurement, not a test: it prints each scenario's runs and their median, and fails only when
the program cannot be driven at all. It starts its own Xvfb (xsession.py), a fresh program for
each group of scenarios, fills the boxes the way a person does (text offered by another program
through the clipboard with xclip, Ctrl+V), and then times:

- encoding 10 MB of Japanese and ASCII text: click on the left button to the lower box painted;
  Ctrl+End in that box (its 30 MB line) to the repaint;
- one keystroke ("x", and BackSpace) at the end and in the middle of a 3 MB and a 30 MB line;
- a click in the middle of a 30 MB line (the scroll bar's thumb dragged half-way first);
- dragging the horizontal scroll bar's thumb across that line: frames per second;
- 100 MB of text pasted, encoded, decoded (into the emptied upper box), with the process's peak
  memory (VmHWM) for each;
- a 300 MB encoded form pasted into the lower box and decoded;
- the lower box's 300 MB (the encoding of 100 MB of text) copied to the clipboard and read out by
  another program in each format, with the peak memory of the whole copy (copy300);
- start to first paint (first_paint.py, on the same server).

Method (see xinput.py): input through XTEST from this process, the time taken as it is flushed;
repaints through the DAMAGE extension, as rectangles drawn into the window. A quick reaction
ends at the first rectangle drawn over the box that must change ("first"); a long one ("done")
at the last such rectangle drawn before the process went quiet (its CPU time, read from
/proc/PID/stat every 10 ms, unchanged for 300 ms), so that work done after a first partial paint
counts. The resolution is well under 1 ms for "first" and one CPU-time tick (10 ms) for "done".
A caret that blinks in the box can be taken for a reaction when it blinks in the instant between
an input and its handling; medians keep such a run from counting. A scenario that has not ended
after --cap seconds is reported as "> cap s" and its program is ended.

Peak memory: /proc/PID/clear_refs is written "5" before a step, which resets VmHWM, and VmHWM
is read after it.
"""

import argparse
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import dialog_layout as L  # noqa: E402
import first_paint  # noqa: E402
from xinput import XInput  # noqa: E402
from xsession import Failure, XSession, wait_for  # noqa: E402

MB = 1000 * 1000
QUIET = 0.3  # s without CPU time used: the program has finished reacting
TICK = os.sysconf("SC_CLK_TCK")


class TimedOut(Exception):
    pass


# Texts, the same on every run: a block of Japanese and ASCII words with line breaks, repeated.
def document(size):
    words = ["日本語", "テキスト", " ", "abc", "\n", "かな", "2026"]
    rng = random.Random(1)
    block = "".join(rng.choice(words) for _ in range(100000)).encode()
    text = (block * (size // len(block) + 1))[:size]
    # Never cut inside a character: the boxes would show the cut bytes as marks.
    return text.decode("utf-8", "ignore").encode()


def encoded(data):
    return b"%" + data.hex("%").upper().encode() if data else b""


def encoded_document(size):
    """The encoding of document(size // 3) bytes, which is one line of about `size` bytes."""
    text = document(size // 3)
    # Encoding is byte by byte, so the encoding of a repeated block is the repeated encoding.
    return encoded(text)


def one_line(size):
    escapes = b"%E6%97%A5%61%20%0A"
    return (escapes * (size // len(escapes) + 1))[:size]


class Program:
    """One run of the program on the session's server, with its window watched for drawing."""

    def __init__(self, x, xin, path, log):
        self.x, self.xin = x, xin
        self.proc = x.start([path], log)
        self.window = wait_for("the main window", self._mapped, timeout=20)
        wait_for("the main window to take the focus", lambda: x.input_focus() == self.window)
        shot = os.path.join(tempfile.gettempdir(), f"quorvel-caption-{os.getpid()}.png")
        self.layout = L.measure(x, self.window, L.CONVERTER_SIZE, shot, wait_for)
        xin.watch(self.window)
        self.settle()

    def _mapped(self):
        if self.proc.poll() is not None:
            raise Failure(f"the program exited with status {self.proc.returncode}")
        windows = self.x.visible_windows(pid=self.proc.pid)
        return windows[0] if len(windows) == 1 else None

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()

    # What the process is doing.

    def cpu(self):
        with open(f"/proc/{self.proc.pid}/stat") as stat:
            fields = stat.read().rpartition(")")[2].split()
        return int(fields[11]) + int(fields[12])  # utime + stime, after the name's ")"

    def reset_peak(self):
        with open(f"/proc/{self.proc.pid}/clear_refs", "w") as refs:
            refs.write("5")

    def peak_mb(self):
        with open(f"/proc/{self.proc.pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) * 1024 / MB
        return 0.0

    def settle(self, cap=600):
        """Waits until the program has used no CPU time for QUIET s."""
        deadline = time.perf_counter() + cap
        last, since = self.cpu(), time.perf_counter()
        while time.perf_counter() - since < QUIET:
            if time.perf_counter() > deadline:
                raise TimedOut()
            time.sleep(0.01)
            self.xin.drain()
            now = self.cpu()
            if now != last:
                last, since = now, time.perf_counter()

    # Where things are, in the window's coordinates for damage and on the screen for input.

    def box(self, control):
        """A box's text area: its rectangle less the horizontal scroll bar's strip."""
        x, y, w, h = self.layout.relative(self.layout.rect(*control))
        return x, y, w, h - 20

    def centre(self, control):
        return self.layout.centre(*control)

    def hbar(self, control):
        """The screen points of a box's horizontal scroll bar: its track's left end (where the
        thumb sits at the line's start), its middle and its right end, and its y."""
        x, y, w, h = self.layout.rect(*control)
        bar_y = y + h - 2 - 8  # the box's 2 px frame, then half the bar's height
        arrow = 16
        return x + 2 + arrow + 6, x + w / 2, x + w - 2 - arrow - 6, bar_y

    # Timing.

    def timed(self, act, region, mode="first", cap=60.0):
        """Seconds from act() (which returns the input's time) to the repaint of region."""
        rx, ry, rw, rh = region

        def over(r):
            _, x, y, w, h = r
            return x < rx + rw and rx < x + w and y < ry + rh and ry < y + h

        self.xin.drain()
        start = act()
        deadline = start + cap
        last_cpu, busy_until, seen = self.cpu(), time.perf_counter(), []
        while True:
            now = time.perf_counter()
            if now > deadline:
                raise TimedOut()
            seen += [r for r in self.xin.wait(0.01) if over(r)]
            if mode == "first" and seen:
                return seen[0][0] - start
            if self.proc.poll() is not None:
                raise Failure(f"the program exited with status {self.proc.returncode}")
            cpu = self.cpu()
            if cpu != last_cpu:
                last_cpu, busy_until = cpu, time.perf_counter()
            elif mode == "done" and seen and time.perf_counter() - busy_until > QUIET:
                # Ticks are counted at the end of the tick they stand for.
                ends = [r[0] for r in seen if r[0] <= busy_until + 1.0 / TICK]
                return (ends[-1] if ends else seen[0][0]) - start

    # A person's actions.

    def click(self, control):
        self.xin.click(*self.centre(control))

    def paste_into(self, control, path, cap):
        """The file's bytes offered by xclip, pasted over the box's text: seconds to painted."""
        offer(self.x, path)
        self.click(control)
        self.xin.key("ctrl+a")
        self.settle()
        return self.timed(lambda: self.xin.key("ctrl+v"), self.box(control), "done", cap)


def offer(x, path):
    """Lets xclip own the clipboard with a file's bytes, until someone else takes it."""
    subprocess.run(["xclip", "-i", "-selection", "clipboard", path], env=x.env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True, timeout=60)
    offer_ready(x)


def offer_ready(x):
    """Waits until a text owner (xclip, whose daemon takes over after a while) answers."""
    wait_for("xclip to own the clipboard",
             lambda: b"STRING" in x.run("xclip", "-o", "-selection", "clipboard", "-t",
                                        "TARGETS", check=False), timeout=60)


class Report:
    def __init__(self):
        self.rows = []

    def add(self, name, values, unit="ms", scale=1000.0, extra=""):
        shown = [f"{v * scale:.1f}" if isinstance(v, float) else v for v in values]
        numbers = [v for v in values if isinstance(v, float)]
        if numbers and len(numbers) == len(values):
            median = f"{statistics.median(numbers) * scale:.1f} {unit}"
        else:
            median = next(v for v in values if not isinstance(v, float))
        line = f"{name:<44} median {median:>14}   runs: {' '.join(shown)} {extra}"
        self.rows.append(line)
        print(line, flush=True)


def capped(cap):
    return f"> {cap:.0f} s"


def main():
    parser = argparse.ArgumentParser(description=__doc__.strip().splitlines()[0])
    parser.add_argument("program")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--cap", type=float, default=120.0)
    parser.add_argument("--only", default="")
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    only = set(filter(None, args.only.split(",")))

    def wanted(name):
        return not only or name in only

    x = XSession()
    os.environ.update(x.env)
    xin = XInput()
    work = tempfile.TemporaryDirectory(prefix="quorvel-latency-")
    log = os.path.join(work.name, "quorvel.log")
    report = Report()
    print(f"program {program} on {x.display}; {args.runs} runs, cap {args.cap:.0f} s", flush=True)

    def write(name, data):
        path = os.path.join(work.name, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def fresh():
        return Program(x, xin, program, log)

    try:
        if wanted("startup"):
            fp = first_paint.Xlib()
            painted = [first_paint.one_run(fp, program)[1] / 1000 for _ in range(args.runs * 3)]
            report.add("start to first paint", painted)

        if wanted("encode10"):
            text = write("text-10MB", document(10 * MB))
            encode, ctrl_end = [], []
            for _ in range(args.runs):
                p = fresh()
                try:
                    p.paste_into(L.PLAIN_BOX, text, args.cap)
                    p.settle()
                    encode.append(p.timed(lambda: p.xin.click(*p.centre(L.ENCODE_BUTTON)),
                                          p.box(L.ENCODED_BOX), "done", args.cap))
                    p.settle()
                    p.click(L.ENCODED_BOX)
                    p.xin.key("ctrl+Home")
                    p.settle()
                    ctrl_end.append(p.timed(lambda: p.xin.key("ctrl+End"),
                                            p.box(L.ENCODED_BOX), "first", args.cap))
                except TimedOut:
                    # Whichever step was under way ran out of time.
                    (encode if len(encode) == len(ctrl_end) else ctrl_end).append(
                        capped(args.cap))
                finally:
                    p.close()
            report.add("encode 10 MB to the lower box painted", encode)
            report.add("Ctrl+End in its 30 MB line", ctrl_end)

        for size in (3 * MB, 30 * MB):
            tag = f"{size // MB} MB"
            if not any(wanted(n) for n in (f"keys{size // MB}", "click", "scroll")):
                continue
            line = write(f"line-{tag}", one_line(size))
            p = fresh()
            try:
                p.paste_into(L.ENCODED_BOX, line, args.cap)
                p.settle()
                if wanted(f"keys{size // MB}"):
                    for where in ("end", "middle"):
                        if where == "end":
                            p.xin.key("ctrl+End")
                        else:
                            drag_thumb(p, L.ENCODED_BOX, to="middle")
                            p.settle()
                            p.click(L.ENCODED_BOX)
                        p.settle()
                        for key in ("x", "BackSpace"):
                            times = []
                            for _ in range(args.runs):
                                try:
                                    times.append(p.timed(lambda: p.xin.key(key),
                                                         p.box(L.ENCODED_BOX), "first", args.cap))
                                except TimedOut:
                                    times.append(capped(args.cap))
                                    break
                                p.settle()
                            report.add(f"key {key} at the {where} of a {tag} line", times)
                if size == 30 * MB and wanted("click"):
                    drag_thumb(p, L.ENCODED_BOX, to="middle")
                    p.settle()
                    cx, cy = p.centre(L.ENCODED_BOX)
                    times = []
                    for i in range(args.runs):
                        dx = -40 if i % 2 == 0 else 40
                        try:
                            times.append(p.timed(lambda: p.xin.click(cx + dx, cy),
                                                 p.box(L.ENCODED_BOX), "first", args.cap))
                        except TimedOut:
                            times.append(capped(args.cap))
                            break
                        p.settle()
                    report.add(f"click in the middle of a {tag} line", times)
                if size == 30 * MB and wanted("scroll"):
                    fps = []
                    for _ in range(max(1, args.runs // 2)):
                        fps.append(scroll_fps(p, L.ENCODED_BOX, args.cap))
                    report.add(f"drag the scroll bar across a {tag} line", fps, "frames/s", 1.0)
            finally:
                p.close()

        if wanted("text100"):
            text = write("text-100MB", document(100 * MB))
            p = fresh()
            try:
                for name, act in (
                        ("paste", lambda: p.paste_into(L.PLAIN_BOX, text, args.cap)),
                        ("encode", lambda: p.timed(lambda: p.xin.click(*p.centre(
                            L.ENCODE_BUTTON)), p.box(L.ENCODED_BOX), "done", args.cap)),
                        ("decode", lambda: p.timed(lambda: p.xin.click(*p.centre(
                            L.DECODE_BUTTON)), p.box(L.PLAIN_BOX), "done", args.cap))):
                    if name == "decode":
                        # A box set to the bytes it already holds is left alone, so the text
                        # the decoding gives back goes into an emptied box.
                        p.click(L.PLAIN_BOX)
                        p.xin.key("ctrl+a")
                        p.xin.key("Delete")
                    p.settle()
                    p.reset_peak()
                    try:
                        seconds = act()
                    except TimedOut:
                        report.add(f"100 MB of text: {name}", [capped(args.cap)])
                        break
                    report.add(f"100 MB of text: {name}", [seconds], "s", 1.0,
                               f"peak {p.peak_mb():.0f} MB")
            finally:
                p.close()

        if wanted("copy300"):
            text = write("text-100MB", document(100 * MB))
            p = fresh()
            try:
                p.paste_into(L.PLAIN_BOX, text, args.cap)
                p.settle()
                p.timed(lambda: p.xin.click(*p.centre(L.ENCODE_BUTTON)), p.box(L.ENCODED_BOX),
                        "done", args.cap)
                p.settle()
                p.click(L.ENCODED_BOX)
                p.xin.key("ctrl+a")
                p.settle()
                # One peak for the whole copy: Ctrl+C, then each format read out by another
                # program, as a person pasting it elsewhere would.
                p.reset_peak()
                p.xin.key("ctrl+c")
                p.settle()
                report.add("copy the 300 MB lower box: Ctrl+C", ["done"],
                           extra=f"peak {p.peak_mb():.0f} MB")
                out = os.path.join(work.name, "copied")
                for target in ("application/x-quorvel-bytes", "UTF8_STRING", "text/plain"):
                    start = time.perf_counter()
                    with open(out, "wb") as f:
                        subprocess.run(["xclip", "-o", "-selection", "clipboard", "-t", target],
                                       env=x.env, stdout=f, stderr=subprocess.DEVNULL,
                                       timeout=args.cap)
                    seconds = time.perf_counter() - start
                    p.settle()
                    report.add(f"  read out as {target}", [seconds], "s", 1.0,
                               f"{os.path.getsize(out)} bytes, peak so far {p.peak_mb():.0f} MB")
                    os.remove(out)
            except (TimedOut, subprocess.TimeoutExpired):
                report.add("copy the 300 MB lower box", [capped(args.cap)])
            finally:
                p.close()

        if wanted("encoded300"):
            form = write("encoded-300MB", encoded_document(300 * MB))
            p = fresh()
            try:
                p.reset_peak()
                try:
                    seconds = p.paste_into(L.ENCODED_BOX, form, args.cap)
                    report.add("300 MB encoded form: paste", [seconds], "s", 1.0,
                               f"peak {p.peak_mb():.0f} MB")
                    p.settle()
                    p.reset_peak()
                    seconds = p.timed(lambda: p.xin.click(*p.centre(L.DECODE_BUTTON)),
                                      p.box(L.PLAIN_BOX), "done", args.cap)
                    report.add("300 MB encoded form: decode", [seconds], "s", 1.0,
                               f"peak {p.peak_mb():.0f} MB")
                except TimedOut:
                    report.add("300 MB encoded form: paste or decode", [capped(args.cap)])
            finally:
                p.close()
    except Failure as failure:
        print(f"FAILED: {failure}", flush=True)
        with open(log, errors="replace") as f:
            print("program output:\n" + f.read())
        return 1
    finally:
        x.close()
        work.cleanup()
    print("\nsummary")
    for row in report.rows:
        print(row)
    return 0


def drag_thumb(p, control, to):
    """Drags a box's horizontal scroll bar's thumb from the track's left end (the caret at the
    line's start puts it there) to its middle or right end."""
    p.xin.key("ctrl+Home")
    p.settle()
    left, middle, right, y = p.hbar(control)
    p.xin.move(left, y)
    p.xin.button(True)
    target = middle if to == "middle" else right
    steps = 8
    for i in range(1, steps + 1):
        p.xin.move(left + (target - left) * i / steps, y)
        time.sleep(0.02)
    p.xin.button(False)


def scroll_fps(p, control, cap):
    """Drags the thumb across the track in small steps, each waiting for the box's repaint."""
    p.xin.key("ctrl+Home")
    p.settle()
    left, _, right, y = p.hbar(control)
    p.xin.move(left, y)
    p.xin.button(True)
    p.settle()
    steps = 60
    region = p.box(control)
    # The thumb reaches the track's end before the pointer reaches `right` (how far before
    # depends on the thumb's length and where it was grabbed); from there on a step moves
    # nothing and nothing is drawn, which ends the sweep. A step with no repaint before that,
    # in the first half of the track, means the box could not keep up at all.
    quiet = min(cap, 2.0)
    frames, start = 0, time.perf_counter()
    end = start
    try:
        for i in range(1, steps + 1):
            try:
                p.timed(lambda: p.xin.move(left + (right - left) * i / steps, y), region,
                        "first", quiet)
            except TimedOut:
                if i <= steps // 2:
                    return f"< {1 / quiet:.1f}"
                break
            frames, end = i, time.perf_counter()
    finally:
        p.xin.button(False)
    return frames / (end - start)


if __name__ == "__main__":
    sys.exit(main())
