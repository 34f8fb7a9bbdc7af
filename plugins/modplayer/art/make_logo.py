#!/usr/bin/env python3
"""Draws the MOD player's logo, player_logo.png (64 x 64, opaque).

The PNG beside this script is the editable source of the logo; the build
converts it (tools/picconv) and never runs this script. It uses the menu
shell's artwork helpers (menu/art/make_art.py). Run it again only to start
the logo over:

    python3 plugins/modplayer/art/make_logo.py
"""

import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "menu", "art"))
import make_art  # noqa: E402
from make_art import BLACK, WHITE, Canvas, idx, rounded_inside, shade  # noqa: E402

PURPLES = [idx(3, 1, 3), idx(2, 1, 3), idx(2, 0, 3), idx(1, 0, 2), idx(1, 0, 1)]
YELLOW = idx(7, 7, 0)
BAR_COLOURS = [idx(0, 6, 0), idx(0, 6, 0), idx(4, 7, 0), idx(7, 7, 0), idx(7, 4, 0), idx(7, 0, 0)]


def note_head(cx, cy):
    """An ellipse tilted up to the right."""
    head = set()
    t = math.radians(-25)
    for y in range(64):
        for x in range(64):
            dx, dy = x - cx, y - cy
            u = dx * math.cos(t) + dy * math.sin(t)
            v = -dx * math.sin(t) + dy * math.cos(t)
            if (u / 6.0) ** 2 + (v / 4.2) ** 2 <= 1.0:
                head.add((x, y))
    return head


def notes():
    """Two eighth notes joined by a beam."""
    shape = note_head(17, 37) | note_head(41, 33)
    for x, top, bottom in ((22, 10, 36), (46, 6, 32)):
        shape |= {(x + dx, y) for dx in (0, 1) for y in range(top, bottom + 1)}
    for i in range(5):
        for x in range(22, 48):
            y = 10 - round((x - 22) * 4 / 24) + i
            shape.add((x, y))
    return shape


def player_logo():
    c = Canvas(64, 64, ground=BLACK)
    inside = {(x, y) for y in range(64) for x in range(64) if rounded_inside(x, y, 0, 0, 63, 63, 9)}
    for (x, y) in inside:
        c.set(x, y, shade(PURPLES, (y + 0.3 * x) / 82.0))
    c.mask_outline({(x, y) for (x, y) in inside if rounded_inside(x, y, 1, 1, 62, 62, 8)}, WHITE)
    shape = notes()
    c.mask_outline(shape, BLACK)
    c.paint(shape, YELLOW)
    # A level meter along the bottom.
    for i, height in enumerate((4, 7, 10, 6, 9, 5, 8, 3)):
        x0 = 9 + i * 6
        for level in range(height):
            c.rect(x0, 57 - level, x0 + 3, 57 - level, BAR_COLOURS[min(level * len(BAR_COLOURS) // 10, 5)])
    return c


def main():
    make_art.HERE = HERE
    make_art.write_png("player_logo", player_logo())


if __name__ == "__main__":
    main()
