#!/usr/bin/env python3
"""Draws the sample card's program icons, the firmware image's background
picture and synthesises its start-up sound.

The PNG and WAV files it writes beside itself are the editable sources; the
build converts them with tools/picconv --raw and never runs this script.
Run it again only to start the artwork over:

    python3 sample/art/make_sample_art.py

It draws with the menu shell's artwork helpers (menu/art/make_art.py): the
console's 3-3-2 palette, index 239 transparent.
"""

import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "menu", "art"))

import make_art as art  # noqa: E402

art.HERE = HERE  # its writers put the files beside this script

idx = art.idx
T = art.TRANSPARENT
BLACK, WHITE = art.BLACK, art.WHITE


def disc(c, cx, cy, r, colour):
    for y in range(c.h):
        for x in range(c.w):
            if math.hypot(x - cx, y - cy) <= r:
                c.set(x, y, colour)


def line(c, x0, y0, x1, y1, colour, width=1):
    steps = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
    for i in range(steps + 1):
        t = i / steps
        x, y = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
        for dy in range(width):
            for dx in range(width):
                c.set(int(round(x)) + dx, int(round(y)) + dy, colour)


# ---- Icons ------------------------------------------------------------------

PAINT_COLOURS = [idx(7, 0, 0), idx(7, 7, 0), idx(0, 6, 0), idx(0, 2, 3)]


def paint_frame(n):
    """A painter's palette; the brush dabs a new colour in each frame."""
    c = art.Canvas(32, 32)
    board = {(x, y) for y in range(32) for x in range(32)
             if ((x - 15) / 14.5) ** 2 + ((y - 17) / 11.5) ** 2 <= 1.0}
    hole = {(x, y) for (x, y) in board if math.hypot(x - 21, y - 22) <= 2.6}
    c.paint(board - hole, idx(6, 4, 1))
    c.mask_outline(board - hole, BLACK)
    for i, colour in enumerate(PAINT_COLOURS):
        px, py = 7 + 6 * i, 13 + (2 if i % 2 else 0)
        disc(c, px, py, 2.4, colour if i <= n else idx(5, 3, 1))
    # The brush, its tip on the newest colour.
    tx, ty = 7 + 6 * n, 12 + (2 if n % 2 else 0)
    line(c, tx + 2, ty - 3, tx + 9, ty - 11, idx(4, 2, 0), 2)
    line(c, tx, ty - 1, tx + 2, ty - 3, PAINT_COLOURS[n], 2)
    return c


def clock_icon():
    """A desk clock; its face and hands in colours other than 3, which the
    GXF file uses as its transparent colour."""
    c = art.Canvas(32, 32)
    disc(c, 15.5, 15.5, 15.0, BLACK)
    disc(c, 15.5, 15.5, 13.5, idx(7, 7, 2))
    for h in range(12):
        a = h * math.pi / 6
        c.set(int(round(15.5 + 11 * math.sin(a))), int(round(15.5 - 11 * math.cos(a))), BLACK)
    line(c, 15.5, 15.5, 15.5, 6.0, BLACK, 2)
    line(c, 15.5, 15.5, 22.0, 18.0, idx(6, 0, 0), 2)
    return c


def puzzle_icon():
    """Four falling blocks."""
    c = art.Canvas(32, 32)
    cells = [((1, 5), idx(0, 6, 3)), ((2, 5), idx(0, 6, 3)), ((3, 5), idx(0, 6, 3)), ((2, 4), idx(0, 6, 3)),
             ((0, 6), idx(7, 4, 0)), ((1, 6), idx(7, 4, 0)), ((0, 5), idx(7, 4, 0)), ((0, 4), idx(7, 4, 0)),
             ((4, 5), idx(6, 0, 2)), ((4, 6), idx(6, 0, 2)), ((5, 6), idx(6, 0, 2)), ((6, 6), idx(6, 0, 2)),
             ((3, 1), idx(7, 7, 0)), ((4, 1), idx(7, 7, 0)), ((3, 2), idx(7, 7, 0)), ((4, 2), idx(7, 7, 0))]
    for (cx, cy), colour in cells:
        x0, y0 = 2 + cx * 4, 2 + cy * 4
        c.rect(x0, y0, x0 + 3, y0 + 3, colour)
        c.frame(x0, y0, x0 + 3, y0 + 3, BLACK)
    return c


def racer_frame(n):
    """A racing car; its wheels turn from one frame to the next."""
    c = art.Canvas(32, 32)
    road = idx(2, 2, 1)
    c.rect(0, 25, 31, 31, road)
    for x in range(0, 32, 8):
        c.rect(x + (4 * n), 28, x + (4 * n) + 3, 28, WHITE)
    body = idx(6, 0, 0)
    c.rect(3, 14, 28, 20, body)
    c.rect(10, 9, 21, 14, body)
    c.rect(12, 10, 19, 13, idx(3, 5, 3))
    c.frame(3, 14, 28, 20, BLACK)
    for wx in (8, 23):
        disc(c, wx, 21, 3.6, BLACK)
        a = n * math.pi / 4
        c.set(int(round(wx + 2 * math.cos(a))), int(round(21 + 2 * math.sin(a))), WHITE)
        c.set(int(round(wx - 2 * math.cos(a))), int(round(21 - 2 * math.sin(a))), WHITE)
    return c


def stars_frame(n):
    """Three stars that twinkle in turn."""
    c = art.Canvas(32, 32)
    c.rect(0, 0, 31, 31, idx(0, 0, 1))
    for i, (sx, sy) in enumerate(((8, 9), (22, 7), (15, 22))):
        r = 5 if i == n else 3
        colour = idx(7, 7, 3) if i == n else idx(5, 5, 2)
        line(c, sx - r, sy, sx + r, sy, colour)
        line(c, sx, sy - r, sx, sy + r, colour)
        if i == n:
            line(c, sx - 2, sy - 2, sx + 2, sy + 2, colour)
            line(c, sx - 2, sy + 2, sx + 2, sy - 2, colour)
    return c


def snake_icon():
    """A 24 x 24 icon: a green snake and an apple."""
    c = art.Canvas(24, 24)
    path = [(3, 18), (3, 12), (9, 12), (9, 6), (17, 6), (17, 15)]
    for (x0, y0), (x1, y1) in zip(path, path[1:]):
        line(c, x0, y0, x1, y1, idx(0, 5, 0), 3)
    c.rect(16, 15, 19, 17, idx(0, 7, 0))
    c.set(19, 16, BLACK)
    disc(c, 8, 19, 2.5, idx(7, 0, 0))
    return c


# ---- Background picture and start-up sound ----------------------------------

def background():
    """Night sky over hills: it shows around the windows (they cover the
    rest). Opaque everywhere, since a transparent pixel would keep whatever
    the page showed before."""
    c = art.Canvas(320, 240, BLACK)
    sky = [idx(0, 0, 1), idx(0, 1, 1), idx(0, 1, 2), idx(0, 2, 2), idx(1, 3, 2)]
    for y in range(240):
        for x in range(320):
            # Bands from the top down, dithered where they meet.
            pos = y * (len(sky) - 1) / 200.0
            band = min(len(sky) - 1, int(pos + (0.5 if (x + y) % 2 else 0.0)))
            c.set(x, y, sky[band])
    seed = 7
    for _ in range(160):
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        x, y = seed % 320, (seed >> 9) % 170
        c.set(x, y, WHITE if seed & 1 else idx(6, 6, 2))
    for x in range(320):
        top = int(205 + 14 * math.sin(x / 37.0) + 6 * math.sin(x / 11.0))
        for y in range(top, 240):
            c.set(x, y, idx(0, 3 if (x + y) % 5 else 2, 0))
    return c


def start_sound():
    """A rising chime of four notes, 1.5 seconds."""
    notes = (523.25, 659.25, 783.99, 1046.5)
    length = 16538

    def wave(t, p):
        # Each note starts a quarter later and rings on, fading.
        v = 0.0
        for j in range(min(3, int(p * 4)) + 1):
            v += math.sin(2 * math.pi * notes[j] * t) * math.exp(-1.6 * (p * 4 - j)) * 0.45
        return v
    return art.clip(length, wave)


def main():
    for n in range(4):
        art.write_png("paint%d" % n, paint_frame(n))
    art.write_png("clock", clock_icon())
    art.write_png("puzzle", puzzle_icon())
    for n in range(2):
        art.write_png("racer%d" % n, racer_frame(n))
    for n in range(3):
        art.write_png("stars%d" % n, stars_frame(n))
    art.write_png("snake", snake_icon())
    art.write_png("background", background())
    art.write_wav("start", start_sound())


if __name__ == "__main__":
    main()
