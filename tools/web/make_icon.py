#!/usr/bin/python3
"""Paints the home-screen icon: a dusk sky over the sea, the sun on the horizon
and the lighthouse's light, as the game's first picture shows them.

Usage: make_icon.py OUT_DIR   (writes icon-48.png for the tab, icon-192.png and icon-512.png,
and icon-maskable-512.png: the same picture drawn at 80 %, so that a launcher's mask of any
shape cuts only sky and sea)
"""
import math
import os
import struct
import sys
import zlib


def png(path, size, pixel):
    rows = bytearray()
    for y in range(size):
        rows.append(0)
        for x in range(size):
            rows.extend(pixel(x / size, y / size))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def pixel(u, v):
    horizon = 0.62
    if v < horizon:
        sky = mix((24, 32, 62), (232, 150, 110), (v / horizon) ** 2.2)
        d = math.hypot(u - 0.38, (v - horizon) * 1.0)
        if d < 0.12:
            return mix((250, 228, 190), sky, max(0.0, (d - 0.1) / 0.02))
        glow = max(0.0, 1 - d / 0.45) ** 2 * 0.5
        sky = mix(sky, (255, 210, 160), glow)
        # the lighthouse's light
        if math.hypot(u - 0.8, v - 0.5) < 0.025:
            return (255, 244, 210)
        if 0.785 < u < 0.815 and 0.52 < v < horizon:
            return (214, 204, 190)
        return sky
    sea = mix((120, 84, 86), (18, 22, 40), ((v - horizon) / (1 - horizon)) ** 0.7)
    if abs(u - 0.38) < 0.09 * (1 - (v - horizon) * 1.5) and int(v * 90) % 3 == 0:
        sea = mix(sea, (250, 220, 180), 0.55)
    return sea


def maskable(u, v):
    # The picture at 80 % about its centre: the sun and the lighthouse stay
    # inside the circle a launcher keeps; the sky and the sea run on to the edges.
    return pixel(0.5 + (u - 0.5) / 0.8, min(0.999, max(0.0, 0.5 + (v - 0.5) / 0.8)))


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    icons = [(f"icon-{size}.png", size, pixel) for size in (48, 192, 512)]
    icons.append(("icon-maskable-512.png", 512, maskable))
    for name, size, paint in icons:
        path = os.path.join(out, name)
        if not os.path.exists(path) or os.path.getmtime(path) < os.path.getmtime(__file__):
            png(path, size, paint)


if __name__ == "__main__":
    main()
