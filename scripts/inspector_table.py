#!/usr/bin/env python3
"""Expected texts of the data inspector's rows, from decoders that share no
code with the editor (struct, datetime, uuid, codecs, exact fractions).

Writes the table that tests/native/inspect_test.cpp includes. Regenerate with

    python3 scripts/inspector_table.py > tests/native/inspector_table.inc

and review the difference: a changed text is a changed display.
"""
import codecs
import datetime
import math
import random
import struct
import sys
import unicodedata
import uuid
from fractions import Fraction

SEED = 20261218

# The editor's character set in the table: Windows-1252, bytes it leaves
# undefined have no character (0).
CHARSET = []
for byte in range(256):
    try:
        CHARSET.append(ord(bytes([byte]).decode("cp1252")))
    except UnicodeDecodeError:
        CHARSET.append(0)


def code_point_text(c):
    text = "U+%04X" % c
    if unicodedata.category(chr(c)) != "Cc":
        text += " " + chr(c)
    return text


def fetch(avail, read, n):
    """None when n bytes can be used, else the row's text."""
    if n > avail:
        return ""
    if n > read:
        return "??"
    return None


# ---- numbers -------------------------------------------------------------

def integer(width, signed):
    def row(b, avail, read, big):
        miss = fetch(avail, read, width)
        if miss is not None:
            return miss
        return str(int.from_bytes(b[:width], "big" if big else "little", signed=signed))
    return row


def byte_digits(fmt):
    def row(b, avail, read, big):
        miss = fetch(avail, read, 1)
        return miss if miss is not None else fmt % b[0] if "%" in fmt else format(b[0], fmt)
    return row


def to_chars_style(negative, digits, exponent, exact):
    """The text std::to_chars gives for the shortest digits d1d2... whose
    first digit stands for 10^exponent: the shorter of the fixed and the
    scientific form, fixed on a tie. Printed fixed, an integer shows its
    exact binary value (as printf's %f would)."""
    n = len(digits)
    sci = digits[0] + ("." + digits[1:] if n > 1 else "") + "e" + ("-" if exponent < 0 else "+") + "%02d" % abs(exponent)
    if exponent >= 0:
        if n - 1 <= exponent:
            fixed = str(int(exact))
            if len(fixed) != exponent + 1:  # just below a power of ten: compare the padded digits
                fixed = "0" * (exponent + 1)
        else:
            fixed = digits[: exponent + 1] + "." + digits[exponent + 1:]
    else:
        fixed = "0." + "0" * (-exponent - 1) + digits
    text = fixed if len(fixed) <= len(sci) else sci
    return ("-" if negative else "") + text


def decimal_parts(value):
    """(digits without trailing zeros, power of ten of the first digit) of a
    positive Fraction that is a finite decimal."""
    s = 0
    while value.denominator != 1:
        value *= 10
        s -= 1
    k = value.numerator
    while k % 10 == 0:
        k //= 10
        s += 1
    digits = str(k)
    return digits, s + len(digits) - 1


def padded_digits(value, p):
    digits, _ = decimal_parts(value)
    return digits + "0" * (p - len(digits))


def shortest_decimal(value, lower, upper, inclusive):
    """The decimal with fewest significant digits in the interval around the
    positive value (the closest one when several have as few), found by
    trying every such decimal; of two equally close, the one whose last
    digit is even)."""
    e = math.floor(math.log10(value))
    for p in range(1, 20):
        best = None
        for s in (e - p, e - p + 1, e - p + 2):
            scale = Fraction(10) ** s
            k_lo = math.ceil(lower / scale)
            k_hi = math.floor(upper / scale)
            for k in range(max(k_lo, 1), k_hi + 1):
                c = k * scale
                if not (lower < c < upper or (inclusive and c in (lower, upper))):
                    continue
                if len(str(k).rstrip("0")) > p:
                    continue
                if best is None or abs(c - value) < abs(best - value):
                    best = c
                elif abs(c - value) == abs(best - value) and int(padded_digits(c, p)[-1]) % 2 == 0:
                    best = c
        if best is not None:
            return best
    raise AssertionError("no decimal for %s" % value)


def binary_float(width, code, mantissa_bits):
    def row(b, avail, read, big):
        miss = fetch(avail, read, width)
        if miss is not None:
            return miss
        raw = b[:width]
        bits = int.from_bytes(raw, "big" if big else "little")
        (x,) = struct.unpack((">" if big else "<") + code, raw)
        if math.isnan(x):
            return "NaN (0x%0*x)" % (2 * width, bits)
        if math.isinf(x):
            return "-inf" if x < 0 else "inf"
        if x == 0:
            return "-0" if math.copysign(1, x) < 0 else "0"
        if code == "d":
            r = repr(abs(x))
            digits, exponent = decimal_parts(Fraction(r))
            return to_chars_style(x < 0, digits, exponent, Fraction(abs(x)))
        magnitude = bits & ((1 << (8 * width - 1)) - 1)

        def value_of(m):
            packed = m.to_bytes(width, "big")
            return Fraction(struct.unpack(">" + code, packed)[0])

        v = value_of(magnitude)
        lower = (v + value_of(magnitude - 1)) / 2
        top = ((1 << (8 * width - 1 - mantissa_bits)) - 1) << mantissa_bits
        if magnitude + 1 >= top:  # the largest finite value: the next power of two
            upper = v + (v - value_of(magnitude - 1)) / 2
        else:
            upper = (v + value_of(magnitude + 1)) / 2
        best = shortest_decimal(v, lower, upper, magnitude % 2 == 0)
        digits, exponent = decimal_parts(best)
        return to_chars_style(x < 0, digits, exponent, v)
    return row


# ---- text ----------------------------------------------------------------

def character(b, avail, read, big):
    miss = fetch(avail, read, 1)
    if miss is not None:
        return miss
    c = CHARSET[b[0]]
    if c == 0 and b[0] != 0:
        return "none"
    return code_point_text(c)


def utf8(b, avail, read, big):
    decoder = codecs.getincrementaldecoder("utf-8")()
    for i in range(4):
        miss = fetch(avail, read, i + 1)
        if miss is not None:
            return miss
        try:
            out = decoder.decode(bytes([b[i]]), final=False)
        except UnicodeDecodeError:
            return "invalid"
        if out:
            return code_point_text(ord(out))
    return "invalid"


def utf16(b, avail, read, big):
    codec = "utf-16-be" if big else "utf-16-le"
    miss = fetch(avail, read, 2)
    if miss is not None:
        return miss
    unit = int.from_bytes(b[:2], "big" if big else "little")
    length = 4 if 0xD800 <= unit < 0xDC00 else 2
    miss = fetch(avail, read, length)
    if miss is not None:
        return miss
    try:
        return code_point_text(ord(b[:length].decode(codec)))
    except UnicodeDecodeError:
        return "invalid"


# ---- times ---------------------------------------------------------------

def iso(dt, fraction=""):
    return "%04d-%02d-%02d %02d:%02d:%02d%s" % (dt.year, dt.month, dt.day, dt.hour, dt.minute, dt.second, fraction)


def time_t(width):
    def row(b, avail, read, big):
        miss = fetch(avail, read, width)
        if miss is not None:
            return miss
        seconds = int.from_bytes(b[:width], "big" if big else "little", signed=True)
        try:
            return iso(datetime.datetime(1970, 1, 1) + datetime.timedelta(seconds=seconds))
        except OverflowError:
            return "out of range"
    return row


def filetime(b, avail, read, big):
    miss = fetch(avail, read, 8)
    if miss is not None:
        return miss
    ticks = int.from_bytes(b[:8], "big" if big else "little")
    try:
        dt = datetime.datetime(1601, 1, 1) + datetime.timedelta(microseconds=ticks // 10)
    except OverflowError:
        return "out of range"
    return iso(dt, ".%07d" % (ticks % 10**7) if ticks % 10**7 else "")


def dos_date_time(b, avail, read, big):
    miss = fetch(avail, read, 4)
    if miss is not None:
        return miss
    value = int.from_bytes(b[:4], "big" if big else "little")
    time, date = value & 0xFFFF, value >> 16
    try:
        dt = datetime.datetime(1980 + (date >> 9), (date >> 5) & 15, date & 31, time >> 11, (time >> 5) & 63,
                               (time & 31) * 2)
    except ValueError:
        return "invalid"
    return iso(dt)


def ole_date(b, avail, read, big):
    miss = fetch(avail, read, 8)
    if miss is not None:
        return miss
    (days,) = struct.unpack(">d" if big else "<d", b[:8])
    if not (-657435.0 < days < 2958466.0):
        return "out of range"
    whole = math.trunc(days)
    ms = round(abs(days - whole) * 86400000.0)
    try:
        dt = datetime.datetime(1899, 12, 30) + datetime.timedelta(days=whole, milliseconds=ms)
    except OverflowError:
        return "out of range"
    return iso(dt, ".%03d" % (dt.microsecond // 1000) if dt.microsecond else "")


# ---- the rest ------------------------------------------------------------

def guid(b, avail, read, big):
    miss = fetch(avail, read, 16)
    if miss is not None:
        return miss
    u = uuid.UUID(bytes=bytes(b[:16])) if big else uuid.UUID(bytes_le=bytes(b[:16]))
    return "{" + str(u).upper() + "}"


def leb128(signed):
    def row(b, avail, read, big):
        value, shift = 0, 0
        for i in range(16):
            if i == 10:
                return "out of range"
            miss = fetch(avail, read, i + 1)
            if miss is not None:
                return miss
            value |= (b[i] & 0x7F) << shift
            shift += 7
            if not b[i] & 0x80:
                if signed and b[i] & 0x40:
                    value -= 1 << shift
                fits = -(2**63) <= value < 2**63 if signed else value < 2**64
                if not fits:
                    return "out of range"
                return "%d (%d byte%s)" % (value, i + 1, "s" if i else "")
        return ""
    return row


# (C++ name, formatter, has a big-endian column)
ROWS = [
    ("Int8", integer(1, True), False), ("UInt8", integer(1, False), False),
    ("Int16", integer(2, True), True), ("UInt16", integer(2, False), True),
    ("Int24", integer(3, True), True), ("UInt24", integer(3, False), True),
    ("Int32", integer(4, True), True), ("UInt32", integer(4, False), True),
    ("Int48", integer(6, True), True), ("UInt48", integer(6, False), True),
    ("Int64", integer(8, True), True), ("UInt64", integer(8, False), True),
    ("Binary8", byte_digits("08b"), False), ("Octal8", byte_digits("%03o"), False),
    ("Hex8", byte_digits("%02X"), False),
    ("Half", binary_float(2, "e", 10), True), ("Single", binary_float(4, "f", 23), True),
    ("Double", binary_float(8, "d", 52), True),
    ("Character", character, False), ("Utf8", utf8, False), ("Utf16", utf16, True),
    ("TimeT32", time_t(4), True), ("TimeT64", time_t(8), True), ("FileTime", filetime, True),
    ("DosDateTime", dos_date_time, True), ("OleDate", ole_date, True),
    ("Guid", guid, True), ("Uleb128", leb128(False), False), ("Sleb128", leb128(True), False),
]


def boundary_strings():
    """Byte strings at the edges of the rows' ranges, each in both orders where
    order matters."""
    out = []

    def add(data):
        out.append(bytes(data).ljust(16, b"\0"))

    def both(fmt, *values):
        for order in "<>":
            add(struct.pack(order + fmt, *values))

    add(b"")
    add(b"\xff" * 16)
    add(b"\x80" + b"\0" * 15)
    add(b"\x7f" + b"\xff" * 15)
    for value in (-(2**63), 2**63 - 1, -(2**31), 2**31 - 1, -1, 1):
        both("q", value)
    for value in (-(2**31), 2**31 - 1):
        both("i", value)
    for width in (3, 6):
        for value in (2 ** (8 * width - 1), 2 ** (8 * width - 1) - 1, 2 ** (8 * width) - 1):
            add(value.to_bytes(width, "little"))
            add(value.to_bytes(width, "big"))
    for bits in (0x0000, 0x8000, 0x0001, 0x03FF, 0x0400, 0x3C00, 0x7BFF, 0xFBFF, 0x7C00, 0xFC00, 0x7E00, 0x7C01,
                 0xFE00, 0x3555, 0x5640, 0x2E66):
        both("H", bits)
    for bits in (0x80000000, 0x00000001, 0x007FFFFF, 0x00800000, 0x7F7FFFFF, 0xFF7FFFFF, 0x7F800000, 0xFF800000,
                 0x7FC00000, 0x7F800001, 0x3DCCCCCD, 0x4B189680, 0x5F0AC723, 0x3F800001, 0x3F7FFFFF):
        both("I", bits)
    for value in (0.0, -0.0, 5e-324, 2.2250738585072014e-308, 1.7976931348623157e308, -1.7976931348623157e308,
                  math.inf, -math.inf, 0.1, 1e16, 1e15, 123456.0, 1e-5, 1e-4, 1 / 3, 2**53 + 2.0):
        both("d", value)
    both("Q", 0x7FF8000000000001)
    # times
    both("Q", 0)
    end_ticks = (datetime.datetime(9999, 12, 31, 23, 59, 59) - datetime.datetime(1601, 1, 1)) // datetime.timedelta(
        microseconds=1) * 10 + 9999999
    both("Q", end_ticks)
    both("Q", end_ticks + 1)
    first_seconds = (datetime.datetime(1, 1, 1) - datetime.datetime(1970, 1, 1)) // datetime.timedelta(seconds=1)
    last_seconds = (datetime.datetime(9999, 12, 31, 23, 59, 59) - datetime.datetime(1970, 1, 1)) // datetime.timedelta(
        seconds=1)
    for value in (first_seconds, first_seconds - 1, last_seconds, last_seconds + 1):
        both("q", value)
    for value in (0x00210000, 0xFF9FBF7D, 0x00210001, 0x0021BF7E, 0x005D0000, 0x00580000, 0x009D0000, 0x00200000,
                  0x01A00000, 0x0021C000, 0x00210780):
        both("I", value)
    for value in (-657434.0, -657434.5, -657434.99999, -657435.0, 2958465.0, 2958465.5, math.nextafter(2958466.0, 0),
                  2958466.0, -1.25, -0.5, -1.0, 1.5, 45418.29732638889, 0.1, math.nan, math.inf, 36526.999999999):
        both("d", value)
    # text
    for data in (b"A", b"\x7f", b"\xc3\xa9", b"\xe2\x82\xac", b"\xf0\x9f\x98\x80", b"\xf4\x8f\xbf\xbf", b"\xc0\x80",
                 b"\xc1\xbf", b"\xe0\x80\x80", b"\xe0\x9f\xbf", b"\xed\xa0\x80", b"\xed\x9f\xbf", b"\xf0\x8f\xbf\xbf",
                 b"\xf4\x90\x80\x80", b"\xf5\x80\x80\x80", b"\x80", b"\xbf", b"\xc3\x41", b"\xe2\x82\x41",
                 b"\xf0\x9f\x98\x41", b"\x81", b"\x8d", b"\x9d", b"\xa0", b"\x0a", b"\xc2\x85"):
        add(data)
    for units in ((0x00E9,), (0xD83D, 0xDE00), (0xDBFF, 0xDFFF), (0xD800, 0xDC00), (0xD800, 0x0041), (0xDC00,),
                  (0xDFFF, 0xD800), (0xFFFF,), (0xFEFF,), (0x0085,)):
        both("%dH" % len(units), *units)
    # GUIDs and LEB128
    add(uuid.UUID("{00112233-4455-6677-8899-AABBCCDDEEFF}").bytes_le)
    add(uuid.UUID("{00112233-4455-6677-8899-AABBCCDDEEFF}").bytes)
    for data in (b"\xe5\x8e\x26", b"\xc0\xbb\x78", b"\x80\x00", b"\xff" * 9 + b"\x01", b"\xff" * 9 + b"\x02",
                 b"\x80" * 9 + b"\x7f", b"\xff" * 9 + b"\x00", b"\x80" * 9 + b"\x40", b"\x80" * 10 + b"\x00",
                 b"\xff\xff\xff\xff\x07", b"\x80\x80\x80\x80\x78", b"\x7f", b"\x40", b"\x3f", b"\x80\x7f"):
        add(data)
    return out


def tied_halves():
    tied = []
    for bits in range(0x0001, 0x7C00):
        v = Fraction(struct.unpack("<e", struct.pack("<H", bits))[0])
        digits, exponent = decimal_parts(v)
        # Ending in a 5 one place past the shortest digits: the rounding of
        # that 5 picks the text.
        if len(digits) > 1 and digits[-1] == "5":
            text = binary_float(2, "e", 10)(struct.pack("<H", bits), 2, 2, False)
            if len(text.replace(".", "").replace("-", "").lstrip("0").split("e")[0]) == len(digits) - 1:
                tied.append(bits)
    return tied


def cases():
    rng = random.Random(SEED)
    result = []
    for data in boundary_strings():
        result.append((data, 16, 16))
    # the same edges with the data ending or unreadable inside the value
    for data in boundary_strings()[::3]:
        available = rng.randrange(0, 16)
        result.append((data, available, available))
        result.append((data, 16, rng.randrange(0, 16)))
    for _ in range(150):
        data = bytes(rng.randrange(256) for _ in range(16))
        available = 16 if rng.random() < 0.5 else rng.randrange(0, 17)
        readable = available if rng.random() < 0.7 else rng.randrange(0, available + 1)
        result.append((data, available, readable))
    # random floats and times that land inside the usual ranges
    for _ in range(60):
        code, lo, hi = rng.choice((("d", -1e6, 3e6), ("d", -1e-300, 1e300)))
        value = rng.uniform(lo, hi)
        data = struct.pack(rng.choice("<>") + code, value) + bytes(rng.randrange(256) for _ in range(8))
        result.append((data, 16, 16))
    # Halves whose two nearest shortest decimals are equally close, and more
    # random halves: the half row finds its digits itself.
    for bits in tied_halves()[::20] + [rng.randrange(0, 0x10000) for _ in range(40)]:
        result.append((struct.pack(rng.choice("<>") + "H", bits) * 8, 16, 16))
    for _ in range(40):
        value = rng.randrange(0, 2**31) | rng.choice((0, 0x3C000000, 0x40000000, 0x38000000))
        data = struct.pack(rng.choice("<>") + "I", value) * 4
        result.append((data, 16, 16))
    return result


def c_string(text):
    out = []
    for byte in text.encode("utf-8"):
        if byte < 0x20 or byte > 0x7E or byte in b'"\\?':
            out.append("\\%03o" % byte)
        else:
            out.append(chr(byte))
    return '"' + "".join(out) + '"'


def main():
    w = sys.stdout.write
    w("// Generated by scripts/inspector_table.py (python3 scripts/inspector_table.py >\n")
    w("// tests/native/inspector_table.inc); do not edit by hand.\n")
    w("// clang-format off\n")
    w("static const char32_t kTableCharset[256] = {\n")
    for i in range(0, 256, 16):
        w("    " + ", ".join("0x%04X" % c for c in CHARSET[i:i + 16]) + ",\n")
    w("};\n\n")
    all_cases = cases()
    w("static const TableBytes kTableBytes[] = {\n")
    for data, available, readable in all_cases:
        w('    {"%s", %d, %d},\n' % (data.hex(), available, readable))
    w("};\n\n")
    w("static const TableRow kTableRows[] = {\n")
    for index, (data, available, readable) in enumerate(all_cases):
        for name, row, ordered in ROWS:
            for big in ((False, True) if ordered else (False,)):
                text = row(data, available, readable, big)
                w("    {%d, InspectorType::%s, %s, %s},\n" % (index, name, "true" if big else "false", c_string(text)))
    w("};\n")
    w("// clang-format on\n")


if __name__ == "__main__":
    main()
