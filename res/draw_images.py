#!/usr/bin/env python3
"""Draws the program's own images from the shapes below and writes them as
Windows icon and bitmap files. Usage: draw_images.py OUTPUT_DIR"""
import struct
import sys
from pathlib import Path


def blank(size, color=(0, 0, 0, 0)):
    return [[color for _ in range(size)] for _ in range(size)]


def rect(px, x0, y0, x1, y1, color):
    for y in range(max(0, y0), min(len(px), y1)):
        for x in range(max(0, x0), min(len(px[0]), x1)):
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


def tree_icon(size, kind):
    """The device tree's small icons, one shape per kind of item."""
    px = blank(size)
    s = size / 16
    def r(x0, y0, x1, y1, color):
        rect(px, round(x0 * s), round(y0 * s), round(x1 * s), round(y1 * s), color)
    dark = (60, 60, 60, 255)
    if kind == 'computer':      # a monitor on a stand
        r(1, 2, 15, 11, dark); r(2, 3, 14, 10, (90, 150, 220, 255)); r(6, 11, 10, 13, dark); r(4, 13, 12, 14, dark)
    elif kind == 'folder':      # a closed folder
        r(1, 4, 7, 6, (200, 160, 40, 255)); r(1, 5, 15, 14, (230, 190, 60, 255))
    elif kind == 'folder-open':
        r(1, 4, 7, 6, (200, 160, 40, 255)); r(1, 5, 15, 14, (240, 210, 110, 255)); r(3, 8, 15, 14, (230, 190, 60, 255))
    elif kind == 'network':     # two linked boxes
        r(1, 2, 7, 7, dark); r(9, 9, 15, 14, dark); r(6, 6, 10, 10, (120, 120, 120, 255))
    elif kind == 'floppy':      # a diskette with its shutter
        r(2, 2, 14, 14, (40, 40, 120, 255)); r(5, 2, 11, 6, (200, 200, 200, 255)); r(4, 9, 12, 14, (240, 240, 240, 255))
    elif kind == 'disk':        # a drive box with a light
        r(1, 5, 15, 12, (150, 150, 150, 255)); r(2, 6, 14, 11, (190, 190, 190, 255)); r(11, 9, 13, 10, (40, 200, 40, 255))
    elif kind == 'cdrom':       # a disc
        for y in range(size):
            for x in range(size):
                d = ((x - size / 2 + 0.5) ** 2 + (y - size / 2 + 0.5) ** 2) ** 0.5
                if d < 7 * s:
                    px[y][x] = (200, 200, 220, 255) if d > 2 * s else (60, 60, 60, 255)
    elif kind == 'ram':         # a memory module
        r(1, 5, 15, 11, (30, 110, 60, 255))
        for x in range(2, 14, 3):
            r(x, 6, x + 2, 9, (20, 20, 20, 255))
    elif kind == 'file':        # a page with lines
        r(3, 1, 13, 15, dark); r(4, 2, 12, 14, (250, 250, 250, 255))
        for y in (4, 7, 10):
            r(5, y, 11, y + 1, (120, 120, 120, 255))
    elif kind == 'process':     # a window with a title bar
        r(1, 2, 15, 14, dark); r(2, 3, 14, 5, (40, 80, 170, 255)); r(2, 5, 14, 13, (245, 245, 245, 255))
    elif kind == 'module':      # a puzzle piece
        r(2, 4, 12, 14, (160, 60, 160, 255)); r(12, 7, 15, 10, (160, 60, 160, 255)); r(5, 1, 8, 4, (160, 60, 160, 255))
    return px


# Resource ids of the tree's icons, in the order of its image list.
TREE_ICONS = [(148, 'computer'), (134, 'folder'), (140, 'folder-open'), (144, 'network'), (145, 'floppy'),
              (141, 'disk'), (142, 'cdrom'), (147, 'ram'), (164, 'file'), (183, 'process'), (184, 'module')]


def icon_image(px):
    """One icon image: a BITMAPINFOHEADER, BGRA rows bottom-up, an AND mask."""
    size = len(px)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = b''.join(bytes((b, g, r, a)) for row in reversed(px) for (r, g, b, a) in row)
    # The AND mask marks transparent pixels, for image lists without alpha.
    mask_row = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(px):
        bits = bytearray(mask_row)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + rows + bytes(mask)


def write_icon(path, images):
    entries, blobs, offset = b'', b'', 6 + 16 * len(images)
    for px in images:
        blob = icon_image(px)
        size = len(px)
        entries += struct.pack('<BBBBHHII', size % 256, size % 256, 0, 0, 1, 32, len(blob), offset)
        blobs += blob
        offset += len(blob)
    Path(path).write_bytes(struct.pack('<HHH', 0, 1, len(images)) + entries + blobs)


# A 3x5 pixel font for the sample picture, one string of 15 cells per character.
GLYPHS = {
    '0': '###' '#.#' '#.#' '#.#' '###', '1': '.#.' '##.' '.#.' '.#.' '###',
    '2': '###' '..#' '###' '#..' '###', '3': '###' '..#' '.##' '..#' '###',
    '4': '#.#' '#.#' '###' '..#' '..#', '5': '###' '#..' '###' '..#' '###',
    '6': '###' '#..' '###' '#.#' '###', '7': '###' '..#' '.#.' '.#.' '.#.',
    '8': '###' '#.#' '###' '#.#' '###', '9': '###' '#.#' '###' '..#' '###',
    'A': '.#.' '#.#' '###' '#.#' '#.#', 'B': '##.' '#.#' '##.' '#.#' '##.',
    'C': '.##' '#..' '#..' '#..' '.##', 'D': '##.' '#.#' '#.#' '#.#' '##.',
    'E': '###' '#..' '##.' '#..' '###', 'F': '###' '#..' '##.' '#..' '#..',
    'G': '.##' '#..' '#.#' '#.#' '.##', 'H': '#.#' '#.#' '###' '#.#' '#.#',
    'I': '###' '.#.' '.#.' '.#.' '###', 'K': '#.#' '##.' '#..' '##.' '#.#',
    'L': '#..' '#..' '#..' '#..' '###', 'M': '#.#' '###' '###' '#.#' '#.#',
    'N': '##.' '#.#' '#.#' '#.#' '#.#', 'O': '.#.' '#.#' '#.#' '#.#' '.#.',
    'R': '##.' '#.#' '##.' '#.#' '#.#', 'S': '.##' '#..' '.#.' '..#' '##.',
    'T': '###' '.#.' '.#.' '.#.' '.#.', 'V': '#.#' '#.#' '#.#' '#.#' '.#.',
    'W': '#.#' '#.#' '###' '###' '#.#', 'X': '#.#' '#.#' '.#.' '#.#' '#.#',
    'Y': '#.#' '#.#' '.#.' '.#.' '.#.', '.': '...' '...' '...' '...' '.#.',
    ',': '...' '...' '...' '.#.' '#..', ' ': '...' '...' '...' '...' '...',
}


def glyph(px, x, y, ch, color):
    cells = GLYPHS[ch]
    for row in range(5):
        for col in range(3):
            if cells[row * 3 + col] == '#':
                px[y + row][x + col] = color


def rgb(colorref):
    """A COLORREF (0x00BBGGRR) as an (r, g, b, a) pixel."""
    return (colorref & 0xFF, (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF, 255)


# Where the sample's columns lie inside the picture. The dialog places the
# picture at client pixel (10, 24), which puts them on its click zones
# (shell/colorchoice.cpp): left 12-27, middle 30-155, right 159-202, rows 26-143.
SAMPLE_ORIGIN = (10, 24)
SAMPLE_COLUMNS = {'left': (12, 27), 'middle': (30, 155), 'right': (159, 202)}
SAMPLE_ROWS = (26, 143)
SAMPLE_SIZE = (194, 121)
SAMPLE_TEXT = 'KIV SHOWS FILES, DRIVES AND MEMORY BYTE BY BYTE. EDIT, MARK, SAVE.'


def sample_picture():
    """The editor's three columns with the default colours: offsets, hex bytes
    and their characters, one run selected and one active byte. Text fills the
    upper rows; the lowest 50 pixels of each column are bare background, where
    a click picks the column's background colour."""
    width, height = SAMPLE_SIZE
    ox, oy = SAMPLE_ORIGIN
    px = [[(128, 128, 128, 255) for _ in range(width)] for _ in range(height)]
    highlight = 0x6A240A
    dark = tuple(int(c - c * 0.3) for c in rgb(highlight)[:3]) + (255,)
    light = tuple(int((255 - c) * 0.8 + c) for c in rgb(highlight)[:3]) + (255,)
    white, black = (255, 255, 255, 255), (0, 0, 0, 255)
    top, bottom = SAMPLE_ROWS[0] - oy, SAMPLE_ROWS[1] - oy
    x0 = {name: left - ox for name, (left, _) in SAMPLE_COLUMNS.items()}
    x1 = {name: right - ox for name, (_, right) in SAMPLE_COLUMNS.items()}
    rect(px, x0['left'], top, x1['left'], bottom, rgb(0xF7F7F7))
    rect(px, x0['middle'], top, x1['middle'], bottom, white)
    rect(px, x0['right'], top, x1['right'], bottom, white)
    data = SAMPLE_TEXT.encode('ascii')[:64]
    selected, active = range(20, 27), 44
    for row in range(8):
        y = top + 3 + row * 8
        for i, ch in enumerate(f'{row * 8:03X}'):
            glyph(px, x0['left'] + 2 + i * 4, y, ch, rgb(0x64281E))
        for col in range(8):
            n = row * 8 + col
            byte = data[n]
            text, back = black, None
            if n in selected:
                text, back = white, dark
            elif n == active:
                back = light
            hx, cx = x0['middle'] + 2 + col * 15, x0['right'] + 2 + col * 5
            if back:
                rect(px, hx - 1, y - 1, hx + 8, y + 6, back)
                rect(px, cx - 1, y - 1, cx + 4, y + 6, back)
            glyph(px, hx, y, f'{byte:02X}'[0], text)
            glyph(px, hx + 4, y, f'{byte:02X}'[1], text)
            glyph(px, cx, y, chr(byte), text)
    return px


def bulb_picture():
    """A lit light bulb on white, 32 pixels square, for the Tip of the Day."""
    size = 32
    px = blank(size, (255, 255, 255, 255))
    glass, glow, metal = (250, 215, 60, 255), (255, 245, 170, 255), (130, 130, 140, 255)
    for y in range(size):
        for x in range(size):
            d = ((x - 15.5) ** 2 + (y - 12) ** 2) ** 0.5
            if d < 9:
                px[y][x] = glow if ((x - 12.5) ** 2 + (y - 9) ** 2) ** 0.5 < 3.5 else glass
    rect(px, 12, 20, 20, 23, glass)
    for y in (23, 25, 27):
        rect(px, 12, y, 20, y + 2, metal)
    rect(px, 14, 29, 18, 31, (60, 60, 60, 255))
    for x0, y0, x1, y1 in ((3, 11, 5, 13), (27, 11, 29, 13), (6, 2, 8, 4), (24, 2, 26, 4), (15, 0, 17, 2)):
        rect(px, x0, y0, x1, y1, (250, 190, 40, 255))  # rays
    return px


def write_bitmap(path, px):
    """A 24-bit Windows bitmap file, rows bottom-up, each padded to 4 bytes."""
    height, width = len(px), len(px[0])
    pad = (4 - width * 3 % 4) % 4
    rows = b''.join(bytes(v for (r, g, b, _) in row for v in (b, g, r)) + bytes(pad) for row in reversed(px))
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    header = struct.pack('<2sIHHI', b'BM', 14 + len(info) + len(rows), 0, 0, 14 + len(info))
    Path(path).write_bytes(header + info + rows)


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    write_icon(out / 'kiv.ico', [program_icon(32), program_icon(16)])
    for resource, kind in TREE_ICONS:
        write_icon(out / f'tree{resource}.ico', [tree_icon(16, kind)])
    write_bitmap(out / 'sample188.bmp', sample_picture())
    write_bitmap(out / 'bulb196.bmp', bulb_picture())


if __name__ == '__main__':
    main()
