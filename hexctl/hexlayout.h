// Layout arithmetic and page formatting of the hex control: how many bytes
// a line holds, how a 64-bit line count maps onto the scroll bar, and the
// text of one page. Portable; the window side measures and paints.
#pragma once

#include <cstdint>
#include <string>

struct HexLayout {
    int offsetDigits = 10;  // 10 while no source is open
    uint64_t scrollDivisor = 1;
    int bytesPerLine = 16;
    int fixedBytesPerLine = 0;  // 0: as many as the width holds
    int rows = 0;
    int lineWidth = 10 + 4 * 16 + 4;  // characters
    uint64_t lineCount = 0;
    uint64_t topLine = 0;
    int BytesPerPage() const { return rows * bytesPerLine; }
    uint64_t TopOffset() const { return topLine * uint64_t(bytesPerLine); }
};

// Offset digits (4 to 16) and scroll divisor for data of the given size.
void DigitsAndDivisor(uint64_t size, int& digits, uint64_t& divisor);

// Recomputes the layout for a client area of width x height pixels and a
// character cell; digitsFor is the largest offset shown (base + size). With
// fixedBytesPerLine set, lines hold that many bytes whatever the width (the
// window scrolls sideways); otherwise as many as the width holds, and a
// width too narrow for two bytes per line keeps the previous bytes per line.
// A top line other than 0 keeps the last byte that was visible in view.
void RecomputeLayout(HexLayout& layout, uint64_t size, uint64_t digitsFor, int width, int height, int cellWidth,
                     int cellHeight);

// Columns of a line: the hex pair and the character of byte i.
inline int HexColumn(const HexLayout& l, int i) { return l.offsetDigits + 2 + 3 * i; }
inline int CharColumn(const HexLayout& l, int i) { return l.offsetDigits + 3 * l.bytesPerLine + 3 + i; }

// Bytes per line a host may fix (HXM_SETLINEBYTES): 1 to this.
constexpr int kMaxFixedBytesPerLine = 256;

// The sideways scroll position (pixels) that shows [left, right) of a line
// in a view `viewWidth` wide, moving as little as it can from scrollX.
int ScrolledToShow(int scrollX, int left, int right, int viewWidth);

// The column header above the page: the offset column blank, each hex
// pair's column offset within the line ("00 01 ... 0F"), and above each
// character its offset's last digit; lineWidth characters.
std::string FormatColumnHeader(const HexLayout& layout);

// The offset column's text: 4 to 8 digits as such; 9 to 16 digits as the
// high 32 bits in digits - 8 digits and the low 32 bits in 8.
std::string FormatOffset(uint64_t offset, int digits);

// Formats the page that starts at the layout's top line into text (rows
// lines of lineWidth characters, no separators). bytes holds `delivered`
// readable bytes of the page; bytes below the size that were not delivered
// show as "??", positions at or beyond the size as blanks. Lines that start
// at or beyond the size are left out. Returns the number of lines formatted.
int FormatPage(const HexLayout& layout, uint64_t baseOffset, uint64_t size, const uint8_t* bytes,
               uint64_t delivered, int charset, std::string& text);

// The character shown for a byte: with character set 255 (OEM) only 0 shows
// as "."; with the others every byte below 0x20 does.
inline char DisplayChar(uint8_t byte, int charset) {
    if (charset == 255) return byte == 0 ? '.' : char(byte);
    return byte < 0x20 ? '.' : char(byte);
}

// ---- hit testing and scrolling

// Area of a point: 0 offset column, 1 hex area, 2 character area.
struct HexHit {
    uint64_t offset = 0;
    int area = 0;
    uint32_t mode = 0;  // 1 first digit, 2 second digit, 0 the space after a pair, 3 character area
};

// The byte under a point (pixels in the client area). For a drag, columns
// left of the hex area count as its first column.
HexHit HitTest(const HexLayout& layout, int x, int y, int cellWidth, int cellHeight, bool drag);

// The point of an offset's first hex digit; false when its line is not on the page.
bool OffsetToPoint(const HexLayout& layout, uint64_t offset, int cellWidth, int cellHeight, int& x, int& y);

// Scroll bar actions, numbered as the platform's SB_ codes.
enum class HexScroll { LineUp = 0, LineDown = 1, PageUp = 2, PageDown = 3, ThumbPosition = 4, ThumbTrack = 5 };

// The top line after a scroll bar action; trackPos, trackMax and trackPage
// are the scroll bar's thumb position, maximum and page (used by the thumb
// actions).
uint64_t ScrolledTop(const HexLayout& layout, int action, uint64_t trackPos, uint64_t trackMax,
                     uint64_t trackPage = 0);

// The highest top line: the last line at the bottom of the page.
inline uint64_t MaxTopLine(const HexLayout& l) {
    return l.lineCount > uint64_t(l.rows) ? l.lineCount - uint64_t(l.rows) : 0;
}

// ---- dump text

// The lines of the display that cover [offset, offset + count): the first
// line's offset and the number of lines.
void DumpLines(int bytesPerLine, uint64_t offset, uint64_t count, uint64_t& firstLine, uint64_t& lines);

// Dump text of [offset, offset + count): per line the absolute offset and two
// spaces, the hex pairs (flags 2 or 0), a space, the characters (flags 4 or
// 0; bytes below 0x20 as "."), a line feed; positions outside the range are
// blank. bytes holds `delivered` bytes from the first line's start. The
// result carries no terminating zero (the caller adds it).
std::string FormatDump(int digits, int bytesPerLine, uint64_t baseOffset, uint64_t offset, uint64_t count,
                       const uint8_t* bytes, uint64_t delivered, uint32_t flags);
