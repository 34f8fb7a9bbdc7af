#!/usr/bin/env python3
"""Draws the menu shell's pictures and synthesises its sound clips.

The PNG and WAV files it writes beside itself are the editable sources of
the artwork; the build converts them (tools/picconv) and never runs this
script. Run it again only to start the artwork over:

    python3 menu/art/make_art.py

Pictures are palette PNGs over the console's 3-3-2 palette (index =
r * 32 + g * 4 + b), index 239 marked transparent. Clips are 8-bit unsigned
mono WAV files at 11,025 samples a second.
"""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

TRANSPARENT = 239
BLACK = 0
WHITE = 255


def idx(r, g, b):
    return r * 32 + g * 4 + b


def level(v, top):
    return (v * 255 * 2 + top) // (2 * top)


def palette_rgb(i):
    return level(i >> 5, 7), level((i >> 2) & 7, 7), level(i & 3, 3)


YELLOW = idx(7, 7, 0)
ORANGE = idx(7, 5, 0)
DARK_ORANGE = idx(6, 3, 0)
RED = idx(7, 0, 0)
DARK_RED = idx(4, 0, 0)
GREEN = idx(0, 7, 0)
CYAN = idx(0, 7, 3)
MAGENTA = idx(7, 0, 3)
BLUE = idx(0, 0, 3)
GREY = idx(4, 4, 2)
LIGHT_GREY = idx(5, 5, 2)
PALE_GREY = idx(6, 6, 3)
DARK_GREY = idx(2, 2, 1)
BROWN_SHADOW = idx(3, 1, 0)
# Blues from light to dark, for the discs and the logo.
BLUES = [idx(3, 4, 3), idx(1, 3, 3), idx(0, 2, 3), idx(0, 1, 3), idx(0, 0, 3), idx(0, 0, 2)]


class Canvas:
    def __init__(self, w, h, ground=TRANSPARENT):
        self.w, self.h = w, h
        self.px = [[ground] * w for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def get(self, x, y):
        return self.px[y][x]

    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.set(x, y0, c)
            self.set(x, y1, c)
        for y in range(y0, y1 + 1):
            self.set(x0, y, c)
            self.set(x1, y, c)

    def mask_outline(self, mask, c):
        """Paints c on every pixel next to (8 ways) a pixel of mask."""
        for (x, y) in list(mask):
            for dy in (-1, 0, 1):
                for dx in (-1, 0, 1):
                    if (x + dx, y + dy) not in mask:
                        self.set(x + dx, y + dy, c)

    def paint(self, mask, c):
        for (x, y) in mask:
            self.set(x, y, c)


# ---- Letters ----------------------------------------------------------------

GLYPHS = {
    'A': ".###. #...# #...# ##### #...# #...# #...#",
    'C': ".###. #...# #.... #.... #.... #...# .###.",
    'E': "##### #.... #.... ####. #.... #.... #####",
    'F': "##### #.... #.... ####. #.... #.... #....",
    'H': "#...# #...# #...# ##### #...# #...# #...#",
    'I': ".###. ..#.. ..#.. ..#.. ..#.. ..#.. .###.",
    'K': "#...# #..#. #.#.. ##... #.#.. #..#. #...#",
    'L': "#.... #.... #.... #.... #.... #.... #####",
    'M': "#...# ##.## #.#.# #.#.# #...# #...# #...#",
    'N': "#...# #...# ##..# #.#.# #..## #...# #...#",
    'O': ".###. #...# #...# #...# #...# #...# .###.",
    'P': "####. #...# #...# ####. #.... #.... #....",
    'R': "####. #...# #...# ####. #.#.. #..#. #...#",
    'T': "##### ..#.. ..#.. ..#.. ..#.. ..#.. ..#..",
    'U': "#...# #...# #...# #...# #...# #...# .###.",
    'V': "#...# #...# #...# #...# #...# .#.#. ..#..",
    'W': "#...# #...# #...# #.#.# #.#.# #.#.# .#.#.",
    'X': "#...# #...# .#.#. ..#.. .#.#. #...# #...#",
    'Z': "##### ....# ...#. ..#.. .#... #.... #####",
    '0': ".###. #...# #..## #.#.# ##..# #...# .###.",
    '3': "##### ...#. ..#.. ...#. ....# #...# .###.",
    '7': "##### ....# ...#. ..#.. .#... .#... .#...",
    '.': "..... ..... ..... ..... ..... .##.. .##..",
    '-': "..... ..... ..... .###. ..... ..... .....",
    ' ': "..... ..... ..... ..... ..... ..... .....",
}


def glyph_rows(ch):
    return GLYPHS[ch].split()


def text_mask(text, x, y, col_widths, row_height, gap):
    """Pixels of text in the 5x7 letters, column j of a letter drawn
    col_widths[j] pixels wide and every row row_height pixels high."""
    mask = set()
    advance = sum(col_widths) + gap
    for n, ch in enumerate(text):
        left = x + n * advance
        for r, row in enumerate(glyph_rows(ch)):
            cx = left
            for j, bit in enumerate(row):
                if bit == '#':
                    for dx in range(col_widths[j]):
                        for dy in range(row_height):
                            mask.add((cx + dx, y + r * row_height + dy))
                cx += col_widths[j]
    return mask


def text_width(text, col_widths, gap):
    return len(text) * (sum(col_widths) + gap) - gap


BOLD = [2, 1, 2, 1, 2]
PLAIN = [1, 1, 1, 1, 1]


def outlined_text(canvas, text, y, row_height):
    """White capitals outlined in black, centred across the canvas."""
    x = (canvas.w - (text_width(text, BOLD, 1) + 2)) // 2 + 1
    mask = text_mask(text, x, y, BOLD, row_height, 1)
    canvas.mask_outline(mask, BLACK)
    canvas.paint(mask, WHITE)


# ---- Pictures ---------------------------------------------------------------

def label(word):
    c = Canvas(82, 16)
    outlined_text(c, word, 1, 2)
    return c


def titre():
    c = Canvas(268, 8)
    text = "ZORP FIRMWARE  V0.73"
    x = (c.w - (text_width(text, PLAIN, 1) + 1)) // 2
    mask = text_mask(text, x, 0, PLAIN, 1, 1)
    c.paint({(px + 1, py + 1) for (px, py) in mask}, WHITE)
    c.paint(mask, BLACK)
    # Rules on either side of the lettering.
    for x0, x1 in ((4, x - 8), (x + text_width(text, PLAIN, 1) + 8, c.w - 6)):
        for px in range(x0, x1 + 1):
            c.set(px, 3, DARK_GREY)
            c.set(px, 4, WHITE)
    return c


def rounded_inside(x, y, x0, y0, x1, y1, r):
    if x < x0 or x > x1 or y < y0 or y > y1:
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r + 0.5


def shade(ramp, t):
    t = min(max(t, 0.0), 0.999)
    return ramp[int(t * len(ramp))]


def big_logo():
    c = Canvas(64, 64)
    inside = {(x, y) for y in range(64) for x in range(64) if rounded_inside(x, y, 0, 0, 63, 63, 9)}
    for (x, y) in inside:
        c.set(x, y, shade(BLUES[:5], (y + 0.4 * x) / 80.0))
    c.mask_outline({(x, y) for (x, y) in inside if rounded_inside(x, y, 1, 1, 62, 62, 8)}, BLACK)
    # A planet with a ring in the upper part.
    cx, cy, rad = 31.5, 22.0, 11.0
    planet = set()
    for y in range(64):
        for x in range(64):
            d = math.hypot(x - cx, y - cy)
            if d <= rad:
                planet.add((x, y))
                lit = ((x - cx) * -0.6 + (y - cy) * -0.8) / rad
                c.set(x, y, YELLOW if lit > 0.25 else ORANGE if lit > -0.45 else DARK_ORANGE)
    c.set(26, 16, WHITE)
    c.set(27, 16, WHITE)
    c.set(26, 17, WHITE)
    for step in range(720):
        a = math.radians(step / 2.0)
        for k in (0.0, 0.7):
            x = cx + (19.0 + k) * math.cos(a)
            y = cy + (5.0 + k * 0.4) * math.sin(a) - 0.30 * (x - cx)
            behind = math.sin(a) < 0 and math.hypot(x - cx, y - cy) < rad
            if not behind:
                c.set(int(round(x)), int(round(y)), WHITE)
    # Lettering in the lower part.
    outlined_text(c, "ZORP", 44, 2)
    return c


def deco1():
    c = Canvas(12, 12)
    c.rect(1, 1, 11, 11, BROWN_SHADOW)
    c.rect(0, 0, 10, 10, WHITE)
    c.frame(0, 0, 10, 10, BLACK)
    c.rect(1, 1, 9, 2, BLUE)
    c.rect(8, 1, 9, 2, RED)
    c.rect(1, 3, 9, 3, BLACK)
    c.rect(2, 5, 6, 5, GREY)
    c.rect(2, 7, 8, 7, GREY)
    return c


def deco2():
    c = Canvas(12, 12)
    for (x, y) in ((9, 3), (6, 6), (9, 6), (3, 9), (6, 9), (9, 9)):
        c.set(x, y, BLACK)
        c.set(x + 1, y, GREY)
        c.set(x, y + 1, GREY)
        c.set(x + 1, y + 1, WHITE)
    return c


def gplogo():
    c = Canvas(32, 32)
    cx = cy = 15.5
    for y in range(32):
        for x in range(32):
            d = math.hypot(x - cx, y - cy)
            if d <= 15.6:
                c.set(x, y, BLACK)
            if d <= 14.6:
                c.set(x, y, shade(BLUES[1:], (x + y) / 62.0 + (d / 14.6) * 0.25))
            if 7.2 <= d <= 10.2:
                c.set(x, y, WHITE)
            if d <= 5.2:
                lit = ((x - cx) * -0.7 + (y - cy) * -0.7) / 5.2
                c.set(x, y, YELLOW if lit > 0.0 else ORANGE)
    c.set(13, 13, WHITE)
    c.set(14, 13, WHITE)
    c.set(13, 14, WHITE)
    # Sheen on the upper left of the disc.
    for y in range(32):
        for x in range(32):
            d = math.hypot(x - cx, y - cy)
            if 12.3 <= d <= 13.4 and x + y < 22:
                c.set(x, y, BLUES[0])
    return c


def gpfw_logo():
    c = Canvas(32, 32)
    body = {(x, y) for y in range(32) for x in range(32) if rounded_inside(x, y, 0, 1, 31, 21, 4)}
    c.paint(body, BLACK)
    c.paint({(x, y) for (x, y) in body if rounded_inside(x, y, 1, 2, 30, 20, 3)}, LIGHT_GREY)
    c.rect(2, 3, 28, 3, PALE_GREY)
    # The screen with colour bars.
    c.frame(8, 4, 23, 16, BLACK)
    for n, colour in enumerate((WHITE, YELLOW, CYAN, GREEN, MAGENTA, RED, BLUE)):
        c.rect(9 + 2 * n, 5, 10 + 2 * n, 15, colour)
    # Pad on the left, buttons on the right.
    c.rect(4, 8, 5, 13, BLACK)
    c.rect(2, 10, 7, 11, BLACK)
    c.rect(26, 8, 27, 9, RED)
    c.rect(27, 12, 28, 13, RED)
    c.set(26, 9, DARK_RED)
    c.set(27, 13, DARK_RED)
    c.rect(11, 18, 13, 18, GREY)
    c.rect(18, 18, 20, 18, GREY)
    # The letters FW below it.
    outlined_text(c, "FW", 24, 1)
    return c


def cursor():
    c = Canvas(108, 24)
    outer = {(x, y) for y in range(24) for x in range(108) if rounded_inside(x, y, 16, 0, 107, 23, 5)}
    inner = {(x, y) for y in range(24) for x in range(108) if rounded_inside(x, y, 20, 4, 103, 19, 2)}
    ring = outer - inner
    c.paint(ring, BLACK)
    c.paint({(x, y) for (x, y) in ring
             if rounded_inside(x, y, 17, 1, 106, 22, 4) and not rounded_inside(x, y, 19, 3, 104, 20, 2)},
            YELLOW)
    arrow = {(x, y) for y in range(24) for x in range(15) if x >= 1 and abs(y - 11.5) <= (14 - x) * 0.6}
    c.paint(arrow, BLACK)
    c.paint({(x, y) for (x, y) in arrow if x >= 2 and abs(y - 11.5) <= (14 - x) * 0.6 - 1.3}, YELLOW)
    return c


# ---- Clips ------------------------------------------------------------------

RATE = 11025


def clip(length, wave):
    out = []
    for n in range(length):
        t = n / RATE
        pos = n / (length - 1)
        v = wave(t, pos)
        edge = min(1.0, n / 8.0, (length - 1 - n) / 16.0)
        out.append(max(0, min(255, int(round(128 + 100 * edge * v)))))
    return bytes(out)


def choice_clip():
    return clip(505, lambda t, p: math.sin(2 * math.pi * 1760 * t) * math.exp(-5.0 * p))


def alert_clip():
    def wave(t, p):
        f = 988 if p < 0.45 else 1319
        local = p / 0.45 if p < 0.45 else (p - 0.45) / 0.55
        return math.sin(2 * math.pi * f * t) * math.exp(-2.5 * local)
    return clip(505, wave)


def changewindow_clip():
    def wave(t, p):
        # A falling sweep: the phase of a tone gliding from 1,800 to 300 Hz.
        duration = 1010 / RATE
        f0, f1 = 1800.0, 300.0
        phase = 2 * math.pi * (f0 * t + (f1 - f0) * t * t / (2 * duration))
        return math.sin(phase) * math.sin(math.pi * p)
    return clip(1010, wave)


# ---- Files ------------------------------------------------------------------

def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(name, canvas):
    raw = b"".join(b"\0" + bytes(row) for row in canvas.px)
    palette = b"".join(bytes(palette_rgb(i)) for i in range(256))
    alpha = bytes(0 if i == TRANSPARENT else 255 for i in range(TRANSPARENT + 1))
    data = (b"\x89PNG\r\n\x1a\n"
            + png_chunk(b"IHDR", struct.pack(">IIBBBBB", canvas.w, canvas.h, 8, 3, 0, 0, 0))
            + png_chunk(b"PLTE", palette)
            + png_chunk(b"tRNS", alpha)
            + png_chunk(b"IDAT", zlib.compress(raw, 9))
            + png_chunk(b"IEND", b""))
    with open(os.path.join(HERE, name + ".png"), "wb") as f:
        f.write(data)


def write_wav(name, samples):
    pad = b"\0" if len(samples) % 2 else b""
    fmt = struct.pack("<HHIIHH", 1, 1, RATE, RATE, 1, 8)
    body = (b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt
            + b"data" + struct.pack("<I", len(samples)) + samples + pad)
    with open(os.path.join(HERE, name + ".wav"), "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


def main():
    write_png("menu_titre", titre())
    write_png("BigLogo", big_logo())
    for name, word in (("menu_launcher", "LAUNCHER"), ("menu_explorer", "EXPLORER"),
                       ("menu_pclink", "PC-LINK"), ("menu_rflink", "RF-LINK"), ("menu_format", "FORMAT")):
        write_png(name, label(word))
    write_png("deco1", deco1())
    write_png("deco2", deco2())
    write_png("gplogo", gplogo())
    write_png("gpfw_logo", gpfw_logo())
    write_png("cursor", cursor())
    write_wav("sound_launcherchoice", choice_clip())
    write_wav("sound_alert", alert_clip())
    write_wav("sound_changewindow", changewindow_clip())


if __name__ == "__main__":
    main()
