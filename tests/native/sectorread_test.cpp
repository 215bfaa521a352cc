// Sector-aligned reads: the widened request and the cut-out bytes.
#include "sectorread.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// An in-memory device that logs each request, so a test can check the widened read as well as the
// bytes. The reader captures this, so the Device must outlive it.
struct Device {
    std::vector<uint8_t> bytes;
    std::vector<std::pair<uint64_t, uint32_t>> requests;
    bool fail = false;
    PositionedRead Reader() {
        return [this](uint8_t* buffer, uint64_t offset, uint32_t count) -> int64_t {
            requests.emplace_back(offset, count);
            if (fail) return -1;
            // Besides imitating a read at the end, this keeps the unsigned subtraction below from
            // wrapping.
            if (offset >= bytes.size()) return 0;
            uint64_t n = std::min<uint64_t>(count, bytes.size() - offset);
            std::copy(bytes.begin() + long(offset), bytes.begin() + long(offset + n), buffer);
            return int64_t(n);
        };
    }
};

TEST(ReadSectorAligned, WidensToWholeSectorsAndCutsOut) {
    Device d;
    for (int i = 0; i < 4096; ++i) d.bytes.push_back(uint8_t(i * 7));
    uint8_t out[10] = {};
    EXPECT_EQ(ReadSectorAlignedVia(d.Reader(), 512, 1000, out, 10), 10);
    ASSERT_EQ(d.requests.size(), 1u);
    // The start rounds down from 1000 to 512. Ten bytes fit into two sectors wherever they begin,
    // and two are requested even though these end at 1010, inside the first.
    EXPECT_EQ(d.requests[0], (std::pair<uint64_t, uint32_t>(512, 1024)));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(out[i], uint8_t((1000 + i) * 7));
}

TEST(ReadSectorAligned, ShortReadsNearTheEndNeverGoNegative) {
    Device d;
    d.bytes.assign(1024, 1);
    uint8_t out[600] = {};
    // The device delivers bytes 512 to 1023. The first 488 lie before offset 1000, which leaves
    // 512 - 488 = 24.
    EXPECT_EQ(ReadSectorAlignedVia(d.Reader(), 512, 1000, out, 600), 24);
    EXPECT_EQ(ReadSectorAlignedVia(d.Reader(), 512, 1020, out, 10), 4);
    // Nothing is delivered here, so subtracting the lead-in would go below zero; the result has to
    // stop at 0.
    EXPECT_EQ(ReadSectorAlignedVia(d.Reader(), 512, 5000, out, 10), 0);
    d.fail = true;
    EXPECT_EQ(ReadSectorAlignedVia(d.Reader(), 512, 0, out, 10), -1);
}

TEST(ReadSectorAligned, OtherSectorSizes) {
    Device d;
    d.bytes.assign(16384, 0);
    d.bytes[4100] = 9;
    uint8_t out[1] = {};
    EXPECT_EQ(ReadSectorAlignedVia(d.Reader(), 4096, 4100, out, 1), 1);
    EXPECT_EQ(d.requests[0], (std::pair<uint64_t, uint32_t>(4096, 8192)));
    EXPECT_EQ(out[0], 9);
    // A sector size of 0 gives no boundary to round to and is reported as an error.
    EXPECT_EQ(ReadSectorAlignedVia(d.Reader(), 0, 0, out, 1), -1);
}

}  // namespace
