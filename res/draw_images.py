#!/usr/bin/env python3
"""Draws the program's own images from the shapes below and writes them as
Windows icon files. Usage: draw_images.py OUTPUT_DIR"""
import struct
import sys
from pathlib import Path


def blank(size, color=(0, 0, 0, 0)):
    return [[color for _ in range(size)] for _ in range(size)]


def rect(px, x0, y0, x1, y1, color):
    for y in range(max(0, y0), min(len(px), y1)):
        for x in range(max(0, x0), min(len(px), x1)):
            px[y][x] = color


def program_icon(size):
    """A dark-blue page with rows of byte cells, the first column (offsets)
    in grey and one highlighted cell: a hex view at a glance."""
    px = blank(size)
    s = size / 32
    navy, white, grey, gold = (40, 60, 120, 255), (245, 245, 245, 255), (170, 180, 200, 255), (250, 190, 40, 255)
    rect(px, round(2 * s), round(2 * s), round(30 * s), round(30 * s), navy)
    cell, gap = max(1, round(4 * s)), max(1, round(2 * s))
    for row in range(4):
        y = round(5 * s) + row * (cell + gap)
        for col in range(4):
            x = round(5 * s) + col * (cell + gap)
            color = grey if col == 0 else white
            if (row, col) == (2, 2):
                color = gold
            rect(px, x, y, x + cell, y + cell, color)
    return px


def icon_image(px):
    """One icon image: a BITMAPINFOHEADER, BGRA rows bottom-up, an AND mask."""
    size = len(px)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = b''.join(bytes((b, g, r, a)) for row in reversed(px) for (r, g, b, a) in row)
    mask_row = ((size + 31) // 32) * 4
    return header + rows + bytes(mask_row * size)


def write_icon(path, images):
    entries, blobs, offset = b'', b'', 6 + 16 * len(images)
    for px in images:
        blob = icon_image(px)
        size = len(px)
        entries += struct.pack('<BBBBHHII', size % 256, size % 256, 0, 0, 1, 32, len(blob), offset)
        blobs += blob
        offset += len(blob)
    Path(path).write_bytes(struct.pack('<HHH', 0, 1, len(images)) + entries + blobs)


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    write_icon(out / 'kiv.ico', [program_icon(32), program_icon(16)])


if __name__ == '__main__':
    main()
