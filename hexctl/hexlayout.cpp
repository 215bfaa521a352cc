// Layout arithmetic and page text.
#include "hexlayout.h"

#include <algorithm>
#include <cstdio>

// Converts between byte offsets, display lines and character cells, and builds the text of page,
// header and dump. RecomputeLayout() sets the fields the layout functions depend on, so it has to
// run after a change of size or window; the others leave the layout alone and return their
// results, as ScrolledTop() does with the new top line. Text is placed by HexColumn() and
// CharColumn(), and HitTest() inverts the same arithmetic, so the two must change together. A base
// offset enters only where offset text is formatted.
void DigitsAndDivisor(uint64_t size, int& digits, uint64_t& divisor) {
    digits = 4;
    divisor = 1;
    if (size >= 0x10000) digits = 5;
    if (size >= 0x100000) digits = 6;
    if (size > 0xFFFFFF) digits = 7;
    // From 8 digits on: one more digit per hex digit of size, divisor 16^(digits - 7) - 1.
    for (int d = 8; d <= 16; ++d) {
        // Later passes overwrite earlier ones, so the largest matching d wins. Size 0x12345678
        // passes only d = 8, giving 8 digits and divisor 15; from 0x100000000 on it is 9 digits
        // and 255. The shift is at most 60 bits, so it stays within 64.
        if (size > (uint64_t(1) << (4 * (d - 1))) - 1) {
            digits = d;
            divisor = (uint64_t(1) << (4 * (d - 7))) - 1;
        }
    }
}

void RecomputeLayout(HexLayout& l, uint64_t size, uint64_t digitsFor, int width, int height, int cellWidth,
                     int cellHeight) {
    uint64_t divisor = 1;
    int digits = 4;
    DigitsAndDivisor(size, digits, divisor);
    l.scrollDivisor = divisor;
    if (digitsFor > size) {
        // Offsets shown with a base address need room for the base too.
        uint64_t unused = 0;
        int baseDigits = 4;
        DigitsAndDivisor(digitsFor, baseDigits, unused);
        if (baseDigits > digits) digits = baseDigits;
    }
    l.offsetDigits = digits;
    // The last byte shown so far (not the one after it: taking that would
    // move the page down a line at every relayout of an unchanged size).
    const uint64_t shownEnd = std::min<uint64_t>((uint64_t(l.rows) + l.topLine) * uint64_t(l.bytesPerLine), size);
    // Has to come from the old rows and bytesPerLine, before both are overwritten below.
    const uint64_t lastShown = shownEnd ? shownEnd - 1 : 0;
    const int columns = cellWidth > 0 ? width / cellWidth : 0;
    // The 3 is two blanks after the offset and one before the characters; each byte then takes 4
    // cells. 100 columns with 8 digits give (100 - 11) / 4 = 22 bytes.
    const int fitted = (columns - l.offsetDigits - 3) / 4;
    const int b = l.fixedBytesPerLine > 0 ? l.fixedBytesPerLine : fitted;
    const int rows = cellHeight > 0 ? height / cellHeight : 0;
    if (b >= 2 || l.fixedBytesPerLine > 0) {
        l.bytesPerLine = b;
        // A partial last line counts: 33 bytes at 16 per line make 3 lines.
        l.lineCount = size / uint64_t(b) + (uint64_t(b) * (size / uint64_t(b)) < size ? 1 : 0);
        l.lineWidth = l.offsetDigits + 4 * b + 4;
        l.rows = rows;
        if (l.topLine != 0) {
            const uint64_t n = lastShown / uint64_t(b);
            l.topLine = uint64_t(rows) <= n ? n - uint64_t(rows) + 1 : 0;
        }
    }
    l.rows = rows;
}

int ScrolledToShow(int scrollX, int left, int right, int viewWidth) {
    // A span wider than the view is shown from its left edge. From scrollX 0, the span 168 to 184
    // in a view of 100 scrolls to 84.
    if (left < scrollX || right - left > viewWidth) return left;
    if (right > scrollX + viewWidth) return right - viewWidth;
    return scrollX;
}

std::string FormatColumnHeader(const HexLayout& l) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string text(size_t(std::max(l.lineWidth, 0)), ' ');
    for (int i = 0; i < l.bytesPerLine; ++i) {
        const size_t hex = size_t(HexColumn(l, i)), ch = size_t(CharColumn(l, i));
        // The character column is the rightmost one written for i, so this one test covers the hex
        // pair too.
        if (ch >= text.size()) break;
        text[hex] = kHex[(i >> 4) & 15];
        text[hex + 1] = kHex[i & 15];
        text[ch] = kHex[i & 15];
    }
    return text;
}

std::string FormatOffset(uint64_t offset, int digits) {
    char text[32];
    // The printf width is a minimum, so a larger value makes longer text. Beyond 8 digits the
    // offset is printed as two 32-bit halves: 0x123456789 with 9 digits gives 1, then 23456789.
    if (digits <= 8)
        std::snprintf(text, sizeof text, "%0*X", digits, unsigned(offset & 0xFFFFFFFFu));
    else
        std::snprintf(text, sizeof text, "%0*X%08X", digits - 8, unsigned(offset >> 32), unsigned(offset & 0xFFFFFFFFu));
    return text;
}

int FormatPage(const HexLayout& l, uint64_t baseOffset, uint64_t size, const uint8_t* bytes, uint64_t delivered,
               int charset, std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    const int width = l.lineWidth;
    const int perLine = l.bytesPerLine;
    text.assign(size_t(width) * size_t(l.rows > 0 ? l.rows : 0), ' ');
    int lines = 0;
    for (int k = 0; k < l.rows; ++k) {
        const uint64_t lineStart = (l.topLine + uint64_t(k)) * uint64_t(perLine);
        if (lineStart >= size) break;
        char* line = &text[size_t(k) * size_t(width)];
        const std::string offset = FormatOffset(baseOffset + lineStart, l.offsetDigits);
        // Cut to the column, since FormatOffset() may return more digits than asked for.
        offset.copy(line, std::min<size_t>(offset.size(), size_t(l.offsetDigits)));
        for (int i = 0; i < perLine; ++i) {
            const uint64_t at = lineStart + uint64_t(i);
            const uint64_t inPage = uint64_t(k) * uint64_t(perLine) + uint64_t(i);
            char* hex = line + HexColumn(l, i);
            char* ch = line + CharColumn(l, i);
            if (at >= size) continue;  // blanks past the data
            if (inPage >= delivered) {
                hex[0] = hex[1] = '?';
                continue;
            }
            const uint8_t byte = bytes[inPage];
            hex[0] = kHex[byte >> 4];
            hex[1] = kHex[byte & 15];
            *ch = DisplayChar(byte, charset);
        }
        ++lines;
    }
    return lines;
}

HexHit HitTest(const HexLayout& l, int x, int y, int cellWidth, int cellHeight, bool drag) {
    HexHit hit;
    const int d = l.offsetDigits;
    const int b = l.bytesPerLine;
    int c = cellWidth > 0 ? (x < 0 ? 0 : x / cellWidth) : 0;
    const int r = cellHeight > 0 ? (y < 0 ? 0 : y / cellHeight) : 0;
    if (drag && c < d + 2) c = d + 2;
    int64_t byte = 0;
    if (c < d + 2) {
        hit.area = 0;
        hit.mode = 0;
    } else if (c < d + 3 * (b + 1)) {
        hit.area = 1;
        // The blank between the areas counts as the space after the last pair.
        const int column = c - d - 2 < 3 * b ? c - d - 2 : 3 * b - 1;
        byte = column / 3;
        const int inPair = column % 3;
        // With 8 offset digits, cell 14 is hex column 4: byte 1, second digit, mode 2. Cell 15 is
        // the space behind that pair, mode 0.
        hit.mode = inPair == 0 ? 1 : inPair == 1 ? 2 : 0;
    } else {
        hit.area = 2;
        hit.mode = 3;
        byte = c - (d + 3 * b + 3);
    }
    // Neither the row nor the offset is limited to the data, so callers compare the result with
    // the size.
    hit.offset = (l.topLine + uint64_t(r)) * uint64_t(b) + uint64_t(byte);
    return hit;
}

bool OffsetToPoint(const HexLayout& l, uint64_t offset, int cellWidth, int cellHeight, int& x, int& y) {
    const uint64_t b = uint64_t(l.bytesPerLine);
    const uint64_t line = offset / b;
    if (line < l.topLine || line >= l.topLine + uint64_t(l.rows)) return false;
    x = (l.offsetDigits + 2 + 3 * int(offset % b)) * cellWidth;
    y = int(line - l.topLine) * cellHeight;
    return true;
}

uint64_t ScrolledTop(const HexLayout& l, int action, uint64_t trackPos, uint64_t trackMax, uint64_t trackPage) {
    const uint64_t maxTop = MaxTopLine(l);
    const uint64_t step = l.rows > 1 ? uint64_t(l.rows - 1) : 1;
    const uint64_t top = l.topLine;
    switch (HexScroll(action)) {
    case HexScroll::LineUp:
        return top > 0 ? top - 1 : 0;
    case HexScroll::LineDown:
        // The limit is never below the current top, so a view already past maxTop stays put
        // instead of jumping back.
        return std::min(top + 1, std::max(maxTop, top));
    case HexScroll::PageUp: {
        // Less than half a page from the start goes to the start.
        const uint64_t up = top > step ? top - step : 0;
        return up < uint64_t(l.rows) / 2 ? 0 : up;
    }
    case HexScroll::PageDown:
        return std::min(top + step, std::max(maxTop, top));
    case HexScroll::ThumbPosition:
    case HexScroll::ThumbTrack: {
        // The thumb at its end shows the last page, whatever the divisor rounded away.
        if (trackPos + std::max<uint64_t>(trackPage, 1) > trackMax) return maxTop;
        const double scale = trackMax ? 1.0 + 1.0 / double(trackMax) : 1.0;
        const uint64_t line = uint64_t(double(trackPos) * scale) * l.scrollDivisor;
        return std::min(line, maxTop);
    }
    }
    return top;
}

void DumpLines(int bytesPerLine, uint64_t offset, uint64_t count, uint64_t& firstLine, uint64_t& lines) {
    const uint64_t b = uint64_t(bytesPerLine > 0 ? bytesPerLine : 16);
    firstLine = offset / b;
    const uint64_t end = offset + count;
    const uint64_t endLine = end / b + (end % b ? 1 : 0);  // rounded up to a full line
    lines = endLine > firstLine ? endLine - firstLine : 1;
}

std::string FormatDump(int digits, int bytesPerLine, uint64_t baseOffset, uint64_t offset, uint64_t count,
                       const uint8_t* bytes, uint64_t delivered, uint32_t flags) {
    static const char kHex[] = "0123456789ABCDEF";
    const bool hex = flags == 0 || (flags & 2);
    const bool chars = flags == 0 || (flags & 4);
    const uint64_t b = uint64_t(bytesPerLine > 0 ? bytesPerLine : 16);
    uint64_t firstLine = 0, lines = 0;
    DumpLines(int(b), offset, count, firstLine, lines);
    std::string text;
    text.reserve(size_t(lines * (uint64_t(digits) + 4 + 4 * b)));
    for (uint64_t k = 0; k < lines; ++k) {
        const uint64_t lineStart = (firstLine + k) * b;
        text += FormatOffset(baseOffset + lineStart, digits);
        text += "  ";
        // Compares a difference, so the test does not depend on the sum offset + count, which
        // could wrap.
        auto inRange = [&](uint64_t at) { return at >= offset && at - offset < count; };
        if (hex) {
            for (uint64_t i = 0; i < b; ++i) {
                const uint64_t at = lineStart + i, index = at - firstLine * b;
                if (!inRange(at)) {
                    text += "   ";
                } else if (index >= delivered) {
                    text += "?? ";
                } else {
                    text += kHex[bytes[index] >> 4];
                    text += kHex[bytes[index] & 15];
                    text += ' ';
                }
            }
        }
        text += ' ';
        if (chars) {
            for (uint64_t i = 0; i < b; ++i) {
                const uint64_t at = lineStart + i, index = at - firstLine * b;
                // Bytes not delivered are blank here and marked only among the hex pairs, as in
                // FormatPage().
                text += inRange(at) && index < delivered ? DisplayChar(bytes[index], 0) : ' ';
            }
        }
        text += '\n';
    }
    return text;
}
