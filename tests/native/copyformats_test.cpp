// Copy formats: the texts built from the bytes, their exact buffer sizes,
// building in pieces, the dump buffer against the control's dump text, and
// the refusal of texts too large to hold.
#include "copyformats.h"
#include "hexlayout.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A helper that returns a value cannot use ASSERT_EQ, so a failed status is only recorded here and
// the text is still handed back for the caller to compare.
std::string Text(CopyFormat format, const Bytes& bytes) {
    std::string text;
    EXPECT_EQ(MakeCopyText(format, bytes.data(), bytes.size(), text), CopyStatus::Ok);
    return text;
}

TEST(CopyFormats, TextsBuiltFromTheBytes) {
    // Values are three digits and a blank, the last one included, so three bytes give twelve
    // characters. The C++ form has no comma after its last byte and writes the count into the
    // brackets.
    struct Case {
        CopyFormat format;
        Bytes bytes;
        const char* text;
    } cases[] = {
        {CopyFormat::Cpp, {0x01, 0xAB}, "unsigned char data[2] = { 0x01, 0xAB };"},
        {CopyFormat::Cpp, {0x00}, "unsigned char data[1] = { 0x00 };"},
        {CopyFormat::Values, {0x00, 0x7F, 0xFF}, "000 127 255 "},
        {CopyFormat::Values, {0x09}, "009 "},
        {CopyFormat::Text, {0x41, 0x00, 0x42}, "A"},  // a zero byte ends the text
        {CopyFormat::Text, {0x41, 0x42, 0xE9}, "AB\xE9"},
        {CopyFormat::Text, {0x00, 0x41}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(c.format, c.bytes), c.text);
}

TEST(CopyFormats, BufferSizesAreExactAndPiecesGiveTheSameText) {
    std::mt19937 random(9);
    for (CopyFormat format : {CopyFormat::Cpp, CopyFormat::Values, CopyFormat::Text}) {
        // The sizes sit around changes in the number of digits, such as 9 and 10, because the C++
        // text spells the count and its length grows with it.
        for (size_t n : {size_t(1), size_t(9), size_t(10), size_t(99), size_t(1000), size_t(4321)}) {
            Bytes bytes(n);
            // The range is 1 to 255. A zero byte would end Copy Text early, and its text would
            // then be shorter than the computed size.
            for (uint8_t& b : bytes) b = uint8_t(1 + random() % 255);  // no zero byte
            uint64_t size = 0;
            ASSERT_EQ(CopyBufferBytes(format, n, size), CopyStatus::Ok);
            const std::string whole = Text(format, bytes);
            // The computed size counts the terminating zero, which size() leaves out.
            EXPECT_EQ(whole.size() + 1, size) << int(format) << " " << n;

            // Written in pieces into a buffer of exactly that size, with a guard behind it.
            std::string buffer(size_t(size) + 1, '#');
            CCopyTextWriter writer(format, n, buffer.data());
            for (size_t at = 0; at < n;) {
                // Pieces of 1 to 50 bytes, cut to what remains, make the writer carry its position
                // and separators across calls.
                const size_t piece = std::min<size_t>(n - at, 1 + random() % 50);
                writer.Append(bytes.data() + at, piece);
                at += piece;
            }
            // Finish returns the length without the zero, although it also has to write that zero,
            // as the check of the buffer shows.
            EXPECT_EQ(writer.Finish(), whole.size());
            EXPECT_EQ(buffer.substr(0, whole.size()), whole);
            EXPECT_EQ(buffer[whole.size()], '\0');
            // The buffer has one byte more than the computed size, so a single byte written too
            // far would overwrite this mark.
            EXPECT_EQ(buffer.back(), '#');
        }
    }
    // Copy Text tells the caller when the rest is not needed.
    char out[8];
    CCopyTextWriter writer(CopyFormat::Text, 6, out);
    writer.Append(reinterpret_cast<const uint8_t*>("ab"), 2);
    EXPECT_FALSE(writer.Ended());
    // The zero is the middle byte of the piece: c is still copied, d is dropped, and the writer
    // reports its end.
    writer.Append(reinterpret_cast<const uint8_t*>("c\0d"), 3);
    EXPECT_TRUE(writer.Ended());
    // Appending after the end must change nothing, so the length stays 3 for "abc".
    writer.Append(reinterpret_cast<const uint8_t*>("e"), 1);
    EXPECT_EQ(writer.Finish(), 3u);
    EXPECT_STREQ(out, "abc");
}

TEST(CopyFormats, DumpBufferFormula) {
    struct Case {
        uint64_t offset, n;
        int digits, b;
        uint64_t bytes;
    } cases[] = {
        {0, 16, 8, 16, 1 * (8 + 3 + 48 + 16 + 1) + 1},
        {15, 2, 8, 16, 2 * (8 + 3 + 48 + 16 + 1) + 1},  // two lines touched
        {16, 16, 8, 16, 1 * 76 + 1},
        {5, 100, 10, 8, 14 * (10 + 3 + 24 + 8 + 1) + 1},
        {0, 0, 8, 16, 1},
    };
    for (const Case& c : cases) {
        uint64_t bytes = 0;
        ASSERT_EQ(DumpBufferBytes(c.offset, c.n, c.digits, c.b, bytes), CopyStatus::Ok);
        EXPECT_EQ(bytes, c.bytes) << c.offset << " " << c.n;
    }
}

// The buffer holds the control's dump of the range with its zero: exactly
// for the whole display, with room to spare for one column.
TEST(CopyFormats, DumpBufferHoldsTheControlsDumpText) {
    std::mt19937 random(4);
    Bytes data(3000);
    for (uint8_t& b : data) b = uint8_t(random());
    for (int round = 0; round < 200; ++round) {
        const int b = 2 + int(random() % 30), digits = 4 + int(random() % 13);
        // The furthest byte is 999 + 1499 = 2498, so a range stays inside the 3000 bytes.
        const uint64_t offset = random() % 1000, n = 1 + random() % 1500;
        uint64_t bytes = 0;
        ASSERT_EQ(DumpBufferBytes(offset, n, digits, b, bytes), CopyStatus::Ok);
        // The dump starts at the beginning of a line, so the data passed must too: offset 20 with
        // 16 bytes per line gives 16.
        const uint64_t first = offset / uint64_t(b) * uint64_t(b);
        for (uint32_t flags : {0u, 2u, 4u}) {
            const std::string text =
                FormatDump(digits, b, 0, offset, n, data.data() + first, data.size() - first, flags);
            if (flags == 0)
                ASSERT_EQ(text.size() + 1, bytes) << b << " " << digits << " " << offset << " " << n;
            else
                ASSERT_LT(text.size() + 1, bytes);
        }
    }
}

TEST(CopyFormats, TextsTooLargeToHoldAreRefusedNotWrapped) {
    // Four characters per byte make 2^62 bytes come to 2^64, which wraps to 0, so an unchecked
    // size would look like a single byte.
    const uint64_t huge[] = {uint64_t(1) << 61, uint64_t(1) << 62, UINT64_MAX / 4 + 1, UINT64_MAX};
    for (uint64_t n : huge) {
        uint64_t bytes = 0;
        EXPECT_EQ(CopyBufferBytes(CopyFormat::Cpp, n, bytes), CopyStatus::TooBig) << n;
        EXPECT_EQ(CopyBufferBytes(CopyFormat::Values, n, bytes), CopyStatus::TooBig) << n;
        EXPECT_EQ(DumpBufferBytes(0, n, 16, 16, bytes), CopyStatus::TooBig) << n;
        std::string text = "kept";
        // The null data pointer shows that the size is refused before a byte is read, and the old
        // text must survive the refusal.
        EXPECT_EQ(MakeCopyText(CopyFormat::Values, nullptr, n, text), CopyStatus::TooBig);
        EXPECT_EQ(text, "kept");
    }
    uint64_t bytes = 0;
    // Here even the one byte for the zero would wrap the size to 0.
    EXPECT_EQ(CopyBufferBytes(CopyFormat::Text, UINT64_MAX, bytes), CopyStatus::TooBig);
    // Only four offsets remain up to UINT64_MAX, and they share one 16-byte line, so the size is
    // that of one line, 84 + 1.
    EXPECT_EQ(DumpBufferBytes(UINT64_MAX - 3, 10, 16, 16, bytes), CopyStatus::Ok);  // the last line, no wrap
    EXPECT_EQ(bytes, 1 * (16 + 4 + 64) + 1u);
    // Just within the limit is a size, not a refusal.
    const uint64_t most = (kMaxCopyBuffer - 1) / 4;
    EXPECT_EQ(CopyBufferBytes(CopyFormat::Values, most, bytes), CopyStatus::Ok);
    EXPECT_EQ(bytes, 4 * most + 1);
    EXPECT_EQ(CopyBufferBytes(CopyFormat::Values, most + 1, bytes), CopyStatus::TooBig);
    EXPECT_STREQ(CopyMessageText(CopyStatus::TooBig), "You have select too big amount of data");
}

TEST(CopyFormats, DumpFlags) {
    // The value -1 marks formats that are not made from the control's dump. The other values are
    // the flags that FormatDump takes.
    const std::pair<CopyFormat, int> cases[] = {{CopyFormat::Display, 0},   {CopyFormat::MiddleArea, 2},
                                                {CopyFormat::RightArea, 4}, {CopyFormat::Cpp, -1},
                                                {CopyFormat::Text, -1},     {CopyFormat::Values, -1}};
    for (const auto& [format, flags] : cases) EXPECT_EQ(DumpFormatFlags(format), flags);
}

}  // namespace
