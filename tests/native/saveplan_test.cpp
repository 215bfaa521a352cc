// Save planning: changed ranges to whole sectors, and when a file may be
// written in place.
#include "saveplan.h"

#include <gtest/gtest.h>

namespace {

// By default the changed bytes count as held in memory; passing 0 marks a range whose bytes have
// to be read from a file.
HexChange Change(uint64_t offset, uint64_t length, uint32_t inMemory = 1) { return {offset, length, inMemory, 0}; }

// Starts round down and ends round up to a sector boundary, and ranges that then touch or overlap
// become one. Bytes 500 to 519 lie in sectors 0 and 512, so the write is {0, 1024}.
TEST(SavePlan, ChangedRangesBecomeMergedWholeSectorsInsideTheDevice) {
    struct Case {
        const char* name;
        std::vector<HexChange> changes;
        uint32_t sectorSize;
        uint64_t deviceSize;
        std::vector<SaveRange> expected;
    };
    // Expected ranges are offset and length, not offset and end. With 4096-byte sectors, 5000 and
    // 9000 widen to 4096..8192 and 8192..12288, which touch and become {4096, 8192}. A change at
    // 4000 of length 500 is first cut at 4096, which leaves the sector at 3584.
    const std::vector<Case> cases = {
        {"nothing changed", {}, 512, 4096, {}},
        {"one byte is its sector", {Change(700, 1)}, 512, 4096, {{512, 512}}},
        {"a range across a boundary", {Change(500, 20)}, 512, 4096, {{0, 1024}}},
        {"exactly one sector", {Change(1024, 512)}, 512, 4096, {{1024, 512}}},
        {"two changes in one sector are one write", {Change(10, 1), Change(400, 2)}, 512, 4096, {{0, 512}}},
        {"changes in neighbouring sectors merge", {Change(10, 1), Change(600, 1)}, 512, 4096, {{0, 1024}}},
        {"a gap of a whole sector stays", {Change(10, 1), Change(1100, 1)}, 512, 4096, {{0, 512}, {1024, 512}}},
        {"the last sector, never past the end", {Change(4000, 96)}, 512, 4096, {{3584, 512}}},
        {"a change reaching past the end is cut", {Change(4000, 500)}, 512, 4096, {{3584, 512}}},
        {"a change behind the end is dropped", {Change(5000, 10)}, 512, 4096, {}},
        {"4096-byte sectors", {Change(5000, 1), Change(9000, 1)}, 4096, 65536, {{4096, 8192}}},
        {"sector size 0 is taken as 512", {Change(513, 1)}, 0, 4096, {{512, 512}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlanSectorWrites(c.changes, c.sectorSize, c.deviceSize), c.expected);
    }
}

TEST(SavePlan, InPlaceOnlyForTheSameFileTheSameSizeAndHeldBytes) {
    const std::vector<HexChange> held = {Change(0, 4), Change(100, 1)};
    // Only the second change differs from held: a single range that is not in memory is enough to
    // rule out writing in place.
    const std::vector<HexChange> moved = {Change(0, 4), Change(100, 1, 0)};
    EXPECT_TRUE(MayWriteInPlace(true, 200, 200, held));
    EXPECT_TRUE(MayWriteInPlace(true, 200, 200, {}));
    EXPECT_FALSE(MayWriteInPlace(false, 200, 200, held));  // another file: everything must be written
    EXPECT_FALSE(MayWriteInPlace(true, 199, 200, held));   // a shorter file needs a new one
    EXPECT_FALSE(MayWriteInPlace(true, 200, 200, moved));  // bytes read from the file being written
}

TEST(SavePlan, BlocksCoverTheRangeInOrder) {
    // The range ends at 10 + 25 = 35, so the last block holds the remaining 5 bytes.
    EXPECT_EQ(SplitIntoBlocks({10, 25}, 10), (std::vector<SaveRange>{{10, 10}, {20, 10}, {30, 5}}));
    // A length that divides evenly gets no empty block at the end.
    EXPECT_EQ(SplitIntoBlocks({10, 20}, 10), (std::vector<SaveRange>{{10, 10}, {20, 10}}));
    EXPECT_TRUE(SplitIntoBlocks({10, 0}, 10).empty());
}

}  // namespace
