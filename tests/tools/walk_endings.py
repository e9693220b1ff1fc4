#!/usr/bin/env python3
"""Plays every day of a data folder to each of its endings through the
headless app, as a reader would: each bad end by answering the earlier
choices right and its own wrong, then a retry; the clear last, then the next
day's button. Writes the whole trace (JSON Lines) and prints one summary line
per ending. The branch tables say where the choices are. Then it opens the
endings screen and each day's tab.

Exits 1 when the app does not do what the tables say: an ending missing or
counted wrong, a day's button not shown once the day before is cleared, a
tab that does not show its day, or the endings screen short of any ending.

    walk_endings.py LUMITERA DATA_DIR TRACE_OUT [--store FILE]
"""
import json, os, subprocess, sys, tempfile


def layout_rows(data):
    """The endings screen's rows, Row01, Row02, ..."""
    with open(os.path.join(data, "layouts", "Endings.json"), encoding="utf-8") as f:
        names = {o.get("name") for o in json.load(f)["objects"]}
    n = 1
    while "Row%02d" % n in names:
        yield n
        n += 1


def tables(data):
    days = []
    d = 1
    while os.path.exists(os.path.join(data, "Bun%02d.branch.json" % d)):
        with open(os.path.join(data, "Bun%02d.branch.json" % d), encoding="utf-8") as f:
            days.append(json.load(f))
        d += 1
    return days


class App:
    def __init__(self, exe, data, store, trace_out):
        self.p = subprocess.Popen([exe, "--headless", "--data", data, "--store", store,
                                   "--seed", "1", "--ads", "close=2"], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, text=True, encoding="utf-8")
        self.out = open(trace_out, "w", encoding="utf-8")
        self.n = 0
        self.last_page = None

    def run(self, lines):
        self.n += 1
        tag = "mark%d" % self.n
        self.p.stdin.write(lines + "\necho " + tag + "\n")
        self.p.stdin.flush()
        got = []
        while True:
            raw = self.p.stdout.readline()
            if not raw:
                raise SystemExit("the app ended early")
            ev = json.loads(raw)
            if ev.get("ev") == "echo" and ev.get("text") == tag:
                return got
            self.out.write(raw)
            got.append(ev)
            if ev.get("ev") == "page":
                self.last_page = ev

    def close(self):
        self.p.stdin.write("quit\n")
        self.p.stdin.close()
        self.p.wait()
        self.out.close()


FAULTS = []


def expect(ok, what):
    if not ok:
        FAULTS.append(what)


def play_day(app, t, summary, total, days):
    markers = {m["line"]: m for m in t["markers"]}
    order = sorted(markers)
    next_bad = 0
    for _ in range(20000):
        page = app.last_page
        line = page["line"]
        if page["choice"] is not None:
            m = markers[line]
            k = order.index(line)
            answer = m["wrong"] if k == next_bad else 3 - m["wrong"]
            app.run("wait 0.75\ntap Sentaku%d\nframes 1" % answer)
        elif page["GameEndF"]:
            evs = app.run("until result max 3")
            r = [e for e in evs if e["ev"] == "result"][-1]
            e = r["ending"] or {}
            expect(e.get("total") == total, "day %d line %d: total %s, not %d" % (t["day"], line, e.get("total"), total))
            expect(e.get("day") == t["day"], "day %d line %d: no ending" % (t["day"], line))
            if line == t["clearLine"]:
                shown = list(range(1, min(t["day"] + 1, days) + 1))
                expect(r["days"] == shown, "day %d cleared: day buttons %s, not %s" % (t["day"], r["days"], shown))
            summary.append("day %d line %d: %s | %s" % (t["day"], line,
                           json.dumps(r["text"], ensure_ascii=False),
                           json.dumps(r["ending"], ensure_ascii=False, sort_keys=True)))
            if line == t["clearLine"]:
                return
            app.run("tap Yarinaoshi\nuntil page max 3")
            next_bad += 1
        elif page["SceneNextF"]:
            app.run("until page max 2")
        else:
            app.run("frames 13\ntap NextPage\ntap NextPage\nframes 1")
    raise SystemExit("day %d did not end" % t["day"])


def main():
    exe, data, trace_out = sys.argv[1:4]
    store = sys.argv[5] if len(sys.argv) > 5 and sys.argv[4] == "--store" else None
    tmp = None
    if store is None:
        tmp = tempfile.TemporaryDirectory()
        store = os.path.join(tmp.name, "progress.dat")
    app = App(exe, data, store, trace_out)
    app.run("frames 2")
    summary = []
    days = tables(data)
    total = sum(len(t["markers"]) + 1 for t in days)
    for i, t in enumerate(days):
        play_day(app, t, summary, total, len(days))
        if i + 1 < len(days):
            app.run("tap Day%d\nuntil page max 1" % (i + 2))
            expect(app.last_page["day"] == i + 2 and app.last_page["line"] == 0,
                   "the button Day%d did not start its day" % (i + 2))
    evs = app.run("tap EndingsButton\nuntil endings max 2")
    shown = [e for e in evs if e["ev"] == "endings"]
    expect(len(shown) == 1, "the endings screen did not open")
    if shown:
        listed = shown[-1]["days"]
        expect(len(listed) == len(days), "the endings screen lists %d days" % len(listed))
        for d, t in zip(listed, days):
            n = len(t["markers"]) + 1
            expect(d["total"] == n and len(d["reached"]) == n and not d["locked"],
                   "the endings screen's day %d: %s" % (t["day"], d))
    for t in days:
        evs = app.run("tap Tab%d\nframes 1" % t["day"])
        on = [e for e in evs if e["ev"] == "active" and e["name"] == "Tab%dMark" % t["day"] and e["on"]]
        expect(len(on) == 1 or t["day"] == 1, "the tab Tab%d did not show its day" % t["day"])
    # A day with more endings than the screen has rows scrolls to its last,
    # and a row's replay then plays the ending that row shows.
    rows = sum(1 for _ in layout_rows(sys.argv[2]))
    for t in days:
        n = len(t["markers"]) + 1
        if n <= rows:
            continue
        app.run("tap Tab%d\nframes 1" % t["day"])
        evs = app.run("key wheel-down\nframes 1\nkey down\nframes 1")
        moved = [e for e in evs if e["ev"] == "endings-rows"]
        expect(bool(moved) and moved[-1]["first"] == n - rows and
               "クリア" in moved[-1]["titles"][-1],
               "day %d's endings did not scroll to the last: %s" % (t["day"], moved))
        app.run("tap Row%02dReplay\nuntil page max 3" % (rows - 1))
        last = t["markers"][-1]["line"]
        expect(app.last_page["day"] == t["day"] and app.last_page["line"] == last,
               "the replay of the scrolled row did not start at line %d" % last)
        break
    app.close()
    print("\n".join(summary))
    print("%d endings" % len(summary))
    for f in FAULTS:
        print("FAULT:", f, file=sys.stderr)
    expect(len(summary) == total, "%d endings reached of %d" % (len(summary), total))
    sys.exit(1 if FAULTS else 0)


main()
