// Offset digits, scroll divisor, the layout arithmetic and page text.
#include "hexlayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(HexLayout, DigitsAndDivisorBySize) {
    struct Case {
        uint64_t size;
        int digits;
        uint64_t divisor;
    };
    const Case cases[] = {
        {0, 4, 1},
        {0xFFFF, 4, 1},
        {0x10000, 5, 1},
        {0xFFFFF, 5, 1},
        {0x100000, 6, 1},
        {0xFFFFFF, 6, 1},
        {0x1000000, 7, 1},
        {0xFFFFFFF, 7, 1},
        {0x10000000, 8, 0xF},
        {0xFFFFFFFF, 8, 0xF},
        {5000000000ull, 9, 0xFF},
        {0x1000000000ull, 10, 0xFFF},
        {0x10000000000ull, 11, 0xFFFF},
        {0x100000000000ull, 12, 0xFFFFF},
        {0x1000000000000ull, 13, 0xFFFFFF},
        {0x10000000000000ull, 14, 0xFFFFFFF},
        {0x100000000000000ull, 15, 0xFFFFFFFF},
        {0x1000000000000000ull, 16, 0xFFFFFFFFF},
        {0x8000000000000000ull, 16, 0xFFFFFFFFF},
    };
    for (const Case& c : cases) {
        int digits = 0;
        uint64_t divisor = 0;
        DigitsAndDivisor(c.size, digits, divisor);
        EXPECT_EQ(digits, c.digits) << std::hex << c.size;
        EXPECT_EQ(divisor, c.divisor) << std::hex << c.size;
    }
}

TEST(HexLayout, OffsetsOfAFiveGigabyteSource) {
    EXPECT_EQ(FormatOffset(0x12345678A0ull, 9), "12345678A0");  // more than 9 digits is the caller's to avoid
    EXPECT_EQ(FormatOffset(0x12A0B0C0Dull, 9), "12A0B0C0D");
    EXPECT_EQ(FormatOffset(0x10, 9), "000000010");
    EXPECT_EQ(FormatOffset(0x10, 4), "0010");
    EXPECT_EQ(FormatOffset(0xABCDEF, 8), "00ABCDEF");
    EXPECT_EQ(FormatOffset(0x1ull << 60, 16), "1000000000000000");

    HexLayout l;
    RecomputeLayout(l, 5000000000ull, 5000000000ull, 8 * 80, 16 * 4, 8, 16);
    EXPECT_EQ(l.offsetDigits, 9);
    EXPECT_EQ(l.bytesPerLine, (80 - 9 - 3) / 4);
    l.topLine = 5000000000ull / uint64_t(l.bytesPerLine) - 1;
    std::vector<uint8_t> bytes(size_t(l.BytesPerPage()), 0xAB);
    std::string text;
    ASSERT_EQ(FormatPage(l, 0, 5000000000ull, bytes.data(), bytes.size(), 0, text), 2);
    const std::string first = text.substr(0, size_t(l.lineWidth));
    EXPECT_EQ(first.substr(0, 11), FormatOffset(l.TopOffset(), 9) + "  ");
    EXPECT_EQ(first.substr(0, 1), "1");  // 5 GB: one high digit
}

TEST(HexLayout, PageWithUnreadableRunAndShortLastLine) {
    HexLayout l;
    // 4 digits + 2 + 3*4 + 1 + 4 + 1 = 24 characters for 4 bytes per line.
    RecomputeLayout(l, 10, 10, 8 * (4 + 3 + 16), 16 * 4, 8, 16);
    ASSERT_EQ(l.bytesPerLine, 4);
    ASSERT_EQ(l.lineWidth, 24);
    ASSERT_EQ(l.rows, 4);
    EXPECT_EQ(l.lineCount, 3u);
    const uint8_t bytes[10] = {0x41, 0x00, 0x07, 0x7F, 0xFF, 0x20, 0x30, 0x31, 0x32, 0x33};
    std::string text;
    // Only 6 bytes could be read: bytes 6..9 are below the size but unreadable.
    ASSERT_EQ(FormatPage(l, 0x100, 10, bytes, 6, 0, text), 3);
    EXPECT_EQ(text.substr(0, 24), "0100  41 00 07 7F  A..\x7F ");
    EXPECT_EQ(text.substr(24, 24), "0104  FF 20 ?? ??  \xFF    ");
    EXPECT_EQ(text.substr(48, 24), "0108  ?? ??" + std::string(13, ' '));
    EXPECT_EQ(text.substr(72, 24), std::string(24, ' '));  // past the data

    // Character set 255 shows control bytes except 0 as themselves.
    FormatPage(l, 0, 10, bytes, 10, 255, text);
    EXPECT_EQ(text.substr(19, 4), "A.\x07\x7F");
}

TEST(HexLayout, NarrowWindowKeepsBytesPerLine) {
    HexLayout l;
    RecomputeLayout(l, 1000, 1000, 8 * 60, 160, 8, 16);
    const int before = l.bytesPerLine;
    RecomputeLayout(l, 1000, 1000, 8 * 12, 160, 8, 16);  // (12 - 4 - 3) / 4 = 1
    EXPECT_EQ(l.bytesPerLine, before);
    EXPECT_EQ(l.rows, 10);
}

TEST(HexLayout, ResizeKeepsTheLastVisibleByteInView) {
    HexLayout l;
    RecomputeLayout(l, 1600, 1600, 8 * (4 + 3 + 64), 16 * 10, 8, 16);  // 16 per line, 10 rows
    ASSERT_EQ(l.bytesPerLine, 16);
    l.topLine = 90;  // showing lines 90..99: the end of the data
    RecomputeLayout(l, 1600, 1600, 8 * (4 + 3 + 64), 16 * 5, 8, 16);  // half the height
    EXPECT_EQ(l.rows, 5);
    EXPECT_EQ(l.topLine, 95u);  // the last line, 99, stays the bottom line
    RecomputeLayout(l, 1600, 1600, 8 * (4 + 3 + 32), 16 * 5, 8, 16);  // 8 per line
    EXPECT_EQ(l.bytesPerLine, 8);
    EXPECT_EQ(l.topLine, 199u - 5 + 1);
}

TEST(HexLayout, AFixedCountHoldsAtEveryWidth) {
    struct Case {
        int fixed, widthColumns, bytes;
    };
    const Case cases[] = {
        {0, 4 + 3 + 64, 16}, {0, 4 + 3 + 32, 8}, {0, 4 + 3 + 128, 32},  // fitted to the width
        {16, 4 + 3 + 32, 16}, {16, 4 + 3 + 64, 16}, {16, 200, 16}, {16, 10, 16},  // narrower, exact, wider
        {8, 4 + 3 + 64, 8},   {32, 4 + 3 + 64, 32}, {1, 4 + 3 + 64, 1},
    };
    for (const Case& c : cases) {
        HexLayout l;
        l.fixedBytesPerLine = c.fixed;
        RecomputeLayout(l, 1000, 1000, 8 * c.widthColumns, 16 * 10, 8, 16);
        EXPECT_EQ(l.bytesPerLine, c.bytes) << c.fixed << " at " << c.widthColumns;
        EXPECT_EQ(l.lineWidth, 4 + 4 * c.bytes + 4) << c.fixed << " at " << c.widthColumns;
        EXPECT_EQ(l.lineCount, (1000u + uint64_t(c.bytes) - 1) / uint64_t(c.bytes));
    }
}

TEST(HexLayout, SidewaysScrollingShowsTheCaretsColumn) {
    const struct {
        int scrollX, left, right, view, expected;
    } cases[] = {
        {0, 100, 116, 200, 0},     // in view: no move
        {0, 190, 206, 200, 6},     // just past the right edge: the least move
        {300, 100, 116, 200, 100}, // left of the view: to its left edge
        {50, 50, 66, 200, 50},     // exactly at the left edge
        {0, 100, 400, 200, 100},   // wider than the view: its start
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScrolledToShow(c.scrollX, c.left, c.right, c.view), c.expected) << c.left << " from " << c.scrollX;
}

TEST(HexLayout, ColumnHeaderNamesEachColumn) {
    HexLayout l;
    l.fixedBytesPerLine = 16;
    RecomputeLayout(l, 1000, 1000, 8 * 100, 160, 8, 16);
    EXPECT_EQ(FormatColumnHeader(l), "      00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F  0123456789ABCDEF ");
    l.fixedBytesPerLine = 32;
    RecomputeLayout(l, 0x100000, 0x100000, 8 * 100, 160, 8, 16);  // 6 offset digits
    const std::string header = FormatColumnHeader(l);
    ASSERT_EQ(header.size(), size_t(l.lineWidth));
    EXPECT_EQ(header.substr(0, 11), "        00 ");
    EXPECT_EQ(header.substr(size_t(HexColumn(l, 31)), 2), "1F");
    EXPECT_EQ(header.substr(size_t(CharColumn(l, 0)), 32), "0123456789ABCDEF0123456789ABCDEF");
    // The header's columns are the page's.
    std::vector<uint8_t> bytes(size_t(l.BytesPerPage()), 0x41);
    std::string page;
    FormatPage(l, 0, 0x100000, bytes.data(), bytes.size(), 0, page);
    EXPECT_EQ(page.substr(size_t(HexColumn(l, 31)), 2), "41");
    EXPECT_EQ(page[size_t(CharColumn(l, 31))], 'A');
}

TEST(HexLayout, RelayoutAtTheSameSizeKeepsTheTopLine) {
    HexLayout l;
    RecomputeLayout(l, 1 << 20, 1 << 20, 8 * (4 + 3 + 64), 16 * 10, 8, 16);
    l.topLine = 300;
    for (int i = 0; i < 3; ++i) RecomputeLayout(l, 1 << 20, 1 << 20, 8 * (4 + 3 + 64), 16 * 10, 8, 16);
    EXPECT_EQ(l.topLine, 300u);
}

}  // namespace

namespace {

HexLayout Layout16(uint64_t size, int rows) {
    HexLayout l;
    RecomputeLayout(l, size, size, 8 * (4 + 3 + 64), 16 * rows, 8, 16);
    return l;
}

TEST(HexLayout, HitTestsInEveryArea) {
    HexLayout l = Layout16(1000, 10);  // 4 digits, 16 bytes per line: hex pairs from column 6
    ASSERT_EQ(l.bytesPerLine, 16);
    l.topLine = 2;
    struct Case {
        int column, row;
        bool drag;
        uint64_t offset;
        int area;
        uint32_t mode;
    };
    const Case cases[] = {
        {0, 0, false, 32, 0, 0},         // offset column
        {0, 1, true, 48, 1, 1},          // a drag left of the hex area: its first column
        {6, 0, false, 32, 1, 1},         // first digit of byte 0
        {7, 0, false, 32, 1, 2},         // second digit
        {8, 0, false, 32, 1, 0},         // the space after the pair
        {6 + 3 * 5 + 1, 3, false, 85, 1, 2},
        {6 + 3 * 15 + 2, 0, false, 47, 1, 0},  // the space after the last pair
        {6 + 3 * 16, 0, false, 47, 1, 0},      // the blank between the areas
        {4 + 3 * 16 + 3, 0, false, 32, 2, 3},  // first character
        {4 + 3 * 16 + 3 + 15, 1, false, 63, 2, 3},
        {4 + 3 * 16 + 3 + 18, 0, false, 50, 2, 3},  // not clamped to the line in the character area
    };
    for (const Case& c : cases) {
        HexHit hit = HitTest(l, c.column * 8 + 3, c.row * 16 + 5, 8, 16, c.drag);
        EXPECT_EQ(hit.offset, c.offset) << c.column << "," << c.row;
        EXPECT_EQ(hit.area, c.area) << c.column << "," << c.row;
        EXPECT_EQ(hit.mode, c.mode) << c.column << "," << c.row;
    }
    int x = 0, y = 0;
    ASSERT_TRUE(OffsetToPoint(l, 85, 8, 16, x, y));
    EXPECT_EQ(x, (6 + 15) * 8);
    EXPECT_EQ(y, 3 * 16);
    EXPECT_FALSE(OffsetToPoint(l, 31, 8, 16, x, y));   // above the page
    EXPECT_FALSE(OffsetToPoint(l, 192, 8, 16, x, y));  // below it
}

TEST(HexLayout, ScrollArithmetic) {
    HexLayout l = Layout16(16 * 1000, 30);
    ASSERT_EQ(l.rows, 30);
    ASSERT_EQ(l.lineCount, 1000u);
    l.topLine = 50;
    EXPECT_EQ(ScrolledTop(l, int(HexScroll::PageUp), 0, 0), 21u);
    l.topLine = 40;
    EXPECT_EQ(ScrolledTop(l, int(HexScroll::PageUp), 0, 0), 0u);
    EXPECT_EQ(ScrolledTop(l, int(HexScroll::PageDown), 0, 0), 69u);
    l.topLine = 960;
    EXPECT_EQ(ScrolledTop(l, int(HexScroll::PageDown), 0, 0), 970u);  // the last page stays full
    l.topLine = 970;
    EXPECT_EQ(ScrolledTop(l, int(HexScroll::LineDown), 0, 0), 970u);
    EXPECT_EQ(ScrolledTop(l, int(HexScroll::LineUp), 0, 0), 969u);
    l.topLine = 0;
    EXPECT_EQ(ScrolledTop(l, int(HexScroll::LineUp), 0, 0), 0u);
    EXPECT_EQ(ScrolledTop(l, int(HexScroll::ThumbTrack), 500, 999, 30), 500u);
    EXPECT_EQ(ScrolledTop(l, int(HexScroll::ThumbTrack), 970, 999, 30), 970u);

    // A 5 GB source: 32-bit scroll positions times the divisor.
    HexLayout big = Layout16(5000000000ull, 30);
    ASSERT_EQ(big.scrollDivisor, 0xFFu);
    const uint64_t max = (big.lineCount - 1) / big.scrollDivisor;
    EXPECT_EQ(ScrolledTop(big, int(HexScroll::ThumbPosition), 1000, max, 0), uint64_t(1000) * 0xFF);
    EXPECT_EQ(ScrolledTop(big, int(HexScroll::ThumbPosition), max, max, 0), MaxTopLine(big));
}

}  // namespace

namespace {

TEST(HexDump, ThreeBytesInsideALine) {
    std::vector<uint8_t> line(16);
    for (int i = 0; i < 16; ++i) line[size_t(i)] = uint8_t(0x40 + i);
    line[6] = 0x05;
    const std::string both = FormatDump(4, 16, 0x1000, 0x25, 3, line.data(), 16, 0);
    EXPECT_EQ(both, "1020  " + std::string(15, ' ') + "45 05 47 " + std::string(24, ' ') + " " +
                        std::string(5, ' ') + "E.G" + std::string(8, ' ') + "\n");
    const std::string hexOnly = FormatDump(4, 16, 0x1000, 0x25, 3, line.data(), 16, 2);
    EXPECT_EQ(hexOnly, "1020  " + std::string(15, ' ') + "45 05 47 " + std::string(24, ' ') + " \n");
    const std::string charsOnly = FormatDump(4, 16, 0x1000, 0x25, 3, line.data(), 16, 4);
    EXPECT_EQ(charsOnly, "1020   " + std::string(5, ' ') + "E.G" + std::string(8, ' ') + "\n");
}

TEST(HexDump, LinesRoundUpToTheRangeEnd) {
    uint64_t first = 0, lines = 0;
    DumpLines(16, 0x25, 3, first, lines);
    EXPECT_EQ(first, 2u);
    EXPECT_EQ(lines, 1u);
    DumpLines(16, 0x20, 0x20, first, lines);  // ends on a line boundary: two lines, not three
    EXPECT_EQ(lines, 2u);
    DumpLines(16, 0x2F, 2, first, lines);
    EXPECT_EQ(lines, 2u);
}

}  // namespace
