// Checksums: the sums' wrapping and partial units, SRC-32's published values,
// and the fast SRC-32 against the byte-at-a-time form.
#include "checksum.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Taking ints lets the cases list literals such as 0x80 without casts, which a braced list of
// uint8_t variables would need; each value is narrowed to its low eight bits.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    return std::vector<uint8_t>(values.begin(), values.end());
}

// The length comes from the string object, not from a terminator, so a text made of one zero byte
// is hashed as one byte.
uint32_t Src32Of(const std::string& text) {
    return Src32(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// The sums add several units at once: against one unit at a time, over
// lengths around the steps and the partial last unit, of bytes that carry.
TEST(Checksum, SumsOfManyUnitsMatchTheUnitAtATimeForm) {
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(7);
    // The largest size, 4098, read from offset 1 ends exactly at byte 4099.
    std::vector<uint8_t> data(4099);
    // With the top bit set a byte is at least 128, so adding two of them reaches 256 and carries
    // out of its byte.
    for (uint8_t& b : data) b = uint8_t(random() | 0x80);
    for (unsigned unit : {1u, 2u, 4u, 8u}) {
        for (size_t size : {0, 1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 64, 255, 4096, 4098}) {
            // From an odd address too: the wide steps load unaligned.
            for (size_t from : {0, 1}) {
                uint64_t expected = 0;
                // Stops before a partial unit: nine bytes in units of four give units at 0 and 4
                // and leave byte 8 out.
                for (size_t at = 0; at + unit <= size; at += unit) {
                    uint64_t value = 0;
                    // Builds the unit from single bytes, lowest first, so the expected value
                    // depends on neither the host's byte order nor the address.
                    for (unsigned b = 0; b < unit; ++b) value |= uint64_t(data[from + at + b]) << (8 * b);
                    expected += value;
                }
                // Cuts the sum to the unit's width, 0xFFFF for two bytes. Eight is left out
                // because shifting a 64-bit value by 64 is undefined, and uint64_t wraps there by
                // itself.
                if (unit < 8) expected &= (uint64_t(1) << (8 * unit)) - 1;
                EXPECT_EQ(ChecksumSum(data.data() + from, size, unit), expected) << unit << " " << size << " " << from;
            }
        }
    }
}

// Three times 0x80 is 0x180, of which one byte keeps 0x80; 0xFFFFFFFF plus 1 leaves 0 in four
// bytes; and the largest 64-bit value plus 2 wraps to 1.
TEST(Checksum, SumsWrapAtTheirWidthAndIgnoreAPartialUnit) {
    struct Case {
        std::vector<uint8_t> data;
        unsigned unit;
        uint64_t sum;
    } cases[] = {
        {Bytes({0x80, 0x80, 0x80}), 1, 0x80},
        {Bytes({0x01, 0x00, 0x02, 0x00, 0x03}), 2, 3},
        {Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00}), 4, 0},
        {Bytes({0x01, 0x02, 0x03}), 4, 0},  // shorter than one unit
        {Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0, 0, 0, 0, 0, 0, 0}), 8, 1},
        {Bytes({0x34, 0x12, 0x01, 0x00}), 2, 0x1235},  // little-endian units
    };
    for (const Case& c : cases) EXPECT_EQ(ChecksumSum(c.data.data(), c.data.size(), c.unit), c.sum) << c.unit;
}

TEST(Checksum, SumSizeLimitAndMessages) {
    // 0xFFFFFF is the last size accepted and the next one is refused. UINT64_MAX would be -1 if
    // the size were ever compared as a signed number.
    EXPECT_EQ(CheckChecksumSumSize(0xFFFFFF), ChecksumStatus::Ok);
    EXPECT_EQ(CheckChecksumSumSize(0x1000000), ChecksumStatus::TooBig);
    EXPECT_EQ(CheckChecksumSumSize(UINT64_MAX), ChecksumStatus::TooBig);
    const std::string tooBig = "You have select too big amount of data";
    const struct {
        ChecksumStatus status;
        std::vector<std::string> messages;
    } cases[] = {
        {ChecksumStatus::Ok, {}},
        {ChecksumStatus::TooBig, {tooBig, tooBig}},
        {ChecksumStatus::NoMemory, {"Not enougth vilrtual memory to perform the action", tooBig}},
        {ChecksumStatus::ReadFailed, {tooBig}},
    };
    for (const auto& c : cases) {
        const std::vector<const char*> got = ChecksumFailureMessages(c.status);
        // Strings are built from the pointers first, because comparing two vectors of const char*
        // would compare addresses instead of texts.
        EXPECT_EQ(std::vector<std::string>(got.begin(), got.end()), c.messages) << int(c.status);
    }
}

TEST(Checksum, ResultAndValueTexts) {
    EXPECT_EQ(ChecksumResultText(0), "0");
    EXPECT_EQ(ChecksumResultText(0x45D7469E), "45D7469E");
    EXPECT_EQ(ChecksumResultText(UINT64_MAX), "FFFFFFFFFFFFFFFF");
    EXPECT_TRUE(ChecksumResultIsOffset(0x10));
    EXPECT_FALSE(ChecksumResultIsOffset(uint64_t(1) << 63));
    // One buffer serves all widths: the bytes 34 12 FF FF read as a little-endian unit of four
    // print as FFFF1234.
    const uint8_t stored[] = {0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(ChecksumValueText(stored, 1), "34");
    EXPECT_EQ(ChecksumValueText(stored, 2), "1234");
    EXPECT_EQ(ChecksumValueText(stored, 4), "FFFF1234");
    EXPECT_EQ(ChecksumValueText(stored, 8), "FFFFFFFFFFFF1234");  // the stored bits, no negation
    EXPECT_EQ(ChecksumValueText(nullptr, 4), "The offset is not valid");
}

TEST(Checksum, Src32KnownValues) {
    EXPECT_EQ(Src32Of("123456789"), 0x45D7469Eu);
    EXPECT_EQ(Src32Of("abc"), 0x7E4A69DBu);
    EXPECT_EQ(Src32Of(std::string(1, '\0')), 0u);
    EXPECT_EQ(Src32Of(std::string(1, '\1')), 0x4C11BD7u);
    EXPECT_EQ(Src32Of(""), 0u);
}

TEST(Checksum, FastSrc32EqualsTheBytewiseFormInAnyPiecesAndAlignment) {
    std::mt19937 random(7);
    std::vector<uint8_t> data(70000);
    for (uint8_t& b : data) b = uint8_t(random());
    for (int round = 0; round < 300; ++round) {
        const size_t start = random() % 64;
        // The first 200 rounds stay below 600 bytes, where short heads and tails weigh most; the
        // last 100 may reach almost to the end of the buffer. Subtracting the start keeps the
        // range inside it.
        const size_t size = random() % (round < 200 ? 600 : data.size() - start);
        const uint32_t expected = Src32Bytewise(0, data.data() + start, size);
        ASSERT_EQ(Src32(data.data() + start, size), expected) << start << " " << size;
        // The same data handed over in pieces.
        CSrc32 crc;
        size_t done = 0;
        while (done < size) {
            // A piece can be empty, which must leave the running value alone; the minimum keeps
            // the last piece from passing the end.
            const size_t piece = std::min<size_t>(size - done, random() % 3000);
            crc.Update(data.data() + start + done, piece);
            done += piece;
        }
        ASSERT_EQ(crc.Value(), expected) << start << " " << size;
    }
}

}  // namespace
