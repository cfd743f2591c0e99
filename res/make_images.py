#!/usr/bin/env python3
"""Draws the toolbar bitmap and the icons of Mosaiker.

res/images/ gets the window program's resources: 16-colour pixel art on a
transparent background, the toolbar also at twice the size (@2x) for
screens of twice the pixels. data/icons/hicolor/ gets the application icon for
the desktop's icon theme: the same pixel art at 16 and 32 pixels, smoothed
edges from 48 pixels up, and an SVG of the same shapes. Everything is
written with nothing but the standard library, so running the script again
gives the same files byte for byte.

    python3 res/make_images.py [ROOT]

ROOT is the project folder (by default the one this script is in); a test
draws into a temporary ROOT and compares.
"""
import os
import struct
import sys
import zlib

# The desktop id: the name of the icon, the desktop entry and the metainfo.
APP_ID = "io.github.mosaiker.Mosaiker"
THEME_SIZES = (16, 32, 48, 64, 128, 256)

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
        return rgba_png(self.width, self.height,
                        [[PALETTE[ch] + (255,) if PALETTE[ch] else (0, 0, 0, 0) for ch in row] for row in self.rows])


def rgba_png(width, height, rows):
    """A PNG of 8-bit RGBA pixels, rows of (r, g, b, a) tuples."""
    raw = b""
    for row in rows:
        raw += b"\x00" + b"".join(bytes(p) for p in row)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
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


def page_with_magnifier():
    img = Image(16, 16)
    page(img, 1, 0, 10, 12)
    # The lens lies over the page's lower right corner, its handle beyond.
    img.art(5, 5, [
        "..KKKK.....",
        ".KCCWCK....",
        "KCCCCWCK...",
        "KCCCCCCK...",
        "KCCCCCCK...",
        ".KCCCCK....",
        "..KKKKoK...",
        ".......ooK.",
        "........ooK",
        ".........KK",
    ])
    return img


def scale2x(src):
    """The pixel art at twice its size, its edges drawn anew (Scale2x): each
    pixel becomes four, and a corner takes the colour of the two neighbours
    it lies between where they agree, so slopes stay slopes instead of
    growing steps. No colour is made that the art does not have."""
    out = Image(2 * src.width, 2 * src.height)

    def at(x, y):
        x = min(max(x, 0), src.width - 1)
        y = min(max(y, 0), src.height - 1)
        return src.rows[y][x]

    for y in range(src.height):
        for x in range(src.width):
            p, a, b, c, d = at(x, y), at(x, y - 1), at(x + 1, y), at(x - 1, y), at(x, y + 1)
            e0 = a if c == a and c != d and a != b else p
            e1 = b if a == b and a != c and b != d else p
            e2 = c if d == c and d != b and c != a else p
            e3 = d if b == d and b != a and d != c else p
            out.put(2 * x, 2 * y, e0)
            out.put(2 * x + 1, 2 * y, e1)
            out.put(2 * x, 2 * y + 1, e2)
            out.put(2 * x + 1, 2 * y + 1, e3)
    return out


TOOLBAR_BUTTONS = [scissors, copy_pages, clipboard, form_with_pen, exclamation, page_with_magnifier, question]


def toolbar(scale=1):
    """The strip of the toolbar's buttons; at scale 2 each button is drawn
    at twice its size on its own, for screens of twice the pixels."""
    side = 16 * scale
    img = Image(side * len(TOOLBAR_BUTTONS), side)
    for i, button in enumerate(TOOLBAR_BUTTONS):
        art = button()
        img.paste(art if scale == 1 else scale2x(art), side * i, 0)
    return img


def plus_geometry(size):
    """The plus sign's half thickness, half length and centre, in pixels."""
    return max(1, size // 10), int(size * 0.32), size // 2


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
    arm, reach, mid = plus_geometry(size)
    img.fill(mid - reach, mid - arm, mid + reach - 1, mid + arm - 1, "W")
    img.fill(mid - arm, mid - reach, mid + arm - 1, mid + reach - 1, "W")
    return img


def disc_rim(size):
    """The dark rim's width: 1.2 pixels at 32, in proportion above."""
    return size * 1.2 / 32


SMOOTH_SAMPLES = 4  # per pixel and axis


def plus_on_disc_smooth(size):
    """The application icon for large sizes: the shapes of plus_on_disc,
    each pixel covered in proportion to the samples that fall in a shape,
    so the disc's edge is smooth and the plus, on whole pixels, stays sharp."""
    n = SMOOTH_SAMPLES
    centre = size / 2.0
    outer = size / 2.0 - 0.5
    inner = outer - disc_rim(size)
    arm, reach, mid = plus_geometry(size)

    def colour(px, py):
        if ((mid - reach <= px < mid + reach and mid - arm <= py < mid + arm)
                or (mid - arm <= px < mid + arm and mid - reach <= py < mid + reach)):
            return PALETTE["W"]
        d = ((px - centre) ** 2 + (py - centre) ** 2) ** 0.5
        if d <= inner:
            return PALETTE["B"]
        if d <= outer:
            return PALETTE["b"]
        return None

    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            sums = [0, 0, 0]
            count = 0
            for j in range(n):
                for i in range(n):
                    rgb = colour(x + (i + 0.5) / n, y + (j + 0.5) / n)
                    if rgb:
                        count += 1
                        for k in range(3):
                            sums[k] += rgb[k]
            if count == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple((s * 2 + count) // (2 * count) for s in sums)
                           + ((255 * count * 2 + n * n) // (2 * n * n),))
        rows.append(row)
    return rgba_png(size, size, rows)


def plus_on_disc_svg():
    """The same shapes as an SVG, in the pixels of the 256-pixel icon."""
    size = 256
    arm, reach, mid = plus_geometry(size)
    outer = size / 2.0 - 0.5
    inner = outer - disc_rim(size)

    def hexrgb(letter):
        return "#%02x%02x%02x" % PALETTE[letter]

    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n'
            '  <title>Mosaiker</title>\n'
            '  <circle cx="%g" cy="%g" r="%g" fill="%s"/>\n'
            '  <circle cx="%g" cy="%g" r="%g" fill="%s"/>\n'
            '  <path fill="%s" d="M%d %dh%dv%dh-%dz M%d %dh%dv%dh-%dz"/>\n'
            '</svg>\n') % (
                size, size, size, size,
                size / 2, size / 2, outer, hexrgb("b"),
                size / 2, size / 2, round(inner, 3), hexrgb("B"),
                hexrgb("W"),
                mid - reach, mid - arm, 2 * reach, 2 * arm, 2 * reach,
                mid - arm, mid - reach, 2 * arm, 2 * reach, 2 * arm)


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
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    files = {
        "res/images/toolbar128.png": toolbar().png(),
        "res/images/toolbar128@2x.png": toolbar(2).png(),
        "res/images/icon128_32.png": plus_on_disc(32).png(),
        "res/images/icon128_16.png": plus_on_disc(16).png(),
        "res/images/icon129_32.png": document(32).png(),
        "res/images/icon129_16.png": document(16).png(),
        "data/icons/hicolor/scalable/apps/%s.svg" % APP_ID: plus_on_disc_svg().encode("ascii"),
    }
    for size in THEME_SIZES:
        png = plus_on_disc(size).png() if size <= 32 else plus_on_disc_smooth(size)
        files["data/icons/hicolor/%dx%d/apps/%s.png" % (size, size, APP_ID)] = png
    for name, data in files.items():
        path = os.path.join(root, *name.split("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
