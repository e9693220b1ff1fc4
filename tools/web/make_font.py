#!/usr/bin/python3
"""Cuts Noto Sans CJK JP down to the letters the game can show.

Usage: make_font.py --out FILE.woff2 [--font FILE] [--index N] [--head FILE:N]... PATH...

Every letter of the text files under the paths (folders or files: the story,
the layouts and the sources of the interface), of the first N lines of each
--head file, and all of printable ASCII (or, with --no-ascii, its digits) go in. The subset is made again only
when the set of letters changed.
"""
import argparse
import os
import sys

TEXT_SUFFIXES = {".txt", ".tsv", ".json", ".md", ".cpp", ".h", ".in", ".js", ".mjs", ".html", ".css"}


def letters_of(folders, heads=(), ascii=True):
    seen = set(chr(c) for c in range(0x20, 0x7F)) if ascii else set(" 0123456789")
    # The ellipsis, the ideographic space and the replacement letter are shown
    # by the engine itself.
    seen.update("\u2026\u3000\ufffd")
    keep = lambda text: (c for c in text if c >= " " and not ("\ud800" <= c <= "\udfff"))
    for head in heads:
        path, lines = head.rsplit(":", 1)
        with open(path, encoding="utf-8", errors="ignore") as f:
            for _ in range(int(lines)):
                seen.update(keep(f.readline()))
    for folder in folders:
        if os.path.isfile(folder):
            with open(folder, encoding="utf-8", errors="ignore") as f:
                seen.update(keep(f.read()))
            continue
        for base, _dirs, files in os.walk(folder):
            for name in sorted(files):
                if os.path.splitext(name)[1] not in TEXT_SUFFIXES:
                    continue
                with open(os.path.join(base, name), encoding="utf-8", errors="ignore") as f:
                    seen.update(c for c in f.read() if c >= " " and not ("\ud800" <= c <= "\udfff"))
    return "".join(sorted(seen))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--out", required=True)
    p.add_argument("--font", default="/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc")
    p.add_argument("--index", type=int, default=0, help="face of the collection (0: JP)")
    p.add_argument("--head", action="append", default=[], help="FILE:N, the first N lines of FILE")
    p.add_argument("--no-ascii", action="store_true", help="of printable ASCII, only the digits and the space")
    p.add_argument("folders", nargs="*")
    a = p.parse_args()

    text = letters_of(a.folders, a.head, not a.no_ascii)
    stamp = a.out + ".letters"
    if os.path.exists(a.out) and os.path.exists(stamp):
        with open(stamp, encoding="utf-8") as f:
            if f.read() == text:
                return 0

    from fontTools import subset

    options = subset.Options()
    options.flavor = "woff2"
    options.font_number = a.index
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.notdef_outline = True
    font = subset.load_font(a.font, options)
    sub = subset.Subsetter(options)
    sub.populate(text=text)
    sub.subset(font)
    tmp = a.out + ".tmp"
    subset.save_font(font, tmp, options)
    os.replace(tmp, a.out)
    with open(stamp, "w", encoding="utf-8") as f:
        f.write(text)
    print(f"font subset: {len(text)} letters, {os.path.getsize(a.out)} bytes", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
