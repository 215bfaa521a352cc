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
    EXPECT_EQ(l.topLine, 96u);  // n = 1600 / 16 = 100 lines: top 100 - 5 + 1
    RecomputeLayout(l, 1600, 1600, 8 * (4 + 3 + 32), 16 * 5, 8, 16);  // 8 per line
    EXPECT_EQ(l.bytesPerLine, 8);
    EXPECT_EQ(l.topLine, 200u - 5 + 1);
}

}  // namespace
