#!/usr/bin/env python3
"""Takes the screenshots in docs/screenshots/ from the headless app.

Plays the committed story the way a reader does (taps the page-turn control,
answers the first choice of day 1 with its first answer, which ends the run
badly, then retries it and opens the menu, the backlog and the settings) and
saves the canvas at each sight, ads included, at a third of the canvas size
(360x640). A second run on a fresh store plays on through the retry to the bad
ends of day 1's first five choices and the day's clear, and shows the endings
screen half collected; a third plays to three pages with figures on them; the
staff roll is shown by an app started on it.

    tools/take_screenshots.py [--app build/default/lumitera] [--out docs/screenshots]
"""

import argparse
import json
import os
import struct
import subprocess
import sys
import tempfile
import zlib


class App:
    """The headless app, driven line by line through its script and trace."""

    def __init__(self, binary, workdir, extra=()):
        self.proc = subprocess.Popen(
            [binary, "--headless", "--seed", "1", "--store", os.path.join(workdir, "p.dat"),
             "--script", "-", "--trace", "-"] + list(extra),
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.events = []
        self.sync = 0

    def run(self, line):
        """Carries out one script line; returns the trace events it caused."""
        self.sync += 1
        mark = "sync %d" % self.sync
        self.proc.stdin.write(line + "\necho " + mark + "\n")
        self.proc.stdin.flush()
        caused = []
        while True:
            text = self.proc.stdout.readline()
            if not text:
                sys.exit("take_screenshots: the app stopped at: " + line)
            ev = json.loads(text)
            if ev["ev"] == "echo" and ev.get("text") == mark:
                break
            caused.append(ev)
        self.events += caused
        return caused

    def last(self, name):
        for ev in reversed(self.events):
            if ev["ev"] == name:
                return ev
        return None

    def turn_until(self, wanted, most=80):
        """Taps the page on until the page event `wanted` accepts has come."""
        for _ in range(most):
            for ev in self.run("wait 0.3\ntap NextPage\ntap NextPage"):
                if ev["ev"] == "page" and wanted(ev):
                    return ev
        sys.exit("take_screenshots: the story never got there")

    def play_to_run_end(self, answer, most=2000):
        """Turns pages and answers each choice with answer(marker line) until a
        run-end page shows; returns it."""
        return self.play_until(lambda page: page["GameEndF"], answer, most, "no run end")

    def play_to_line(self, line, answer, most=2000):
        """Turns pages and answers each choice with answer(marker line) until the
        page of `line` shows; returns it."""
        return self.play_until(lambda page: page["line"] == line, answer, most,
                               "line %d never came" % line)

    def play_until(self, done, answer, most, failure):
        """Turns pages, answering each choice with answer(marker line) and
        closing a checkpoint's interstitial, until done(page); returns that page."""
        page = self.last("page")
        for _ in range(most):
            if done(page):
                return page
            if page["choice"] is not None:
                caused = self.run("wait 0.75\ntap Sentaku%d\nframes 1" % answer(page["line"]))
            elif page["SceneNextF"]:
                caused = self.run("until page max 2")
            else:
                caused = self.run("frames 13\ntap NextPage\ntap NextPage\nframes 1")
            if any(ev["ev"] == "ad" and ev["event"] == "interstitial-shown" for ev in caused):
                self.run("wait 0.3\nclose-ad\nframes 1")  # a checkpoint's interstitial
            pages = [ev for ev in caused if ev["ev"] == "page"]
            if pages:
                page = pages[-1]
        sys.exit("take_screenshots: " + failure)

    def through_result(self):
        """Waits for the result screen and closes its interstitial."""
        self.run("until result max 5\nuntil ad event=interstitial-shown max 5\nwait 0.3\nclose-ad\nwait 1")

    def close(self):
        self.proc.stdin.write("quit\n")
        self.proc.stdin.close()
        self.proc.wait()


def read_png(path):
    data = open(path, "rb").read()
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour not in (2, 6):
                sys.exit("take_screenshots: unexpected PNG format in " + path)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    bpp = 4 if colour == 6 else 3
    raw, stride = zlib.decompress(idat), width * bpp
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(height):
        kind, row = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = row[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if kind == 1:
                row[x] = (row[x] + a) & 255
            elif kind == 2:
                row[x] = (row[x] + b) & 255
            elif kind == 3:
                row[x] = (row[x] + (a + b) // 2) & 255
            elif kind == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                row[x] = (row[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(row)
        prev = row
    return width, height, bpp, rows


def write_third(src, dst):
    """Saves `src` at a third of its size, each pixel the mean of a 3x3 block."""
    width, height, bpp, rows = read_png(src)
    out = []
    for y in range(0, height - 2, 3):
        r0, r1, r2 = rows[y], rows[y + 1], rows[y + 2]
        line = bytearray()
        for x in range(0, (width // 3) * 3, 3):
            for ch in range(4):
                if ch == 3 and bpp == 3:
                    line.append(255)
                    continue
                total = 0
                for dx in range(3):
                    k = (x + dx) * bpp + ch
                    total += r0[k] + r1[k] + r2[k]
                line.append((total + 4) // 9)
        out.append(line)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    raw = b"".join(b"\0" + bytes(r) for r in out)
    with open(dst, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width // 3, len(out), 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(here)
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--app", default=os.path.join(root, "build", "default", "lumitera"))
    ap.add_argument("--out", default=os.path.join(root, "docs", "screenshots"))
    args = ap.parse_args()
    if not os.access(args.app, os.X_OK):
        sys.exit("take_screenshots: no app at %s (build it first)" % args.app)
    os.makedirs(args.out, exist_ok=True)

    with tempfile.TemporaryDirectory() as work:
        def shoot(app, name):
            full = os.path.join(work, name)
            app.run("screenshot " + full)
            write_third(full, os.path.join(args.out, name))
            print(os.path.join(args.out, name))

        app = App(args.app, work)
        app.run("frames 1\nwait 0.9")
        shoot(app, "reveal.png")  # the first line half revealed
        app.run("wait 4")
        shoot(app, "page.png")  # the first page whole, the banner below
        app.turn_until(lambda p: p["choice"] is not None)
        app.run("wait 1")
        shoot(app, "choice.png")
        app.run("tap Sentaku1")
        app.turn_until(lambda p: p["GameEndF"])
        app.run("wait 0.4")
        shoot(app, "badend.png")  # fading to black
        app.run("until ad event=interstitial-shown max 5\nwait 0.5")
        shoot(app, "interstitial.png")  # over the result screen
        app.run("tap 985 115\nwait 1")  # its close control
        shoot(app, "result.png")  # with its ending line
        # The reader's comforts, over the page after the retried choice.
        app.run("tap Yarinaoshi\nuntil page max 5\nwait 1\ntap Sentaku2\nuntil page max 2\nwait 4")
        app.run("tap MenuButton\nwait 0.2")
        shoot(app, "menu.png")
        app.run("tap BacklogButton\nwait 0.2")
        shoot(app, "backlog.png")
        app.run("key escape\ntap MenuButton\ntap SettingsButton\ntap TextSizeUp\nwait 0.2")
        shoot(app, "settings.png")
        app.close()

        # The endings, on a store of their own (the settings above changed the text size).
        endings_work = os.path.join(work, "endings")
        os.makedirs(endings_work)
        table = json.load(open(os.path.join(root, "data", "Bun01.branch.json")))
        wrong = {m["line"]: m["wrong"] for m in table["markers"]}
        markers = [m["line"] for m in table["markers"]]
        app = App(args.app, endings_work)
        app.run("frames 1")
        for k in range(0, 5):  # the bad ends of the first five choices
            if k:
                app.run("tap Yarinaoshi\nuntil page max 3")
            app.play_to_run_end(lambda line: wrong[line] if line == markers[k] else 3 - wrong[line])
            app.through_result()
        app.run("tap Yarinaoshi\nuntil page max 3")
        app.play_to_run_end(lambda line: 3 - wrong[line])  # on to the clear
        app.through_result()
        app.run("tap EndingsButton\nuntil endings max 1\nwait 1")
        shoot(app, "endings.png")  # day 1 half collected
        app.close()

        # Three figures on their pages, each line revealed whole: 千早 on the lantern
        # slope, 汐里 with her lantern, and the double turned back over its shoulder (on
        # the way to the bad end of day 1's second choice).
        figures_work = os.path.join(work, "figures")
        os.makedirs(figures_work)
        app = App(args.app, figures_work)
        app.run("frames 1")
        route = {markers[0]: 3 - wrong[markers[0]], markers[1]: wrong[markers[1]]}
        for name, line in (("figure_chihaya.png", 35), ("figure_shiori.png", 49),
                           ("figure_double.png", 58)):
            app.play_to_line(line, lambda marker: route[marker])
            app.run("wait 4")
            shoot(app, name)
        app.close()

        roll = App(args.app, work, ["--screen", "Credits"])
        roll.run("frames 1\nwait 16")
        shoot(roll, "credits.png")  # the staff roll under way
        roll.close()


if __name__ == "__main__":
    main()
