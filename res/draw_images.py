#!/usr/bin/env python3
"""Draws the program's own images from the shapes below and writes them as
Windows icon and bitmap files. Usage: draw_images.py OUTPUT_DIR"""
import math
import re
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


def dialog_icon(size, kind):
    """The editors' dialog icons: find (a lens over a page), go to (an arrow
    into a page) and bookmark (a ribbon over a page)."""
    px = blank(size)
    s = size / 16
    ink, paper, blue, red = (40, 40, 60, 255), (250, 250, 250, 255), (50, 90, 190, 255), (200, 40, 40, 255)
    rect(px, round(2 * s), round(1 * s), round(12 * s), round(15 * s), ink)
    rect(px, round(3 * s), round(2 * s), round(11 * s), round(14 * s), paper)
    for row in range(4):
        y = round((4 + 2 * row) * s)
        rect(px, round(4 * s), y, round(10 * s), y + max(1, round(s)), (170, 180, 200, 255))
    if kind == 'find':
        cx, cy, r = 9 * s, 8 * s, 3.5 * s
        for y in range(size):
            for x in range(size):
                d = ((x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2) ** 0.5
                if r - 1.2 * s <= d <= r:
                    px[y][x] = blue
        for k in range(round(4 * s)):
            x, y = round(11 * s) + k, round(10 * s) + k
            rect(px, x, y, min(size, x + max(2, round(2 * s))), min(size, y + max(1, round(s))), ink)
    elif kind == 'goto':
        y = round(8 * s)
        rect(px, round(5 * s), y - max(1, round(s)), round(13 * s), y + max(1, round(s)), blue)
        for k in range(round(3 * s)):
            rect(px, round(13 * s) - k, y - k - 1, round(14 * s) - k, y + k + 1, blue)
    else:
        rect(px, round(8 * s), 0, round(12 * s), round(10 * s), red)
        for k in range(round(2 * s)):
            rect(px, round(9 * s) + k, round(9 * s) - k, round(11 * s) - k, round(10 * s), paper)
    return px


# The dialogs' icons by resource id.
DIALOG_ICONS = [(203, 'find'), (205, 'goto'), (210, 'bookmark')]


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


# ---------------------------------------------------------------------------
# Toolbar button images. toolbars.rc names each bar's buttons; every command
# has one drawing below, and a bar's bitmap is its buttons' drawings side by
# side. The pictures are drawn on "no colour" (None) and the bar's mask colour
# is filled in afterwards, so a drawing looks the same on every bar.

INK = (32, 32, 32, 255)          # outlines, so shapes read on grey
WHITE = (255, 255, 255, 255)
LIGHT = (226, 226, 226, 255)
GREY = (150, 150, 156, 255)
DARK = (92, 92, 98, 255)
NAVY = (16, 40, 120, 255)
BLUE = (40, 96, 200, 255)
GLASS = (214, 234, 252, 255)
RED = (214, 36, 36, 255)
GREEN = (30, 150, 50, 255)
LEAF = (120, 200, 100, 255)
YELLOW = (250, 212, 60, 255)
PALE = (255, 244, 170, 255)
OCHRE = (214, 160, 40, 255)
ORANGE = (226, 116, 20, 255)
BROWN = (140, 90, 40, 255)
TAN = (226, 188, 128, 255)
VIOLET = (140, 70, 170, 255)
PALETTE = {'K': INK, 'W': WHITE, 'L': LIGHT, 'S': GREY, 'D': DARK, 'N': NAVY, 'B': BLUE, 'C': GLASS,
           'R': RED, 'G': GREEN, 'g': LEAF, 'Y': YELLOW, 'P': PALE, 'y': OCHRE, 'O': ORANGE, 'M': BROWN,
           'm': TAN, 'V': VIOLET}

# The size marks of the Operations bar and the checksums.
UNIT_LETTER = {'BYTES': 'B', 'WORDS': 'W', 'DWORDS': 'D', 'QWORDS': 'Q'}
UNIT_COLOR = {'BYTES': BLUE, 'WORDS': GREEN, 'DWORDS': ORANGE, 'QWORDS': VIOLET}


def cell_widths(n, scale):
    """Picture pixels per grid cell. Whole scales are exact; at 1.5 the cells
    take 1 and 2 pixels in turn from both borders inwards, so a picture stays
    symmetric and the outermost outline is one pixel on every side."""
    if scale == int(scale):
        return [int(scale)] * n
    if scale != 1.5:
        raise ValueError(f'no cell rule for scale {scale}')
    return [1 if min(i, n - 1 - i) % 2 == 0 else 2 for i in range(n)]


class Pic:
    """One button image being drawn; None is background. Drawings give their
    coordinates on a grid of w x h cells (16 x 16 for a button), corners
    inclusive, as pixel art reads more easily that way; at a larger scale each
    cell covers one or more pixels of the picture, and curves, slopes and
    outlines are drawn at the picture's own resolution."""

    def __init__(self, w=16, h=16, scale=1):
        self.w, self.h, self.scale = w, h, scale
        self.xedges = self._edges(w)
        self.yedges = self._edges(h)
        self.W, self.H = self.xedges[-1], self.yedges[-1]
        self.stroke = max(1, int(scale))  # outline width in pixels
        self.px = [[None] * self.W for _ in range(self.H)]

    def _edges(self, n):
        edges = [0]
        for width in cell_widths(n, self.scale):
            edges.append(edges[-1] + width)
        return edges

    def layer(self):
        return Pic(self.w, self.h, self.scale)

    @staticmethod
    def _map(edges, v):
        """A grid coordinate (cell edges at whole numbers) in pixels."""
        n = len(edges) - 1
        i = min(max(math.floor(v), 0), n - 1)
        return edges[i] + (v - i) * (edges[i + 1] - edges[i])

    def X(self, v):
        return self._map(self.xedges, v)

    def Y(self, v):
        return self._map(self.yedges, v)

    def put(self, X, Y, c):
        """One pixel of the picture."""
        if 0 <= X < self.W and 0 <= Y < self.H:
            self.px[Y][X] = c

    def area(self, X0, Y0, X1, Y1, c):
        """Pixels [X0, X1) x [Y0, Y1)."""
        for Y in range(max(0, Y0), min(self.H, Y1)):
            for X in range(max(0, X0), min(self.W, X1)):
                self.px[Y][X] = c

    def each(self):
        """Every pixel with the grid position of its centre (cell x's centre
        is x), for shapes given by a formula."""
        s = self.scale
        for Y in range(self.H):
            for X in range(self.W):
                yield X, Y, (X + 0.5) / s - 0.5, (Y + 0.5) / s - 0.5

    def cell_at(self, X, Y):
        """The grid cell a pixel lies in."""
        col = next(i for i in range(self.w) if X < self.xedges[i + 1])
        row = next(i for i in range(self.h) if Y < self.yedges[i + 1])
        return col, row

    def dot(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.area(self.xedges[x], self.yedges[y], self.xedges[x + 1], self.yedges[y + 1], c)

    def fill(self, x0, y0, x1, y1, c):
        x0, y0 = max(x0, 0), max(y0, 0)
        x1, y1 = min(x1, self.w - 1), min(y1, self.h - 1)
        if x0 <= x1 and y0 <= y1:
            self.area(self.xedges[x0], self.yedges[y0], self.xedges[x1 + 1], self.yedges[y1 + 1], c)

    def box(self, x0, y0, x1, y1, inside, edge=INK):
        self.fill(x0, y0, x1, y1, edge)
        self.fill(x0 + 1, y0 + 1, x1 - 1, y1 - 1, inside)

    def line(self, x0, y0, x1, y1, c):
        """Straight lines cover their cells; slopes are stepped at the
        picture's resolution with a square pen as wide as a whole-scale
        outline, and two pixels at 1.5, where one would break apart the
        slopes drawn side by side as one thick stroke (the scissors)."""
        if x0 == x1 or y0 == y1:
            self.fill(min(x0, x1), min(y0, y1), max(x0, x1), max(y0, y1), c)
            return
        if self.scale == 1:
            n = max(abs(x1 - x0), abs(y1 - y0), 1)
            for i in range(n + 1):
                self.dot(int(x0 + (x1 - x0) * i / n + 0.5), int(y0 + (y1 - y0) * i / n + 0.5), c)
            return
        pen = self.stroke if self.scale == int(self.scale) else 2
        # Ends at the pen's place inside the end cells, so the line reaches
        # exactly as far as the cells it joins.
        def end(edges, a, b):
            return edges[a] if a <= b else edges[a + 1] - pen
        X0, X1 = end(self.xedges, x0, x1), end(self.xedges, x1, x0)
        Y0, Y1 = end(self.yedges, y0, y1), end(self.yedges, y1, y0)
        n = max(abs(X1 - X0), abs(Y1 - Y0), 1)
        for i in range(n + 1):
            X = int(X0 + (X1 - X0) * i / n + 0.5)
            Y = int(Y0 + (Y1 - Y0) * i / n + 0.5)
            self.area(X, Y, X + pen, Y + pen, c)

    def disc(self, cx, cy, r, c, edge=None):
        """Pixels whose centres lie within r cells of the centre (cx, cy) of
        the grid; with an edge colour, its outermost stroke in that colour."""
        CX, CY, R = self.X(cx + 0.5), self.Y(cy + 0.5), r * self.scale
        for Y in range(self.H):
            for X in range(self.W):
                d = math.hypot(X + 0.5 - CX, Y + 0.5 - CY)
                if d <= R:
                    self.px[Y][X] = edge if edge and d > R - self.stroke else c

    def art(self, x, y, rows, color=None):
        """Rows of palette letters; '#' takes color, '.' leaves a pixel alone."""
        if self.scale == 1.5 and all(ch in '#.' for row in rows for ch in row):
            self._pen_art(x, y, rows, color)
            return
        for j, row in enumerate(rows):
            for i, ch in enumerate(row):
                if ch == '#':
                    self.dot(x + i, y + j, color)
                elif ch != '.':
                    self.dot(x + i, y + j, PALETTE[ch])

    def _pen_art(self, x, y, rows, color):
        """One-colour art (letters, signs) at 1.5: each cell a two-pixel
        square, 1.5 pixels on from the last, so every stroke is two pixels
        wide and every gap at least one; the 1.5 grid would make some
        strokes one pixel and others two. Centred where the cells lie."""
        def start(edge, v, count):
            size = math.floor(1.5 * (count - 1)) + 2
            return round((edge(v) + edge(v + count) - size) / 2)
        X0 = start(self.X, x, max(len(row) for row in rows))
        Y0 = start(self.Y, y, len(rows))
        for j, row in enumerate(rows):
            for i, ch in enumerate(row):
                if ch == '#':
                    X, Y = X0 + math.floor(1.5 * i), Y0 + math.floor(1.5 * j)
                    self.area(X, Y, X + 2, Y + 2, color)

    def text(self, x, y, s, color):
        """GLYPHS letters, one column apart."""
        rows = ['.'.join(GLYPHS[ch][r * 3:r * 3 + 3] for ch in s) for r in range(5)]
        self.art(x, y, rows, color)

    def stamp(self, shape, edge=INK, inner=False):
        """Copies shape in with an outline one stroke wide: around it, or on
        its own rim."""
        inside = [[c is not None for c in row] for row in shape.px]
        # The mask grown by a stroke in 4-neighbour steps.
        def grow(mask):
            reach = [row[:] for row in mask]
            for _ in range(self.stroke):
                grown = [row[:] for row in reach]
                for Y in range(self.H):
                    for X in range(self.W):
                        if not reach[Y][X] and any(
                                0 <= X + dx < self.W and 0 <= Y + dy < self.H and reach[Y + dy][X + dx]
                                for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                            grown[Y][X] = True
                reach = grown
            return reach
        if inner:
            # Off the picture counts as outside too (_border).
            rim = grow([[not v for v in row] for row in inside])
            for Y in range(self.H):
                for X in range(self.W):
                    if inside[Y][X]:
                        self.px[Y][X] = edge if rim[Y][X] or self._border(X, Y) else shape.px[Y][X]
        else:
            around = grow(inside)
            for Y in range(self.H):
                for X in range(self.W):
                    if inside[Y][X]:
                        self.px[Y][X] = shape.px[Y][X]
                    elif around[Y][X]:
                        self.px[Y][X] = edge

    def _border(self, X, Y):
        k = self.stroke
        return X < k or Y < k or X >= self.W - k or Y >= self.H - k

    def mirrored(self):
        other = self.layer()
        other.px = [list(reversed(row)) for row in self.px]
        return other

    def turned(self):
        """Turned half round."""
        other = self.layer()
        other.px = [list(reversed(row)) for row in reversed(self.px)]
        return other


# Letters for the type and size marks: larger than GLYPHS, as a mark is all
# that tells some buttons apart.
MARK_FONT = {
    'T': ['#####', '..#..', '..#..', '..#..', '..#..'], 'I': ['###', '.#.', '.#.', '.#.', '###'],
    'D': ['###.', '#..#', '#..#', '#..#', '###.'], 'H': ['#..#', '#..#', '####', '#..#', '#..#'],
    'F': ['####', '#...', '###.', '#...', '#...'], 'N': ['#..#', '##.#', '#.##', '#..#', '#..#'],
    'b': ['#..', '#..', '###', '#.#', '###'], 'B': ['###.', '#..#', '###.', '#..#', '###.'],
    'W': ['#...#', '#...#', '#.#.#', '#.#.#', '.#.#.'], 'Q': ['.###.', '#...#', '#...#', '#..#.', '.##.#'],
}


def mark(p, cx, y, text, color):
    """Mark letters centred on column cx."""
    width = sum(len(MARK_FONT[ch][0]) for ch in text) + len(text) - 1
    x = math.floor(cx - width / 2)
    for ch in text:
        p.art(x, y, MARK_FONT[ch], color)
        x += len(MARK_FONT[ch][0]) + 1


def outlined(p, draw, edge=INK, inner=False):
    """Draws onto a fresh layer, then stamps it with an outline."""
    layer = p.layer()
    draw(layer)
    p.stamp(layer, edge, inner)


def arrow(p, x, y, direction, length, color, head=3):
    """A 2-pixel shaft from (x, y), the top or left of the shaft, pointing
    direction ('up', 'down', 'left', 'right') with a head `head` long."""
    dx, dy = {'right': (1, 0), 'left': (-1, 0), 'down': (0, 1), 'up': (0, -1)}[direction]
    px, py = abs(dy), abs(dx)   # across the shaft
    for t in range(length):
        k = length - 1 - t      # distance from the tip
        reach = range(0, 2) if k >= head else range(-k, 2 + k)
        for o in reach:
            p.dot(x + dx * t + px * o, y + dy * t + py * o, color)


def go_arrow(p, x, y, direction, length, head=3, color=GREEN):
    outlined(p, lambda s: arrow(s, x, y, direction, length, color, head))


def page(p, x0, y0, x1, y1, lines=True, fold=3):
    """A sheet with its top right corner folded over."""
    p.box(x0, y0, x1, y1, WHITE)
    for i in range(fold + 1):
        for x in range(x1 - fold + i + 1, x1 + 1):
            p.dot(x, y0 + i, None)
        p.dot(x1 - fold + i, y0 + i, INK)
    p.line(x1 - fold, y0, x1 - fold, y0 + fold, INK)
    p.line(x1 - fold, y0 + fold, x1, y0 + fold, INK)
    for i in range(2, fold):
        p.fill(x1 - fold + 1, y0 + i, x1 - fold + i - 1, y0 + i, LIGHT)
    if lines:
        for y in range(y0 + 2, y1 - 1, 2):
            p.line(x0 + 2, y, (x1 - fold - 1 if y <= y0 + fold else x1 - 2), y, GREY)


def cells(p, x0, y0, x1, y1, fills):
    """A row of byte cells; fills gives each cell's colour."""
    p.box(x0, y0, x1, y1, WHITE)
    n = len(fills)
    edges = [x0 + round(i * (x1 - x0) / n) for i in range(n + 1)]
    for i, color in enumerate(fills):
        p.fill(edges[i] + 1, y0 + 1, edges[i + 1] - 1, y1 - 1, color)
        if 0 < i:
            p.line(edges[i], y0, edges[i], y1, INK)


def floppy(p, x0, y0, x1, y1):
    p.box(x0, y0, x1, y1, BLUE)
    h = y1 - y0
    p.fill(x0 + 3, y0 + 1, x1 - 3, y0 + h * 2 // 5, GREY)      # the metal shutter
    p.line(x1 - 4, y0 + 1, x1 - 4, y0 + h * 2 // 5 - 1, DARK)  # and its window
    label = y0 + h // 2 + 1
    p.fill(x0 + 2, label, x1 - 2, y1 - 1, WHITE)
    if h > 10:
        for y in range(label + 2, y1 - 1, 2):
            p.line(x0 + 3, y, x1 - 3, y, GREY)


def cross(p, x0, y0, n, color=RED):
    """A bold X, n pixels square, outlined."""
    def draw(s):
        for y in range(n):
            for x in range(n):
                if x - y in (0, 1) or (n - 1 - x) - y in (0, 1):
                    s.dot(x0 + x, y0 + y, color)
    outlined(p, draw)


def plus(p, x0, y0, n, color, bar=2):
    """A plus sign n pixels square with bars `bar` thick."""
    a = x0 + (n - bar) // 2
    p.fill(a, y0, a + bar - 1, y0 + n - 1, color)
    b = y0 + (n - bar) // 2
    p.fill(x0, b, x0 + n - 1, b + bar - 1, color)


def window(p, x0=0, y0=1, x1=15, y1=14):
    p.box(x0, y0, x1, y1, WHITE)
    p.fill(x0 + 1, y0 + 1, x1 - 1, y0 + 2, BLUE)


def sheet(p, x0, y0, x1, y1):
    """A property sheet: title and rows of label and value."""
    window(p, x0, y0, x1, y1)
    for y in range(y0 + 5, y1 - 1, 3):
        p.fill(x0 + 2, y, x0 + 3, y + 1, GREY)
        p.line(x0 + 5, y, x1 - 2, y, NAVY)
        p.line(x0 + 5, y + 1, x1 - 4, y + 1, GREY)


def drive(p, x0, y0, x1, y1):
    """A drive box with its slot and light."""
    p.box(x0, y0, x1, y1, LIGHT)
    p.line(x0 + 2, (y0 + y1) // 2, x1 - 5, (y0 + y1) // 2, DARK)
    p.fill(x1 - 3, y1 - 2, x1 - 2, y1 - 2, GREEN)


def lens(p, cx, cy, r, text=''):
    """A magnifier, with text in its glass."""
    def grip(s):
        for X, Y, x, y in s.each():
            if x >= cx + r * 0.6 and y >= cy + r * 0.6 and abs(x - y - (cx - cy)) <= 1:
                s.put(X, Y, DARK)
    outlined(p, grip)
    p.disc(cx, cy, r + 0.3, INK)
    p.disc(cx, cy, r - 0.8, GREY)
    p.disc(cx, cy, r - 1.5, GLASS)
    if text:
        mark(p, cx + 0.5, round(cy) - 2, text, NAVY)


def find(text):
    return lambda p: lens(p, 6, 6, 6, text)


REPLACE_ARROW = ['................',
                 '.....######.....',
                 '...##########...',
                 '..###......###..',
                 '.##.........##..',
                 '.##........#####',
                 '............###.',
                 '.............#..']


def replace(text):
    """Two arrows chasing round the value's type mark."""
    def draw(p):
        ring = p.layer()
        ring.art(0, 0, REPLACE_ARROW, BLUE)
        ring = ring.turned()                        # the other: the same turned half round
        ring.art(0, 0, REPLACE_ARROW, RED)
        p.stamp(ring)
        mark(p, 8, 5, text, NAVY)
    return draw


def unit_tag(p, unit, x0=9, y0=9):
    p.fill(x0, y0, x0 + 6, y0 + 6, UNIT_COLOR[unit])
    mark(p, x0 + 3.5, y0 + 1, UNIT_LETTER[unit], WHITE)


# The operation signs, drawn in navy left of the size mark.
OPERATION_SIGNS = {
    'AND': (0, 0, ['..###...', '.##.##..', '.##.##..', '..###...', '.####.##',
                   '##..###.', '##...##.', '##..####', '.####.##']),
    'OR': (4, 0, ['##'] * 11),
    'XOR': (1, 2, ['...##...', '..####..', '.##..##.', '##....##']),
    'ADD': (1, 1, ['...##...'] * 3 + ['########'] * 2 + ['...##...'] * 3),
    'ADD_ONE': (0, 0, ['.......##', '......###', '..##..###', '..##...##', '######.##',
                       '######.##', '..##...##', '..##...##', '.......##']),
    'SUBTRACT_ONE': (0, 0, ['.......##', '......###', '.......##', '.......##', '######.##',
                            '######.##', '.......##', '.......##', '.......##']),
    'LEFT_SHIFT': (0, 0, ['....#....#', '...##...##', '..##...##.', '.##...##..', '##...##...',
                          '.##...##..', '..##...##.', '...##...##', '....#....#']),
    'RIGHT_SHIFT': (0, 0, ['#....#....', '##...##...', '.##...##..', '..##...##.', '...##...##',
                           '..##...##.', '.##...##..', '##...##...', '#....#....']),
}


def operation(unit, op):
    def draw(p):
        x, y, rows = OPERATION_SIGNS[op]
        p.art(x, y, rows, NAVY)
        unit_tag(p, unit)
    return draw


SIGMA = ['#######', '##....#', '.##....', '..##...', '...##..', '..##...', '.##....', '##....#', '#######']


def checksum(unit):
    def draw(p):
        p.art(0, 0, SIGMA, NAVY)
        unit_tag(p, unit, 9, 8)
    return draw


def checksum_32(p):
    p.art(0, 0, SIGMA, NAVY)
    p.fill(7, 8, 15, 14, RED)
    p.text(8, 9, '32', WHITE)


def hashes(p):
    """A page and the digest's sign: the data reduced to a fingerprint."""
    page(p, 0, 0, 10, 13)
    p.box(6, 5, 15, 14, NAVY)
    p.art(8, 7, ['.#.#.', '#####', '.#.#.', '#####', '.#.#.'], WHITE)


def invert(p):
    """Half dark, half light: every bit turned over."""
    p.disc(7.5, 7.5, 7.2, WHITE, INK)
    for X, Y, x, y in p.each():
        if x < 7.5 and p.px[Y][X] == WHITE:
            p.px[Y][X] = NAVY


def new_page(p):
    page(p, 3, 0, 13, 15, lines=False)
    outlined(p, lambda s: s.art(0, 0, ['..#..', '..#..', '#####', '..#..', '..#..'], YELLOW), OCHRE)


def open_folder(p):
    p.art(0, 2, [
        '.KKKK...........',
        'KyyyyK..........',
        'KyyyyyKKKKKKK...',
        'KyyyyyyyyyyyyK..',
        'KyyyKKKKKKKKKKKK',
        'KyyKYYYYYYYYYYYK',
        'KyKYYYYYYYYYYYK.',
        'KyKYYYYYYYYYYYK.',
        'KKYYYYYYYYYYYK..',
        'KKYYYYYYYYYYYK..',
        'KKKKKKKKKKKKK...'])


def save(p):
    floppy(p, 1, 1, 14, 14)


def close_file(p):
    page(p, 1, 0, 11, 14)
    cross(p, 8, 8, 7)


def undo(p):
    def draw(s):
        s.fill(5, 4, 9, 5, BLUE)
        s.fill(6, 11, 9, 12, BLUE)
        for X, Y, x, y in s.each():
            if x > 9.5 and 2.5 <= math.hypot(x + 0.5 - 10, y + 0.5 - 8.5) <= 4.5:
                s.put(X, Y, BLUE)
        for k in range(4):
            s.fill(1 + k, 4 - k, 1 + k, 5 + k, BLUE)
    outlined(p, draw)


def redo(p):
    undo(p)
    p.px = p.mirrored().px


def scissors(p):
    def blades(s):
        s.line(4, 0, 9, 8, GREY)
        s.line(5, 0, 10, 8, GREY)
        s.line(11, 0, 6, 8, GREY)
        s.line(10, 0, 5, 8, GREY)
    outlined(p, blades)
    p.dot(7, 7, DARK)
    p.dot(8, 7, DARK)
    def handles(s):
        for cx in (3.5, 11.5):
            for X, Y, x, y in s.each():
                if 1.2 <= math.hypot(x - cx, y - 12) <= 2.8:
                    s.put(X, Y, RED)
    outlined(p, handles)


def copy(p):
    page(p, 1, 0, 9, 10)
    page(p, 6, 5, 14, 15)


def paste(p):
    p.box(1, 2, 12, 15, BROWN)
    p.box(4, 0, 9, 3, GREY)
    page(p, 6, 6, 14, 15)


def calculator(p):
    p.box(2, 0, 13, 15, GREY)
    p.box(4, 2, 11, 4, (190, 222, 170, 255))
    for y in (7, 10, 13):
        for x in (4, 7, 10):
            p.fill(x, y - 1, x + 1, y, RED if (x, y) == (10, 13) else WHITE)


def bar_chart(p):
    for x, top, color in ((3, 9, BLUE), (6, 4, RED), (9, 7, GREEN), (12, 2, YELLOW)):
        p.box(x, top, x + 2, 13, color)
    p.line(1, 1, 1, 14, INK)
    p.line(1, 14, 15, 14, INK)


def properties(p):
    sheet(p, 0, 0, 15, 15)


def palette(p):
    blob = p.layer()
    for X, Y, x, y in blob.each():
        if ((x - 7.5) / 7.6) ** 2 + ((y - 8) / 6.8) ** 2 <= 1 and math.hypot(x - 10.5, y - 9.5) > 1.6 \
                and not (x >= 10.5 and 9.5 <= y <= 12.5):
            blob.put(X, Y, TAN)
    p.stamp(blob, inner=True)
    for x, y, color in ((3, 5, RED), (6, 3, BLUE), (10, 4, GREEN), (4, 9, VIOLET), (6, 12, YELLOW)):
        p.fill(x, y, x + 1, y + 1, color)


def about(p):
    p.disc(7.5, 7.5, 7.4, BLUE, INK)
    p.fill(7, 3, 8, 4, WHITE)
    p.fill(6, 6, 8, 6, WHITE)
    p.fill(7, 7, 8, 11, WHITE)
    p.fill(6, 12, 9, 12, WHITE)


def help_book(p):
    p.box(2, 0, 14, 15, BLUE)
    p.fill(3, 1, 4, 14, NAVY)                 # the spine
    p.line(5, 14, 13, 14, WHITE)              # page edges
    p.art(7, 3, ['.####.', '##..##', '....##', '...##.', '..##..', '..##..', '......', '..##..'], YELLOW)


def forum(p):
    def bubble(x0, y0, x1, y1, color, tail):
        b = p.layer()
        b.fill(x0, y0 + 1, x1, y1 - 1, color)
        b.fill(x0 + 1, y0, x1 - 1, y1, color)
        for tx, ty in tail:
            b.dot(tx, ty, color)
        p.stamp(b)
    bubble(1, 1, 10, 7, WHITE, [(2, 8), (3, 8), (2, 9)])
    bubble(5, 6, 14, 12, YELLOW, [(12, 13), (13, 13), (13, 14)])
    for x in (7, 9, 11):
        p.dot(x, 9, INK)


def globe(p):
    p.disc(7.5, 7.5, 7.4, BLUE, INK)
    land = ['................',
            '................',
            '....GGG.........',
            '...GGGGG...GG...',
            '..GGGGGG..GGGG..',
            '..GGGGG...GGGGG.',
            '...GGG.....GGGG.',
            '....GG.....GGG..',
            '.....GGG....GG..',
            '.....GGGG.......',
            '......GGG.......',
            '......GG....G...',
            '......G....GG...']
    land_cells = {(x, y) for y, row in enumerate(land) for x, ch in enumerate(row) if ch == 'G'}
    for X, Y, _, _ in p.each():
        if p.px[Y][X] == BLUE and p.cell_at(X, Y) in land_cells:
            p.px[Y][X] = LEAF


def bulb(p):
    p.disc(7.5, 6, 5.8, YELLOW, INK)
    p.fill(5, 3, 6, 4, PALE)
    p.box(5, 10, 10, 15, GREY)
    p.line(6, 12, 9, 12, DARK)
    p.fill(6, 10, 9, 10, YELLOW)
    p.line(5, 10, 5, 10, INK)


def bug(p):
    def legs(s):
        for y, (x0, x1) in ((6, (2, 4)), (9, (1, 4)), (12, (2, 4))):
            s.line(x0, y - 1, x1, y, INK)
            s.line(15 - x0, y - 1, 15 - x1, y, INK)
        s.line(5, 0, 6, 2, INK)
        s.line(10, 0, 9, 2, INK)
    legs(p)
    body = p.layer()
    for X, Y, x, y in body.each():
        if ((x - 7.5) / 4.6) ** 2 + ((y - 9.5) / 5.6) ** 2 <= 1:
            body.put(X, Y, RED)
    p.stamp(body, inner=True)
    p.line(7, 5, 7, 14, INK)
    p.line(8, 5, 8, 14, INK)
    p.box(5, 2, 10, 5, INK)
    p.fill(5, 8, 5, 9, INK)
    p.fill(10, 10, 10, 11, INK)


def beginning(p):
    p.box(1, 2, 3, 13, NAVY)
    go_arrow(p, 14, 7, 'left', 11, head=4, color=BLUE)


def end(p):
    beginning(p)
    p.px = p.mirrored().px


def goto_offset(p):
    cells(p, 0, 9, 15, 15, [WHITE, YELLOW, WHITE])
    go_arrow(p, 7, 0, 'down', 9)


def goto_sector(p):
    p.disc(7.5, 10, 5.9, LIGHT, INK)
    for X, Y, x, y in p.each():
        a = math.degrees(math.atan2(y - 10, x - 7.5))
        if p.px[Y][X] == LIGHT and -125 <= a <= -55:
            p.px[Y][X] = YELLOW
    p.disc(7.5, 10, 1.2, DARK)
    go_arrow(p, 7, 0, 'down', 6)


def goto_record(p):
    p.box(0, 6, 15, 15, WHITE)
    p.fill(1, 7, 14, 8, BLUE)
    p.fill(1, 11, 14, 12, YELLOW)
    for y in (10, 13):
        p.line(1, y, 14, y, GREY)
    p.line(5, 9, 5, 14, GREY)
    go_arrow(p, 7, 0, 'down', 6)


def remove(p):
    cells(p, 0, 9, 15, 15, [WHITE, BLUE, WHITE])
    cross(p, 4, 1, 8)


BIG_ZERO = ['.##.', '#..#', '#..#', '#..#', '#..#', '#..#', '.##.']


def fill_zero(p):
    p.box(0, 2, 15, 12, BLUE)
    p.art(3, 4, BIG_ZERO, WHITE)
    p.art(9, 4, BIG_ZERO, WHITE)


def fill_values(p):
    p.box(0, 2, 15, 12, BLUE)
    p.text(2, 5, '123', WHITE)


def save_selection(p):
    page(p, 0, 0, 10, 14, lines=False)
    p.fill(2, 4, 7, 7, BLUE)
    p.line(2, 10, 7, 10, GREY)
    floppy(p, 7, 7, 15, 15)


def move_to(p):
    cells(p, 0, 9, 15, 15, [BLUE, WHITE, PALE])
    go_arrow(p, 2, 3, 'right', 12)


def exchange(p):
    p.box(0, 5, 5, 10, BLUE)
    p.box(10, 5, 15, 10, ORANGE)
    go_arrow(p, 3, 1, 'right', 10, head=2, color=ORANGE)
    go_arrow(p, 12, 13, 'left', 10, head=2, color=BLUE)


BIG_A = ['...##...', '..####..', '..#..#..', '.##..##.', '.##..##.', '.######.',
         '##....##', '##....##', '##....##']
SMALL_A = ['..#..', '.#.#.', '.#.#.', '#...#', '#####', '#...#', '#...#']


def bold(p):
    p.art(3, 3, ['########..', '.###..###.', '.###..###.', '.###..###.', '.#######..',
                 '.###...###', '.###...###', '.###...###', '.###..###.', '#########.'], INK)


def italic(p):
    p.art(3, 3, ['...######', '.....##..', '.....##..', '....##...', '....##...',
                 '...##....', '...##....', '..##.....', '..##.....', '######...'], INK)


def font_larger(p):
    p.art(0, 5, BIG_A, INK)
    go_arrow(p, 11, 14, 'up', 14)


def font_smaller(p):
    p.art(1, 7, SMALL_A, INK)
    go_arrow(p, 11, 1, 'down', 14, color=RED)


def font_ansi(p):
    p.box(1, 1, 14, 14, WHITE)
    p.art(4, 4, BIG_A, NAVY)


def font_ibm(p):
    p.box(1, 1, 14, 14, WHITE)
    for a, b in ((3, 12), (5, 10)):
        p.line(a, a, b, a, NAVY)
        p.line(a, b, b, b, NAVY)
        p.line(a, a, a, b, NAVY)
        p.line(b, a, b, b, NAVY)


def ribbon(p, x0, y0, x1, y1, color=BLUE):
    r = p.layer()
    r.fill(x0, y0, x1, y1, color)
    mid = (x0 + x1) / 2
    for i in range(3):
        for x in range(x0, x1 + 1):
            if abs(x - mid) < 3 - i:
                r.dot(x, y1 - i, None)
    p.stamp(r, inner=True)


def pencil(p, x0, y0):
    p.art(x0, y0, [
        '.....KK',
        '....KOOK',
        '...KYYKK',
        '..KYYYK.',
        '.KmYYK..',
        'KKmmK...',
        'KKKK....'])


def bookmark_add(p):
    ribbon(p, 2, 0, 10, 14)
    outlined(p, lambda s: plus(s, 9, 9, 6, GREEN))


def bookmark_edit(p):
    ribbon(p, 2, 0, 10, 14)
    pencil(p, 8, 8)


def tree_open_file(p):
    page(p, 0, 0, 10, 15)
    go_arrow(p, 6, 9, 'right', 10, head=3)


def tree_delete(p):
    cross(p, 2, 2, 12)


def tree_drive(p):
    drive(p, 0, 4, 15, 11)


def tree_device(p):
    p.disc(7.5, 7.5, 7.4, LIGHT, INK)
    p.disc(7.5, 7.5, 4.2, (200, 204, 214, 255))
    p.disc(7.5, 7.5, 1.4, DARK)
    outlined(p, lambda s: [s.line(14, 14, 9, 9, DARK), s.line(13, 14, 9, 10, DARK)])


def tree_process(p):
    window(p)
    p.art(5, 6, ['#...', '##..', '###.', '####', '###.', '##..', '#...'], GREEN)


def tree_expand(p):
    p.box(3, 3, 12, 12, WHITE)
    plus(p, 5, 5, 6, NAVY)


def tree_collapse(p):
    p.box(3, 3, 12, 12, WHITE)
    p.fill(5, 7, 10, 8, NAVY)


def tree_properties(p):
    sheet(p, 0, 0, 12, 15)
    drive(p, 7, 10, 15, 15)


def pie_chart(p):
    p.disc(7.5, 7.5, 7.4, WHITE, INK)
    for X, Y, x, y in p.each():
        if p.px[Y][X] == WHITE:
            a = math.degrees(math.atan2(y - 7.5, x - 7.5)) % 360
            p.px[Y][X] = BLUE if a < 140 else YELLOW if a < 250 else RED if a < 320 else GREEN


def status_bar(p):
    window(p)
    p.fill(1, 11, 14, 13, YELLOW)
    p.line(1, 10, 14, 10, INK)
    p.line(9, 11, 9, 13, OCHRE)
    p.line(12, 11, 12, 13, OCHRE)


def tree_pane(p):
    window(p)
    p.fill(1, 4, 6, 13, PALE)
    p.line(7, 4, 7, 13, INK)
    p.line(2, 5, 2, 11, GREY)
    for y in (6, 9, 12):
        p.line(3, y, 3, y, GREY)
        p.fill(4, y - 1, 5, y, NAVY)


def inspector(p):
    """A table of values: a blue heading row, then name and value cells."""
    p.box(0, 1, 15, 14, WHITE)
    p.fill(1, 2, 14, 4, BLUE)
    for y in (7, 10):
        p.line(1, y, 14, y, GREY)
    p.line(5, 5, 5, 13, GREY)
    for y in (6, 9, 12):
        p.line(2, y - 1, 3, y - 1, DARK)
        p.line(7, y - 1, 12 if y != 9 else 10, y - 1, NAVY)


def bar_of(emblem):
    """A toolbar strip above the bar's emblem."""
    def draw(p):
        p.box(0, 0, 15, 4, LIGHT)
        p.line(2, 1, 2, 3, DARK)
        emblem(p)
    return draw


BARS_EMBLEMS = {
    'FONTS': lambda p: p.art(4, 6, BIG_A, NAVY),
    'SEARCH': lambda p: lens(p, 6, 10, 3.6),
    'STANDARD': lambda p: floppy(p, 3, 6, 12, 15),
    'SELECTION': lambda p: cells(p, 0, 8, 15, 13, [WHITE, BLUE, BLUE, WHITE]),
    'OPERATIONS': lambda p: (plus(p, 1, 7, 6, NAVY), p.fill(9, 9, 14, 10, NAVY)),
    'BOOKMARKS': lambda p: ribbon(p, 4, 6, 11, 15),
}


DRAWINGS = {
    # Standard bar
    'ID_FILE_NEW': new_page,                # a blank page with a spark
    'ID_FILE_OPEN': open_folder,            # an open folder
    'ID_FILE_SAVE': save,                   # a diskette
    'ID_FILE_CLOSE': close_file,            # a page with a red X
    'ID_EDIT_UNDO': undo,                   # an arrow turning back left
    'ID_EDIT_REDO': redo,                   # the same, turning right
    'ID_EDIT_CUT': scissors,                # scissors
    'ID_EDIT_COPY': copy,                   # two pages
    'ID_EDIT_PASTE': paste,                 # a clipboard with a page
    'ID_FIND_TEXT': find('T'),              # magnifier, T for text
    'ID_REPLACE_TEXT': replace('T'),        # arrows round a T
    'ID_GOTO_OFFSET': goto_offset,          # an arrow down to one byte cell
    'ID_VIEW_DATA_INSPECTOR': inspector,    # a table of names and values
    'ID_TOOLS_CALCULATOR': calculator,      # a calculator
    'ID_TOOLS_ANALYSIS': bar_chart,         # a bar chart
    'ID_TOOLS_PROPERTIES': properties,      # a property sheet
    'ID_TOOLS_CUSTOMIZE': palette,          # a painter's palette
    'ID_APP_ABOUT': about,                  # an "i"
    'ID_HELP_TOPICS': help_book,            # a book with a question mark
    'ID_HELP_FORUM': forum,                 # two speech bubbles
    'ID_HELP_WEB': globe,                   # a globe
    'ID_TIP_OF_THE_DAY': bulb,              # a light bulb
    'ID_HELP_BUG_REPORT': bug,              # a bug
    # Navigation bar
    'ID_EDIT_BEGINNING': beginning,         # an arrow to a bar on the left
    'ID_EDIT_END': end,                     # an arrow to a bar on the right
    'ID_GOTO_SECTOR': goto_sector,          # an arrow down to a disk's sector
    'ID_GOTO_MFT_RECORD': goto_record,      # an arrow down to a table's row
    # Search bar: the mark names the type of value
    'ID_FIND_INTEGER': find('I'),
    'ID_FIND_DWORD': find('D'),
    'ID_FIND_HEX': find('H'),
    'ID_FIND_FLOAT': find('F'),
    'ID_FIND_DOUBLE': find('Db'),
    'ID_FIND_NEXT': find('N'),
    'ID_REPLACE_INTEGER': replace('I'),
    'ID_REPLACE_DWORD': replace('D'),
    'ID_REPLACE_HEX': replace('H'),
    'ID_REPLACE_FLOAT': replace('F'),
    'ID_REPLACE_DOUBLE': replace('Db'),
    # Selection bar
    'ID_EDIT_CLEAR': remove,                # a red X over the selected cell
    'ID_SELECTION_FILL_ZERO': fill_zero,    # "00" in a selection
    'ID_SELECTION_FILL_VALUES': fill_values,    # a can pouring over selected cells
    'ID_SELECTION_SAVE_AS_FILE': save_selection,    # a page with a selection and a diskette
    'ID_SELECTION_MOVE_TO': move_to,        # an arrow from the selected cell to another
    'ID_SELECTION_EXCHANGE': exchange,      # two blocks and arrows both ways
    # Fonts bar
    'ID_FONT_BOLD': bold,                   # a bold B
    'ID_FONT_ITALIC': italic,               # a slanted I
    'ID_FONT_INCREASE': font_larger,        # a big A, green arrow up
    'ID_FONT_DECREASE': font_smaller,       # a small A, red arrow down
    'ID_FONT_ANSI': font_ansi,              # an A in a character cell
    'ID_FONT_IBM': font_ibm,                # box-drawing lines in a character cell
    # Operations bar: the sign and a size mark B, W, D or Q (see below)
    'ID_OPERATIONS_INVERT': invert,         # half dark, half light
    # Bookmarks bar
    'ID_BOOKMARK_ADD': bookmark_add,        # a ribbon with a plus
    'ID_BOOKMARK_EDIT': bookmark_edit,      # a ribbon with a pencil
    # Checksum menu: sigma and the size summed; "32" for the 32-bit sum
    'ID_CHECKSUM_BYTES': checksum('BYTES'),
    'ID_CHECKSUM_WORDS': checksum('WORDS'),
    'ID_CHECKSUM_DWORDS': checksum('DWORDS'),
    'ID_CHECKSUM_QWORDS': checksum('QWORDS'),
    'ID_CHECKSUM_SRC32': checksum_32,
    'ID_CHECKSUM_HASHES': hashes,           # a page and a '#' in a navy box
    # Device tree's menus
    'ID_TREE_OPEN_FILE': tree_open_file,    # a page with an arrow out
    'ID_TREE_DELETE': tree_delete,          # a red X
    'ID_TREE_OPEN_DRIVE': tree_drive,       # a drive box with its letter
    'ID_TREE_OPEN_DEVICE': tree_device,     # a disk platter and its arm
    'ID_TREE_OPEN_PROCESS': tree_process,   # a window with a run arrow
    'ID_TREE_EXPAND': tree_expand,          # a box with a plus
    'ID_TREE_COLLAPSE': tree_collapse,      # a box with a minus
    'ID_TREE_PROPERTIES': tree_properties,  # a property sheet on a drive
    'ID_TREE_ANALYSIS': pie_chart,          # a pie chart
    # Bars popup
    'ID_VIEW_STATUS_BAR': status_bar,       # a window, its status bar lit
    'ID_VIEW_TREE': tree_pane,              # a window, its tree pane lit
    **{f'ID_VIEW_{bar}': bar_of(emblem) for bar, emblem in BARS_EMBLEMS.items()},   # a strip over the bar's emblem
}
# Every unit with every operation, e.g. ID_WORDS_XOR.
DRAWINGS.update({f'ID_{unit}_{op}': operation(unit, op) for unit in UNIT_LETTER for op in OPERATION_SIGNS})


def read_toolbars(path):
    """(bitmap file, width, height, button symbols) for each toolbar."""
    text = re.sub(r'//[^\n]*', '', path.read_text())
    bitmaps = dict(re.findall(r'^\s*(\w+)\s+BITMAP\s+"([^"]+)"', text, re.M))
    bars = []
    for m in re.finditer(r'^\s*(\w+)\s+TOOLBAR\s+(\d+)\s*,\s*(\d+)\s*BEGIN(.*?)^\s*END\b', text, re.M | re.S):
        name, w, h, body = m.groups()
        if name not in bitmaps:
            sys.exit(f'{path.name}: toolbar {name} has no BITMAP line')
        bars.append((bitmaps[name], int(w), int(h), re.findall(r'^\s*BUTTON\s+(\w+)', body, re.M)))
    return bars


# The colour each strip's owner treats as transparent.
TOOLBAR_MASK = (192, 192, 192)
TOOLBAR_MASKS = {'toolbar200.bmp': (0, 128, 128)}   # the tree's menus use teal


# The larger strips, for 150 % and 200 % display scale: the nominal button
# size and the scale of the 16-pixel grid the drawings are given on.
TOOLBAR_SIZES = {24: 1.5, 32: 2}


def toolbar_strips(bars, scale=1):
    """Each bar's strip of pictures at a scale of the 16-pixel grid; stops with
    a message if a button has no drawing, or two commands would look the
    same."""
    missing = sorted({s for _, _, _, buttons in bars for s in buttons if s not in DRAWINGS})
    if missing:
        sys.exit('draw_images.py: no drawing for ' + ', '.join(missing))
    seen, strips = {}, []
    for name, w, h, buttons in bars:
        mask = TOOLBAR_MASKS.get(name, TOOLBAR_MASK)
        size = Pic(w, h, scale)
        width, height = size.W, size.H
        strip = [[mask + (255,)] * (width * len(buttons)) for _ in range(height)]
        for i, symbol in enumerate(buttons):
            pic = Pic(w, h, scale)
            DRAWINGS[symbol](pic)
            key = tuple(map(tuple, pic.px))
            other = seen.setdefault(key, symbol)
            if other != symbol:
                sys.exit(f'draw_images.py: {symbol} and {other} have the same picture')
            for y, row in enumerate(pic.px):
                for x, c in enumerate(row):
                    if c is not None:
                        if c[:3] == mask:   # would vanish: nudge it off the mask
                            c = (c[0], c[1], c[2] + (1 if c[2] < 255 else -1), 255)
                        strip[y][i * width + x] = c
        strips.append((name, strip))
    return strips



# ---------------------------------------------------------------------------
# Pictures of the property pages, drawn on the page's white: 48 pixels square
# for drives and partitions, 32 for a file, at 100 %, 150 % and 200 %.

def page_picture(p):
    """The drawing on white, as a bitmap's pixel rows."""
    return [[c if c is not None else WHITE for c in row] for row in p.px]


def hard_disk_picture(scale=1):
    """A hard disk seen from above, its cover off: platter, spindle and arm."""
    p = Pic(48, 48, scale)
    p.box(3, 5, 44, 42, GREY)
    p.fill(4, 6, 43, 7, LIGHT)
    p.disc(21, 23, 15, DARK)
    p.disc(21, 23, 14, LIGHT)
    p.disc(21, 23, 9, GLASS)
    p.disc(21, 23, 3, DARK)
    p.line(40, 38, 26, 27, INK)    # the head arm
    p.line(41, 38, 27, 27, DARK)
    p.disc(40, 38, 2, INK)
    for x in (6, 41):
        for y in (8, 39):
            p.disc(x, y, 1, DARK)  # the cover screws
    p.fill(8, 41, 39, 42, GREEN)   # the circuit board's edge
    return page_picture(p)


def penguin_picture(scale=1):
    """A penguin: the partition types of a free operating system."""
    p = Pic(48, 48, scale)
    p.disc(24, 30, 14, INK)
    p.disc(24, 13, 9, INK)
    p.disc(24, 32, 10, WHITE)
    p.disc(20, 12, 2, WHITE)
    p.disc(28, 12, 2, WHITE)
    p.dot(20, 12, INK)
    p.dot(28, 12, INK)
    p.fill(21, 16, 27, 18, YELLOW)   # the beak
    p.fill(22, 19, 26, 19, OCHRE)
    p.fill(12, 43, 21, 45, YELLOW)   # the feet
    p.fill(27, 43, 36, 45, YELLOW)
    return page_picture(p)


def volume_picture(scale=1):
    """A hard disk drive with a window onto its files: a DOS or NT volume."""
    p = Pic(48, 48, scale)
    p.box(4, 14, 43, 35, LIGHT)
    p.fill(5, 30, 42, 34, GREY)
    p.fill(35, 31, 39, 32, GREEN)    # the activity light
    p.box(10, 4, 30, 26, WHITE)      # a page over the drive
    for y in range(8, 24, 3):
        p.line(13, y, 27, y, BLUE)
    p.box(26, 18, 40, 28, PALE)      # and a folder
    p.fill(26, 16, 32, 18, OCHRE)
    return page_picture(p)


def cd_drive_picture(scale=1):
    """A CD-ROM drive with its disc out."""
    p = Pic(48, 48, scale)
    p.box(3, 30, 44, 43, LIGHT)
    p.fill(8, 33, 39, 35, DARK)      # the tray slot
    p.fill(38, 39, 41, 40, GREEN)
    p.disc(24, 17, 15, INK)
    p.disc(24, 17, 14, GLASS)
    for r, c in ((11, (200, 220, 250, 255)), (8, (230, 200, 240, 255))):
        p.disc(24, 17, r, c)
    p.disc(24, 17, 4, INK)
    p.disc(24, 17, 3, WHITE)
    return page_picture(p)


def floppy_drive_picture(scale=1):
    """A floppy drive with a diskette going in."""
    p = Pic(48, 48, scale)
    p.box(3, 30, 44, 43, LIGHT)
    p.fill(8, 33, 39, 35, DARK)      # the slot
    p.fill(36, 38, 41, 40, GREY)     # the eject button
    p.fill(8, 39, 11, 40, GREEN)
    floppy(p, 12, 3, 35, 28)
    return page_picture(p)


def file_picture(scale=1):
    """A page with its corner folded and lines of text."""
    p = Pic(32, 32, scale)
    page(p, 6, 2, 25, 29)
    return page_picture(p)


PAGE_PICTURES = [(149, hard_disk_picture), (151, penguin_picture), (152, volume_picture),
                 (153, cd_drive_picture), (154, floppy_drive_picture), (186, file_picture)]
# The larger pictures by display scale in percent, named after the resource
# id: page149.bmp at 150 % is the bitmap "PAGE149_150".
PAGE_SCALES = {150: 1.5, 200: 2}


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    # 48 and 64 pixels for 150 % and 200 % display scale.
    write_icon(out / 'kiv.ico', [program_icon(size) for size in (64, 48, 32, 24, 16)])
    for resource, kind in TREE_ICONS:
        write_icon(out / f'tree{resource}.ico', [tree_icon(size, kind) for size in (32, 24, 16)])
    for resource, kind in DIALOG_ICONS:
        write_icon(out / f'dialog{resource}.ico', [dialog_icon(size, kind) for size in (64, 48, 32, 24, 16)])
    write_bitmap(out / 'sample188.bmp', sample_picture())
    write_bitmap(out / 'bulb196.bmp', bulb_picture())
    lines = ['// Drawn by draw_images.py: the property pages\' pictures at 150 % and 200 % display scale.']
    for resource, draw in PAGE_PICTURES:
        write_bitmap(out / f'page{resource}.bmp', draw())
        for percent, scale in PAGE_SCALES.items():
            write_bitmap(out / f'page{resource}_{percent}.bmp', draw(scale))
            lines.append(f'PAGE{resource}_{percent} BITMAP "page{resource}_{percent}.bmp"')
    (out / 'pagesizes.rc').write_text('\n'.join(lines) + '\n')
    bars = read_toolbars(Path(__file__).parent / 'toolbars.rc')
    for name, strip in toolbar_strips(bars):
        write_bitmap(out / name, strip)
    # The larger strips are named after the 16-pixel one's resource id:
    # toolbar128.bmp becomes the bitmap "TOOLBAR128_24" from toolbar128_24.bmp.
    lines = ['// Drawn by draw_images.py: the toolbar strips at 150 % and 200 % display scale.']
    for size, scale in TOOLBAR_SIZES.items():
        for name, strip in toolbar_strips(bars, scale):
            stem = Path(name).stem
            write_bitmap(out / f'{stem}_{size}.bmp', strip)
            lines.append(f'{stem.upper()}_{size} BITMAP "{stem}_{size}.bmp"')
    (out / 'toolbarsizes.rc').write_text('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
