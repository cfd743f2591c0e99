#!/usr/bin/env python3
"""Draws the toolbar bitmap and the icons of Mosaiker into res/images/.

The images are 16-colour pixel art on a transparent background, written as
PNG with nothing but the standard library, so running the script again
gives the same files byte for byte.

    python3 res/make_images.py
"""
import os
import struct
import zlib

# The 16 colours of the classic desktop palette, by letter; "." is clear.
PALETTE = {
    ".": None,
    "K": (0, 0, 0),
    "r": (128, 0, 0),
    "G": (0, 128, 0),
    "o": (128, 128, 0),
    "b": (0, 0, 128),
    "m": (128, 0, 128),
    "c": (0, 128, 128),
    "s": (192, 192, 192),
    "g": (128, 128, 128),
    "R": (255, 0, 0),
    "L": (0, 255, 0),
    "Y": (255, 255, 0),
    "B": (0, 0, 255),
    "M": (255, 0, 255),
    "C": (0, 255, 255),
    "W": (255, 255, 255),
}


class Image:
    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.rows = [["."] * width for _ in range(height)]

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.rows[y][x] = colour

    def fill(self, x0, y0, x1, y1, colour):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, colour)

    def frame(self, x0, y0, x1, y1, colour):
        for x in range(x0, x1 + 1):
            self.put(x, y0, colour)
            self.put(x, y1, colour)
        for y in range(y0, y1 + 1):
            self.put(x0, y, colour)
            self.put(x1, y, colour)

    def art(self, x0, y0, lines):
        for dy, line in enumerate(lines):
            for dx, ch in enumerate(line):
                if ch != ".":
                    self.put(x0 + dx, y0 + dy, ch)

    def paste(self, other, x0, y0):
        for y in range(other.height):
            for x in range(other.width):
                if other.rows[y][x] != ".":
                    self.put(x0 + x, y0 + y, other.rows[y][x])

    def png(self):
        raw = b""
        for row in self.rows:
            raw += b"\x00"
            for ch in row:
                rgb = PALETTE[ch]
                raw += bytes(rgb + (255,)) if rgb else b"\x00\x00\x00\x00"

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
                + chunk(b"IEND", b""))


def page(img, x0, y0, x1, y1, lines=True):
    """A sheet of paper with lines of text."""
    img.fill(x0, y0, x1, y1, "W")
    img.frame(x0, y0, x1, y1, "K")
    if lines:
        for y in range(y0 + 2, y1 - 1, 2):
            img.fill(x0 + 2, y, x1 - 2, y, "b")


def scissors():
    img = Image(16, 16)
    img.art(0, 0, [
        "................",
        "...K.......K....",
        "...K.......K....",
        "...KK.....KK....",
        "....K.....K.....",
        "....KK...KK.....",
        ".....K...K......",
        ".....KK.KK......",
        "......KKK.......",
        ".......K........",
        "......b.b.......",
        "..bbbb...bbbb...",
        ".b...b...b...b..",
        ".b...b...b...b..",
        "..bbb.....bbb...",
        "................",
    ])
    return img


def copy_pages():
    img = Image(16, 16)
    page(img, 1, 1, 9, 11)
    page(img, 6, 5, 14, 15)
    return img


def clipboard():
    img = Image(16, 16)
    img.fill(1, 2, 11, 15, "o")
    img.frame(1, 2, 11, 15, "K")
    img.fill(4, 1, 8, 3, "s")
    img.frame(4, 1, 8, 3, "K")
    page(img, 6, 6, 14, 15)
    return img


def form_with_pen():
    img = Image(16, 16)
    page(img, 0, 1, 10, 15, lines=False)
    for y in (3, 6, 9, 12):
        img.fill(2, y, 3, y, "b")
        img.frame(5, y - 1, 8, y + 1, "g")
    # The pen lies across the form's right edge, its tip on the last field.
    img.art(6, 1, [
        "........KK",
        ".......KYYK",
        "......KYYK.",
        ".....KYYK..",
        "....KYYK...",
        "...KYYK....",
        "..KYYK.....",
        "..KsK......",
        ".KK........",
        ".K.........",
    ])
    return img


def exclamation():
    img = Image(16, 16)
    img.art(0, 0, [
        "................",
        "......rrrr......",
        ".....rRRRRr.....",
        ".....rRRRRr.....",
        ".....rRRRRr.....",
        "......rRRr......",
        "......rRRr......",
        "......rRRr......",
        "......rRRr......",
        ".......rr.......",
        "................",
        "......rrrr......",
        ".....rRRRRr.....",
        ".....rRRRRr.....",
        "......rrrr......",
        "................",
    ])
    return img


def question():
    img = Image(16, 16)
    img.art(0, 0, [
        "................",
        "....KKKKKKK.....",
        "...KYYYYYYYK....",
        "..KYYKKKKKYYK...",
        "..KYYK...KYYK...",
        "...KK...KYYK....",
        ".......KYYK.....",
        "......KYYK......",
        "......KYYK......",
        "......KYYK......",
        ".......KK.......",
        "................",
        "......KKKK......",
        "......KYYK......",
        "......KYYK......",
        "......KKKK......",
    ])
    return img


def toolbar():
    img = Image(96, 16)
    for i, button in enumerate([scissors, copy_pages, clipboard, form_with_pen, exclamation, question]):
        img.paste(button(), 16 * i, 0)
    return img


def plus_on_disc(size):
    """The application: a white plus sign on a blue disc."""
    img = Image(size, size)
    c = (size - 1) / 2.0
    r = size / 2.0 - 0.5
    for y in range(size):
        for x in range(size):
            d = ((x - c) ** 2 + (y - c) ** 2) ** 0.5
            if d <= r - 1.2:
                img.put(x, y, "B")
            elif d <= r:
                img.put(x, y, "b")
    arm = max(1, size // 10)  # half the bar's thickness
    reach = int(size * 0.32)
    mid = size // 2
    img.fill(mid - reach, mid - arm, mid + reach - 1, mid + arm - 1, "W")
    img.fill(mid - arm, mid - reach, mid + arm - 1, mid + reach - 1, "W")
    return img


FONT_3X5 = {
    "D": ["KK.", "K.K", "K.K", "K.K", "KK."],
    "O": [".K.", "K.K", "K.K", "K.K", ".K."],
    "C": [".KK", "K..", "K..", "K..", ".KK"],
}


def document(size):
    """The document type: a page with a folded corner, marked DOC."""
    img = Image(size, size)
    x0, x1 = size // 8, size - size // 8 - 1
    y0, y1 = 0, size - 1
    fold = size // 4
    img.fill(x0, y0, x1, y1, "W")
    img.frame(x0, y0, x1, y1, "K")
    # The folded corner at the top right.
    for i in range(fold):
        for x in range(x1 - fold + 1 + i + 1, x1 + 1):
            img.put(x, y0 + i, ".")
        img.put(x1 - fold + 1 + i, y0 + i, "K")
    img.fill(x1 - fold + 1, y0 + fold, x1, y0 + fold, "K")
    img.fill(x1 - fold + 1, y0, x1 - fold + 1, y0 + fold, "K")
    for i in range(1, fold):
        img.fill(x1 - fold + 2, y0 + i, x1 - fold + 1 + i - 1, y0 + i, "s")
    if size >= 32:
        scale = 2
        x = x0 + 3
        y = size // 2 - 3
        for ch in "DOC":
            for dy, line in enumerate(FONT_3X5[ch]):
                for dx, p in enumerate(line):
                    if p != ".":
                        img.fill(x + dx * scale, y + dy * scale, x + dx * scale + scale - 1,
                                 y + dy * scale + scale - 1, "B")
            x += 4 * scale
        for yy in range(y + 12, y1 - 2, 3):
            img.fill(x0 + 3, yy, x1 - 3, yy, "g")
    else:
        for yy in range(y0 + fold + 2, y1 - 1, 2):
            img.fill(x0 + 2, yy, x1 - 2, yy, "B" if yy == y0 + fold + 2 else "g")
    return img


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "images")
    os.makedirs(out, exist_ok=True)
    images = {
        "toolbar128.png": toolbar(),
        "icon128_32.png": plus_on_disc(32),
        "icon128_16.png": plus_on_disc(16),
        "icon129_32.png": document(32),
        "icon129_16.png": document(16),
    }
    for name, img in images.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(img.png())


if __name__ == "__main__":
    main()
