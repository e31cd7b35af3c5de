#!/usr/bin/env python3
"""Draws the program's icon, windows/vora.ico: a white aircraft seen from
above on a blue disc, at 16, 24, 32, 48 and 256 pixels (the sizes Windows
asks for in lists, the taskbar, the title bar, Explorer's views and its
large tiles). Each size is drawn from the shape itself, smoothed by 8 x 8
samples a pixel, not scaled from another size. The small sizes are stored as
32-bit bitmaps, 256 as PNG, as Windows expects them. Run it again when the
design changes; the build takes the .ico as it is."""
import struct
import sys
import zlib

BLUE = (30, 120, 200)
WHITE = (255, 255, 255)
# The shape on a 32-unit square: the disc, and the aircraft's fuselage, tail
# and wings as rectangles (left, top, right, bottom).
DISC = (16.0, 16.0, 15.0)
AIRCRAFT = [(14, 4, 18, 28), (11, 5, 21, 8), (5, 13, 27, 17)]
SIZES = [16, 24, 32, 48, 256]
SAMPLES = 8


def pixel(size, x, y):
    """Colour and coverage of one pixel, from SAMPLES x SAMPLES points."""
    disc = white = 0
    scale = 32.0 / size
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            u = (x + (sx + 0.5) / SAMPLES) * scale
            v = (y + (sy + 0.5) / SAMPLES) * scale
            cx, cy, r = DISC
            if (u - cx) ** 2 + (v - cy) ** 2 > r * r:
                continue
            disc += 1
            if any(left <= u < right and top <= v < bottom for left, top, right, bottom in AIRCRAFT):
                white += 1
    if disc == 0:
        return (0, 0, 0, 0)
    share = white / disc
    colour = tuple(round(b + (w - b) * share) for b, w in zip(BLUE, WHITE))
    return colour + (round(255 * disc / (SAMPLES * SAMPLES)),)


def image(size):
    return [[pixel(size, x, y) for x in range(size)] for y in range(size)]


def bitmap(size, rows):
    """A 32-bit DIB with its AND mask, rows bottom-up, as an icon holds it."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colours = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask_row = (size + 31) // 32 * 4
    mask = b""
    for row in reversed(rows):
        bits = bytearray(mask_row)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    return header + colours + mask


def png(size, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main(path):
    images = []
    for size in SIZES:
        rows = image(size)
        images.append((size, png(size, rows) if size >= 256 else bitmap(size, rows)))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(data for _, data in images)
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "windows/vora.ico")
