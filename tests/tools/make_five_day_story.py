#!/usr/bin/env python3
"""Writes the five-day test story: a small data folder of its own (not a
copy of the committed story) whose day 1 has eleven choices, the eleventh
numbered 41, and whose days 2 to 5 have two each; its choice texts in an
order of their own; and the committed screen layouts with what five days
need (the button Day5, the tab Tab5; day 1's twelve endings scroll through
the endings screen's eleven rows). `lumitera check --data DIR` passes on it.

    tests/tools/make_five_day_story.py --out /tmp/five_days

The output depends on nothing but this file and the committed layouts, so
running it again gives the same files.
"""

import argparse
import copy
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[2]

# Per day, the marker numbers of its choices in story order, and which
# answer of each ends in its bad end (the other leads on).
DAYS = [
    ([1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 41], [1, 2, 1, 2, 1, 1, 2, 1, 2, 1, 2]),
    ([11, 12], [2, 1]),
    ([21, 22], [1, 1]),
    ([31, 32], [2, 2]),
    ([42, 43], [1, 2]),
]
PLACES = ["港", "坂道", "寺", "浜", "灯台"]
BACKGROUNDS = ["Haikei01", "Haikei02", "Haikei03", "Haikei05", "Haikei06"]


def day_files(day, markers, wrongs):
    """The script lines and the branch table of one day."""
    place = PLACES[day - 1]
    lines = []

    def say(text):
        lines.append(text)
        return len(lines) - 1

    say(f"{day}日目の朝、{place}に着いた。")
    say(f"{place}の風が、まだ冷たい。")
    table_markers, run_ends, rewinds, checkpoints, merges, never = [], [], [], [], [], []
    segments = []
    clear = None
    for k, (number, wrong) in enumerate(zip(markers, wrongs)):
        last = k == len(markers) - 1
        m = say(str(number))
        title = f"{place}の終わり{number}"
        if wrong == 1:
            # Answer 1 runs into the bad end; answer 2 leads on after it.
            say(f"第{number}問、一つ目の道を行く。")
            say(f"{place}で、何かがおかしいと気づく。")
            b1 = say(f"BADEND「{title}」")
            b2 = say(f"BADEND「{title}」")
            t = say(f"第{number}問、二つ目の道を選んだ。")
            if last:
                clear = say(lines[-1])
            else:
                checkpoints.append(say(f"{place}の道は、まだ続いている。（{number}）"))
        else:
            # Answer 1 leads on through a merge line; answer 2 runs into the bad end.
            say(f"第{number}問、一つ目の道を選んだ。")
            if last:
                clear = say(lines[-1])
                t = say(f"第{number}問、二つ目の道を行く。")
                say(f"{place}で、足がすくむ。")
                b1 = say(f"BADEND「{title}」")
                b2 = say(f"BADEND「{title}」")
                # Past the clear line the slider holds at the choice.
                segments.append([t, b2, m])
            else:
                merge = say("")
                t = say(f"第{number}問、二つ目の道を行く。")
                say(f"{place}で、足がすくむ。")
                b1 = say(f"BADEND「{title}」")
                b2 = say(f"BADEND「{title}」")
                target = say(f"{place}の道は、まだ続いている。（{number}）")
                merges.append([merge, target])
                checkpoints.append(target)
        table_markers.append({"line": m, "text": str(number), "answer1": m + 1, "answer2": t,
                              "wrong": wrong, "badEnd": [b1, b2]})
        run_ends.append(b2)
        rewinds.append([b2, m])
    never.append(say(""))
    table = {
        "day": day,
        "lines": len(lines),
        "clearLine": clear,
        "markers": table_markers,
        "runEnds": run_ends + [clear],
        "retryRewinds": rewinds,
        "autoAdvance": [],
        "checkpoints": checkpoints,
        "mergeJumps": merges,
        "slider": {"max": clear, "label": f"DAY {day}", "segments": segments},
        "neverShown": never,
    }
    if day == 5:
        table["clearTitle"] = "灯台の朝"
    cues = {
        "day": day,
        "background": [{"object": BACKGROUNDS[day - 1], "lines": [[0, len(lines) - 1]]}],
        "overlay": [{"object": "FadeStart", "lines": [0]}],
        "s": [], "k": [],
        "flags": {"KFadeS.FadeIn": [], "KFadeS.FadeStart": [], "KFadeK.FadeIn": [],
                  "KFadeK.FadeStart": []},
        "blood": {"ranges": [], "shake": [], "sound": []},
        "se": [],
        "music": {"start": [{"object": "BGM%02d" % day, "lines": [0]}], "fade": [], "end": []},
    }
    return lines, table, cues


def shifted(obj, dy, old, new):
    """A copy of a layout object moved down by dy, its names' `old` made `new`."""
    o = copy.deepcopy(obj)

    def walk(node):
        node["name"] = node["name"].replace(old, new)
        if "rect" in node:
            node["rect"][1] += dy
        for c in node.get("components", []):
            for key, value in list(c.items()):
                if isinstance(value, str) and value.startswith(old):
                    c[key] = value.replace(old, new)
        for child in node.get("children", []):
            walk(child)

    walk(o)
    return o


def layouts(out):
    src = ROOT / "data" / "layouts"
    (out / "layouts").mkdir(parents=True, exist_ok=True)
    for f in sorted(src.glob("*.json")):
        doc = json.loads(f.read_text(encoding="utf-8"))
        objs = doc["objects"]
        names = [o.get("name") for o in objs]
        if f.name == "Result.json":
            day5 = shifted(objs[names.index("Day4")], 0, "Day4", "Day5")
            day5["rect"] = [90, 1750, 420, 130]
            day5["children"][0]["rect"] = [90, 1790, 420, 56]
            day5["children"][0]["components"][0]["text"] = "5日目"
            day5["components"][2]["handler"] = "Day5"
            objs.insert(names.index("Day4") + 1, day5)
        if f.name == "Endings.json":
            tab5 = shifted(objs[names.index("Tab4")], 1600, "Tab4", "Tab5")
            tab5["components"][2]["day"] = 5
            tab5["children"][0]["components"][0]["text"] = "5日目"
            objs.insert(names.index("Tab4") + 1, tab5)
        text = "{\"objects\": [\n" + ",\n".join(
            "  " + json.dumps(o, ensure_ascii=False) for o in objs) + "\n]}\n"
        (out / "layouts" / f.name).write_text(text, encoding="utf-8")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", type=pathlib.Path, required=True)
    out = parser.parse_args().out
    out.mkdir(parents=True, exist_ok=True)
    for old in out.glob("Bun*"):
        old.unlink()
    rows = []
    for day, (markers, wrongs) in enumerate(DAYS, start=1):
        lines, table, cues = day_files(day, markers, wrongs)
        stem = "Bun%02d" % day
        (out / f"{stem}.txt").write_text("".join(l + "\n" for l in lines), encoding="utf-8")
        (out / f"{stem}.branch.json").write_text(
            json.dumps(table, ensure_ascii=False, indent=2) + "\n", encoding="utf-8")
        (out / f"{stem}.cues.json").write_text(
            json.dumps(cues, ensure_ascii=False, indent=2) + "\n", encoding="utf-8")
        for n in markers:
            rows.append(f"{n}\t{PLACES[day - 1]}で、どうする？（{n}）\t一つ目の道\t二つ目の道\n")
    # The rows in an order of their own: the story's last choices first.
    (out / "Sentaku.tsv").write_text("".join(reversed(rows)), encoding="utf-8")
    layouts(out)


main()
