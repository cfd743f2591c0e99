#!/usr/bin/env python3
"""Checks the installed application icon of the hicolor theme.

    check_icons.py HICOLOR_DIR APP_ID

Each PNG must decode whole (signature, chunk CRCs, the zlib stream, every
scanline's filter) and be as large as its folder says; the SVG must be an SVG
document that rsvg-convert renders, and its rendering must show what the
256-pixel PNG shows: a white plus in the middle of a blue disc on a clear
background. Prints one line per fault and exits 1 if there was one.
"""
import os
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zlib

SIZES = (16, 32, 48, 64, 128, 256)
faults = []


def decode_png(path):
    """(width, height, rows of (r, g, b, a)) of an 8-bit RGB or RGBA PNG, or
    raises ValueError naming what is wrong."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("no PNG signature")
    pos, header, idat, ended = 8, None, b"", False
    while pos < len(data):
        if pos + 12 > len(data):
            raise ValueError("truncated chunk at byte %d" % pos)
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        if pos + 12 + length > len(data):
            raise ValueError("truncated chunk %r" % kind)
        body = data[pos + 4:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        if len(body) != length + 4 or zlib.crc32(body) & 0xFFFFFFFF != crc:
            raise ValueError("bad CRC in chunk %r" % kind)
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body[4:])
        elif kind == b"IDAT":
            idat += body[4:]
        elif kind == b"IEND":
            ended = True
            break
        pos += 12 + length
    if not header or not ended:
        raise ValueError("no IHDR or no IEND")
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError("not 8-bit RGB(A), non-interlaced")
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    if len(raw) != height * (stride + 1):
        raise ValueError("%d bytes of pixel data, %d expected" % (len(raw), height * (stride + 1)))
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if kind == 0:
                pred = 0
            elif kind == 1:
                pred = a
            elif kind == 2:
                pred = b
            elif kind == 3:
                pred = (a + b) // 2
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else b if pb <= pc else c
            else:
                raise ValueError("unknown filter %d in row %d" % (kind, y))
            line[i] = (line[i] + pred) & 0xFF
        rows.append([tuple(line[x * channels:(x + 1) * channels]) + ((255,) if channels == 3 else ())
                     for x in range(width)])
        prev = line
    return width, height, rows


def looks_like_the_icon(name, size, rows):
    """The plus's middle is white, the disc beside the plus blue, the corner clear."""
    mid = size // 2
    disc = (mid + size // 4, mid + size // 4)  # between the arms
    checks = [
        ("middle", (mid, mid), lambda p: p[3] > 250 and min(p[:3]) > 240),
        ("disc", disc, lambda p: p[3] > 250 and p[2] > 100 and p[0] < 40 and p[1] < 40),
        ("corner", (0, 0), lambda p: p[3] < 5),
    ]
    for what, (x, y), ok in checks:
        if not ok(rows[y][x]):
            faults.append("%s: the %s pixel (%d, %d) is %r" % (name, what, x, y, rows[y][x]))


def main():
    hicolor, app_id = sys.argv[1], sys.argv[2]
    for size in SIZES:
        path = os.path.join(hicolor, "%dx%d" % (size, size), "apps", app_id + ".png")
        name = os.path.relpath(path, hicolor)
        try:
            width, height, rows = decode_png(path)
        except (OSError, ValueError, zlib.error) as e:
            faults.append("%s: %s" % (name, e))
            continue
        if (width, height) != (size, size):
            faults.append("%s: %d x %d pixels" % (name, width, height))
            continue
        looks_like_the_icon(name, size, rows)

    svg = os.path.join(hicolor, "scalable", "apps", app_id + ".svg")
    try:
        root = ET.parse(svg).getroot()
        if root.tag != "{http://www.w3.org/2000/svg}svg":
            faults.append("scalable: the root element is %s" % root.tag)
        box = root.get("viewBox", "").split()
        if len(box) != 4 or box[2] != box[3]:
            faults.append("scalable: the viewBox %r is not square" % root.get("viewBox"))
        with tempfile.TemporaryDirectory() as tmp:
            out = os.path.join(tmp, "render.png")
            subprocess.run(["rsvg-convert", "-w", "256", "-h", "256", "-o", out, svg], check=True)
            width, height, rows = decode_png(out)
            looks_like_the_icon("scalable rendered at 256", 256, rows)
    except (OSError, ValueError, ET.ParseError, subprocess.CalledProcessError) as e:
        faults.append("scalable: %s" % e)

    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
