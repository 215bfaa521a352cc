// The analysis's ranges, chart and hover values, and the split's plan and names.
#include "analysis.h"
#include "histogram.h"
#include "split.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Analysis, EachByteValueOnceGivesEqualBarsOfAQuarterPercent) {
    std::vector<uint8_t> file(256);
    for (int i = 0; i < 256; ++i) file[size_t(i)] = uint8_t(i);
    uint64_t counters[256] = {};
    const AnalysisRange range = FileAnalysisRange(file.size());
    // The condition both fetches the read size and ends the loop when it is 0. `pos` moves by
    // whole blocks, not by `n`, and indexes the vector directly. Here the 256 bytes fit in one
    // read.
    for (uint64_t pos = range.start; uint32_t n = AnalysisReadSize(range, pos); pos += range.block)
        CountBytes(file.data() + pos, n, counters);
    const uint64_t largest = LargestCounter(counters);
    ASSERT_EQ(largest, 1u);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(counters[i], 1u) << i;
        // A chart 512 pixels wide: every bar two pixels wide and full height.
        const ChartBar bar = ChartBarRect(i, 13, 13, 512, 300, counters[i], largest);
        // 512 pixels over 256 values is 2 per bar, so the last bar runs from 523 to 525, which is
        // the chart's right edge, 13 + 512.
        EXPECT_EQ(bar.left, 13 + 2 * i);
        EXPECT_EQ(bar.right, 15 + 2 * i);
        EXPECT_EQ(bar.top, 13);
        // One match in 256 is 100 / 256 = 0.390625 percent, which six decimals show exactly.
        EXPECT_EQ(FormatHover(i, counters[i], range.length).percent, L"0.390625");
    }
    const HoverValues v = FormatHover(0xAB, 0xBEEF, 1);
    EXPECT_EQ(v.byte, L"0xAB");
    EXPECT_EQ(v.matches, L"0xBEEF");
}

TEST(Analysis, NothingCountedDrawsNoBars) {
    uint64_t counters[256] = {};
    EXPECT_EQ(LargestCounter(counters), 0u);
    // With a largest counter of 0 there is nothing to scale by. The top must then land on the
    // chart's bottom, 13 + 100 = 113, for a bar without height.
    const ChartBar bar = ChartBarRect(5, 13, 13, 256, 100, 0, 0);
    EXPECT_EQ(bar.top, 113);
    // A range of length 0 must give a zero percentage, not the result of a division by zero.
    EXPECT_EQ(FormatHover(0, 0, 0).percent, L"0.000000");
}

TEST(Analysis, RangesAndBlocksBySourceKind) {
    // 70,000 bytes are two blocks of a file; the progress bar runs to 1.
    const AnalysisRange file = FileAnalysisRange(70000);
    EXPECT_EQ(file.block, 65535u);
    // 70000 / 65535 truncates to 1, so the step count is one less than the number of reads here.
    EXPECT_EQ(AnalysisSteps(file), 1u);
    EXPECT_EQ(AnalysisReadSize(file, 0), 65535u);
    // The second read is cut to the 4465 bytes that remain.
    EXPECT_EQ(AnalysisReadSize(file, 65535), 70000u - 65535u);
    // 131070 is two blocks, past the end. The size 0 is what ends a read loop such as the one in
    // the first test.
    EXPECT_EQ(AnalysisReadSize(file, 131070), 0u);
    EXPECT_EQ(AnalysisSteps(FileAnalysisRange(0)), 0u);

    const AnalysisRange drive = DriveAnalysisRange(3, 255, 63, 512);
    EXPECT_EQ(drive.start, 0u);
    // 3 * 255 * 63 * 512 = 24675840 bytes. The ull suffix makes the whole product 64-bit.
    EXPECT_EQ(drive.length, 3ull * 255 * 63 * 512);
    // A drive's block is 100 sectors: 100 * 512 here, and 100 * 4096 = 409600 for the partition
    // below.
    EXPECT_EQ(drive.block, 51200u);
    // A negative cylinder count must give an empty range, not a huge unsigned length.
    EXPECT_EQ(DriveAnalysisRange(-1, 255, 63, 512).length, 0u);

    // The first two fields of a row are the start and the length in bytes. Partition 2 is only
    // 4096 bytes long, far less than its block, so its single read has to be cut.
    const PartitionRecord layout[] = {{0, 0, 0, 0}, {32768, 262144, 64, 1}, {1 << 20, 4096, 2048, 2}};
    const AnalysisRange part = PartitionAnalysisRange(layout, 3, 2, 4096);
    EXPECT_EQ(part.start, 1u << 20);
    EXPECT_EQ(part.length, 4096u);
    EXPECT_EQ(part.block, 409600u);
    // The last read of a partition stops at its end, not at a whole block.
    EXPECT_EQ(AnalysisReadSize(part, part.start), 4096u);
    // A number that no row carries gives an empty range.
    EXPECT_EQ(PartitionAnalysisRange(layout, 3, 7, 512).length, 0u);
    EXPECT_EQ(PartitionAnalysisRange(layout, 3, 0, 512).length, 0u);  // unused entries are no partition
}

TEST(Analysis, HoverStripEndsAndWrapping) {
    // The strip starts at x = 15, and the value is (x - 15) * 256 / 512 kept to one byte. So 17
    // gives 1, and 527 gives 256, which wraps to 0. On the left, 14 gives -1/2, which truncates to
    // 0, while 13 gives -1, which wraps to 0xFF.
    const int width = 105 + 512;  // a strip of 512 pixels: two per value
    const struct {
        int x;
        int byte;
    } cases[] = {{15, 0x00}, {16, 0x00}, {17, 0x01}, {15 + 511, 0xFF}, {15 + 512, 0x00}, {14, 0x00}, {13, 0xFF}};
    for (const auto& c : cases) EXPECT_EQ(HoverByte(c.x, width), c.byte) << c.x;
    // 100 is less than the 105 pixels around the strip, so its width would be negative. The result
    // must be 0, with no division by it.
    EXPECT_EQ(HoverByte(15, 100), 0);  // no strip at all
}

TEST(Split, PieceSizesByUnit) {
    // The Megabytes factor is 1024 * 1000 = 1024000, so 1.44 gives 1474560. Fractions of a byte
    // are dropped: 0.1 * 1024 = 102.4 gives 102. Text that is no number, negative values and
    // products beyond 64 bits all give 0. 16777217 and 9007199254740993 are the first integers
    // that float and double cannot hold.
    const struct {
        const wchar_t* text;
        SplitUnit unit;
        uint64_t bytes;
    } cases[] = {
        {L"1.44", SplitUnit::Megabytes, 1474560}, {L"1", SplitUnit::Kilobytes, 1024}, {L"100", SplitUnit::Bytes, 100},
        {L"1.9", SplitUnit::Bytes, 1},            {L"0.5", SplitUnit::Bytes, 0},      {L"-3", SplitUnit::Kilobytes, 0},
        {L"4096", SplitUnit::Megabytes, 4194304000ull},
        // The typed decimal times the factor exactly: neither float nor double may lose a byte.
        {L"2.3", SplitUnit::Megabytes, 2355200}, {L"0.7", SplitUnit::Megabytes, 716800},
        {L"16777217", SplitUnit::Bytes, 16777217}, {L"0.1", SplitUnit::Kilobytes, 102},
        {L"2.01", SplitUnit::Megabytes, 2058240},  {L"32.3", SplitUnit::Megabytes, 33075200},
        {L"9007199254740993", SplitUnit::Bytes, 9007199254740993ull},
        {L"18446744073709551615", SplitUnit::Bytes, 18446744073709551615ull},
        {L"18446744073709551616", SplitUnit::Bytes, 0}, {L"18014398509481984", SplitUnit::Megabytes, 0},
        // Forms the size box takes: blanks, a sign, an exponent, a bare point.
        {L" 1.44 ", SplitUnit::Megabytes, 1474560}, {L"+2", SplitUnit::Bytes, 2}, {L"1e3", SplitUnit::Bytes, 1000},
        {L"2.5E-1", SplitUnit::Kilobytes, 256},    {L"1.", SplitUnit::Bytes, 1},     {L".75", SplitUnit::Kilobytes, 768},
        {L"1e400", SplitUnit::Bytes, 0},           {L"1e-400", SplitUnit::Megabytes, 0},
        {L"-0", SplitUnit::Bytes, 0},              {L"0x10", SplitUnit::Bytes, 16},  {L"inf", SplitUnit::Bytes, 0},
        {L"many", SplitUnit::Bytes, 0},            {L"1.5x", SplitUnit::Bytes, 0},   {L"", SplitUnit::Bytes, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitPieceBytes(c.text, c.unit), c.bytes) << c.text;
}

TEST(Split, PlansHaveNoEmptyLastPiece) {
    // Two full pieces take 2949120 bytes and leave 50880 for the third.
    EXPECT_EQ(SplitPieceCount(3000000, 1474560), 3u);
    EXPECT_EQ(SplitPieceSize(3000000, 1474560, 0), 1474560u);
    EXPECT_EQ(SplitPieceSize(3000000, 1474560, 1), 1474560u);
    EXPECT_EQ(SplitPieceSize(3000000, 1474560, 2), 50880u);
    // An exact multiple ends on a full piece: 3000 / 1000 is 3 pieces, not 3 and an empty fourth.
    EXPECT_EQ(SplitPieceCount(3000, 1000), 3u);
    EXPECT_EQ(SplitPieceSize(3000, 1000, 2), 1000u);
    EXPECT_EQ(SplitPieceCount(0, 1000), 0u);
    // Sources beyond 4 GiB.
    const uint64_t big = (5ull << 30) + 7;
    // Five pieces of 1 GiB and one with the last 7 bytes. The sizes do not fit 32 bits, so a
    // truncated value would show here.
    EXPECT_EQ(SplitPieceCount(big, 1ull << 30), 6u);
    EXPECT_EQ(SplitPieceSize(big, 1ull << 30, 5), 7u);
}

TEST(Split, OutputNames) {
    // The index goes before the last dot, or at the end when there is none. It is padded to two
    // digits and grows to three from 100 on, as in "a.b100.c".
    EXPECT_EQ(SplitPieceName(L"data.bin", 0), L"data00.bin");
    EXPECT_EQ(SplitPieceName(L"data.bin", 1), L"data01.bin");
    EXPECT_EQ(SplitPieceName(L"data", 0), L"data00");
    EXPECT_EQ(SplitPieceName(L"data", 12), L"data12");
    EXPECT_EQ(SplitPieceName(L"a.b.c", 100), L"a.b100.c");
    EXPECT_EQ(JoinFolder(L"D:\\out", L"data00.bin"), L"D:\\out\\data00.bin");
    // A drive root already ends in a backslash, so no second one is added.
    EXPECT_EQ(JoinFolder(L"D:\\", L"data00.bin"), L"D:\\data00.bin");
}

}  // namespace
