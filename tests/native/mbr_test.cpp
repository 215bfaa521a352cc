// MBR layouts: slot order, numbering, offsets of logical partitions and links, and chains that are refused.
#include "mbr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <tuple>
#include <vector>

// Equality compares all eight fields through this tuple, so a field added to PartitionRecord goes
// unchecked by the tests until it is listed here too.
static auto Fields(const PartitionRecord& r) {
    return std::tuple(r.StartingOffset, r.PartitionLength, r.HiddenSectors, r.PartitionNumber, r.PartitionType,
                      r.BootIndicator, r.RecognizedPartition, r.RewritePartition);
}
// Defined outside the anonymous namespace because std::vector's comparison and gtest look it up
// through the record's own namespace.
bool operator==(const PartitionRecord& a, const PartitionRecord& b) {
    return Fields(a) == Fields(b);
}
// gtest calls this when a comparison fails. RewritePartition is compared but not printed, so two
// records that differ only there look alike in the message.
void PrintTo(const PartitionRecord& r, std::ostream* os) {
    *os << "{start " << r.StartingOffset << ", length " << r.PartitionLength << ", hidden " << r.HiddenSectors
        << ", number " << r.PartitionNumber << ", type " << int(r.PartitionType) << ", boot " << int(r.BootIndicator)
        << ", recognized " << int(r.RecognizedPartition) << "}";
}

namespace {

// The defaults let {} stand for an empty slot and {type, start, count} for one whose boot byte is
// 0.
struct Slot {
    uint8_t type = 0;
    // In sectors, and written as given. Its base depends on the table: the disk's start in the
    // MBR, the EBR's own sector for a logical, the extended partition's start for a link.
    uint32_t start = 0;
    uint32_t count = 0;
    uint8_t boot = 0;
};

// A logical partition and the sector of its EBR, counted from the start of the extended partition.
struct Logical {
    uint32_t ebr;
    Slot partition;
};

// A disk image in memory, the tables written into it, and a reader that records the sectors read.
struct Image {
    uint32_t sectorSize;
    std::vector<uint8_t> bytes;
    // Byte offsets in the order asked for, noted before any check, so reads that then fail are
    // listed too.
    std::vector<uint64_t> reads;
    // Byte offsets, not sector numbers, whose reads report failure. Parse does not clear them.
    std::set<uint64_t> failing;

    // The image starts as zeros, so a sector that no test writes has no boot signature. The
    // corrupt chain cases rely on that.
    Image(uint32_t sectorSize, uint64_t sectors) : sectorSize(sectorSize), bytes(sectors * sectorSize) {}

    void Put32(uint64_t at, uint32_t v) {
        // Lowest byte first, as MBR fields are stored: 0x12345678 at 440 becomes 78 56 34 12.
        for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(v >> (8 * i));
    }

    // Writes only the slots given and leaves the others as they were. At most four fit: 446 + 4 *
    // 16 = 510, where the signature begins.
    void Table(uint64_t lba, std::vector<Slot> slots, bool bootSignature = true) {
        uint64_t base = lba * sectorSize;
        for (size_t i = 0; i < slots.size(); ++i) {
            // The third slot, for example, starts at 446 + 32 = 478. The offsets count from the
            // sector's start whatever its size, so with 4096-byte sectors the signature is still
            // at 510 and not at the sector's end.
            uint64_t at = base + 446 + 16 * i;
            bytes[at] = slots[i].boot;
            // Type is at byte 4, start at 8 and count at 12. The cylinder/head/sector bytes
            // between them stay zero.
            bytes[at + 4] = slots[i].type;
            Put32(at + 8, slots[i].start);
            Put32(at + 12, slots[i].count);
        }
        bytes[base + 510] = bootSignature ? 0x55 : 0;
        bytes[base + 511] = bootSignature ? 0xAA : 0;
    }

    // One EBR per logical, each linking to the next as partitioning tools write them.
    void Chain(uint32_t extendedStart, const std::vector<Logical>& logicals) {
        for (size_t i = 0; i < logicals.size(); ++i) {
            // Stays empty for the last logical, and a link of type 0 ends the chain.
            Slot link;
            if (i + 1 < logicals.size()) {
                const Logical& next = logicals[i + 1];
                // The link's count runs from the next EBR to the end of its logical: a partition
                // at 2 with 250 sectors gives 252.
                link = {0x05, next.ebr, next.partition.start + next.partition.count};
            }
            Table(extendedStart + logicals[i].ebr, {logicals[i].partition, link});
        }
    }

    MbrResult Parse() { return Parse(bytes.size()); }
    // The disk size can be given apart from the image, to present a disk smaller than the buffer.
    MbrResult Parse(uint64_t diskSize) {
        // The tests compare reads with the sectors of one parse, so those of an earlier parse must
        // go.
        reads.clear();
        return ParseMbrLayout(sectorSize, diskSize, [this, diskSize](uint64_t offset, uint8_t* sector) {
            reads.push_back(offset);
            // A read off the disk fails the test even when the parser goes on to return the
            // expected status, so each test that parses an Image also checks the parser's bounds.
            if (offset % sectorSize != 0 || offset + sectorSize > diskSize) {
                ADD_FAILURE() << "read outside the disk or unaligned at " << offset;
                return false;
            }
            if (failing.count(offset)) return false;
            std::copy_n(bytes.begin() + ptrdiff_t(offset), sectorSize, sector);
            return true;
        });
    }
};

// Start and length are in bytes, hidden in sectors. Boot is expected as 0 or 1, not as the raw
// byte. The closing 0 is RewritePartition.
PartitionRecord Rec(int64_t start, int64_t length, uint32_t hidden, uint32_t number, uint8_t type,
                    uint8_t boot, uint8_t recognized) {
    return {start, length, hidden, number, type, boot, recognized, 0};
}
// The all-zero record expected for a slot of type 0.
const PartitionRecord kUnused{};

TEST(MbrLayout, PrimariesAreNumberedBySlotAndEmptySlotsStay) {
    Image image(512, 16384);
    // The second slot has a start and a count but type 0, so it must still come out unused. Boot
    // bytes 0x80 and 0x01 must both be reported as 1.
    image.Table(0, {{0x07, 2048, 4096, 0x80}, {0x00, 5, 7}, {0x0C, 8192, 1000, 0x01}, {}});
    image.Put32(440, 0x12345678);
    MbrResult r = image.Parse();
    EXPECT_EQ(r.status, MbrStatus::Ok);
    EXPECT_EQ(r.signature, 0x12345678u);
    EXPECT_EQ(r.partitions, (std::vector<PartitionRecord>{
                                Rec(2048 * 512, 4096 * 512, 2048, 1, 0x07, 1, 1),
                                kUnused,
                                Rec(8192 * 512, 1000 * 512, 8192, 3, 0x0C, 1, 1),
                                kUnused,
                            }));
    // With no extended partition there is nothing to follow, so only the MBR is read.
    EXPECT_EQ(image.reads, std::vector<uint64_t>{0});
}

TEST(MbrLayout, LogicalsAreNumberedInChainOrderFourEntriesPerTable) {
    Image image(512, 2048);
    image.Table(0, {{0x05, 100, 900}, {0x07, 1000, 500}});
    // The EBRs land on sectors 100, 400 and 700, and their logicals on 100 + 63 = 163, 400 + 2 =
    // 402 and 700 + 1 = 701. Hidden sectors repeat the raw start field, so they are 63 and not
    // 163. Extended entries and links get number 0, and logicals count from 5 although the MBR has
    // a single primary.
    image.Chain(100, {{0, {0x07, 63, 200}}, {300, {0x0B, 2, 250}}, {600, {0x83, 1, 100}}});
    MbrResult r = image.Parse();
    EXPECT_EQ(r.status, MbrStatus::Ok);
    // A logical starts from its own EBR; a link counts from the extended partition's start (100).
    EXPECT_EQ(r.partitions, (std::vector<PartitionRecord>{
                                Rec(100 * 512, 900 * 512, 100, 0, 0x05, 0, 0),
                                Rec(1000 * 512, 500 * 512, 1000, 2, 0x07, 0, 1),
                                kUnused,
                                kUnused,
                                Rec(163 * 512, 200 * 512, 63, 5, 0x07, 0, 1),
                                Rec(400 * 512, 252 * 512, 300, 0, 0x05, 0, 0),
                                kUnused,
                                kUnused,
                                Rec(402 * 512, 250 * 512, 2, 6, 0x0B, 0, 1),
                                Rec(700 * 512, 101 * 512, 600, 0, 0x05, 0, 0),
                                kUnused,
                                kUnused,
                                Rec(701 * 512, 100 * 512, 1, 7, 0x83, 0, 1),
                                kUnused,
                                kUnused,
                                kUnused,
                            }));
    EXPECT_EQ(image.reads, (std::vector<uint64_t>{0, 100 * 512, 400 * 512, 700 * 512}));
}

TEST(MbrLayout, OneLogicalAfterOnePrimaryIsPartitionFive) {
    Image image(512, 8192);
    // Type 0x0F must be followed as an extended partition just like 0x05.
    image.Table(0, {{0x07, 2048, 2048}, {0x0F, 4096, 4096}});
    image.Chain(4096, {{0, {0x07, 2048, 2048}}});
    MbrResult r = image.Parse();
    ASSERT_EQ(r.status, MbrStatus::Ok);
    std::vector<std::pair<uint32_t, int64_t>> listed;
    for (const PartitionRecord& p : r.partitions)
        if (p.PartitionNumber != 0) listed.emplace_back(p.PartitionNumber, p.StartingOffset);
    // The logical starts at 4096 + 2048 = 6144. It is number 5, not 2, because 1 to 4 belong to
    // the MBR's slots.
    EXPECT_EQ(listed, (std::vector<std::pair<uint32_t, int64_t>>{{1, 2048 * 512}, {5, 6144 * 512}}));
}

TEST(MbrLayout, FourKilobyteSectors) {
    Image image(4096, 1024);
    // Covers the third extended type, 0x85. The link that Chain writes is 0x05 all the same, so
    // both types appear in the result.
    image.Table(0, {{0x07, 256, 256}, {0x85, 512, 512}});
    image.Chain(512, {{0, {0x83, 1, 100}}, {200, {0x83, 1, 50}}});
    MbrResult r = image.Parse();
    EXPECT_EQ(r.status, MbrStatus::Ok);
    // Must stop the test on failure, since the lines below index up to entry 8.
    ASSERT_EQ(r.partitions.size(), 12u);
    EXPECT_EQ(r.partitions[0], Rec(256 * 4096, 256 * 4096, 256, 1, 0x07, 0, 1));
    EXPECT_EQ(r.partitions[1], Rec(512 * 4096, 512 * 4096, 512, 0, 0x85, 0, 0));
    EXPECT_EQ(r.partitions[4], Rec(513 * 4096, 100 * 4096, 1, 5, 0x83, 0, 1));
    EXPECT_EQ(r.partitions[5], Rec(712 * 4096, 51 * 4096, 200, 0, 0x05, 0, 0));
    EXPECT_EQ(r.partitions[8], Rec(713 * 4096, 50 * 4096, 1, 6, 0x83, 0, 1));
    EXPECT_EQ(image.reads, (std::vector<uint64_t>{0, 512 * 4096, 712 * 4096}));
}

TEST(MbrLayout, EntriesBeyondTheDiskAreReportedAsWritten) {
    Image image(512, 64);
    // The disk has 64 sectors, and only the EBR at sector 32 has to be on it. The partitions
    // themselves may point anywhere.
    image.Table(0, {{0x07, 0xFFFFFFF0u, 0xFFFFFFFFu}, {0x05, 32, 0xFFFFFFFFu}});
    image.Chain(32, {{0, {0x83, 0x80000000u, 16}}});
    MbrResult r = image.Parse();
    EXPECT_EQ(r.status, MbrStatus::Ok);
    ASSERT_EQ(r.partitions.size(), 8u);
    // These products need 64 bits: 0xFFFFFFF0 * 512 is 2199023247360.
    EXPECT_EQ(r.partitions[0], Rec(0xFFFFFFF0LL * 512, 0xFFFFFFFFLL * 512, 0xFFFFFFF0u, 1, 0x07, 0, 1));
    EXPECT_EQ(r.partitions[4], Rec((32 + 0x80000000LL) * 512, 16 * 512, 0x80000000u, 5, 0x83, 0, 1));
}

TEST(MbrLayout, MbrThatCannotBeHad) {
    Image noSignature(512, 64);
    noSignature.Table(0, {{0x07, 1, 10}}, false);
    Image good(512, 64);
    good.Table(0, {{0x07, 1, 10}});
    good.Put32(440, 7);
    MbrResult r = noSignature.Parse();
    EXPECT_EQ(r.status, MbrStatus::NoSignature);
    EXPECT_EQ(r.signature, 0u);
    EXPECT_TRUE(r.partitions.empty());
    // The disk is one byte short of a sector. The status must come without a read, because the
    // reader would fail the test for going past the end.
    EXPECT_EQ(good.Parse(511).status, MbrStatus::NoSignature);
    // This reader reports success for every call and 64000 is a whole number of 1000-byte sectors,
    // so only the sector size is left as a ground for refusal.
    EXPECT_EQ(ParseMbrLayout(1000, 64000, [](uint64_t, uint8_t*) { return true; }).status,
              MbrStatus::BadSectorSize);
    good.failing.insert(0);
    r = good.Parse();
    EXPECT_EQ(r.status, MbrStatus::ReadFailed);
    // The image holds signature 7, but it must not be reported when its sector could not be read.
    EXPECT_EQ(r.signature, 0u);
    EXPECT_TRUE(r.partitions.empty());
}

TEST(MbrLayout, FailedEbrReadKeepsTheTablesBeforeIt) {
    Image image(512, 256);
    image.Table(0, {{0x05, 100, 100}});
    image.Put32(440, 9);
    image.Chain(100, {{0, {0x07, 1, 10}}, {50, {0x07, 1, 10}}});
    // The second EBR: 100 + 50 = sector 150.
    image.failing.insert(150 * 512);
    MbrResult r = image.Parse();
    EXPECT_EQ(r.status, MbrStatus::ReadFailed);
    EXPECT_EQ(r.signature, 9u);
    // Four entries from the MBR and four from the first EBR. The signature read earlier is kept as
    // well.
    EXPECT_EQ(r.partitions.size(), 8u);
}

// Each chain below must be refused after reading every sector at most once, keeping the MBR and
// the tables that were read with a signature.
TEST(MbrLayout, CorruptChainsAreRefused) {
    struct Ebr {
        uint32_t at;    // from the start of the extended partition
        uint32_t link;  // the link's start field
    };
    struct Case {
        const char* name;
        uint32_t extendedStart;
        uint32_t extendedCount;
        std::vector<Ebr> ebrs;
        // Counts the MBR, and each table gives four records. In the case that links past the
        // extended partition, sector 220 holds a valid table, so the bounds alone must refuse it.
        size_t tablesKept;
    } cases[] = {
        {"links to itself", 100, 100, {{0, 0}}, 2},
        {"links back to the first", 100, 100, {{0, 50}, {50, 0}}, 3},
        {"links past the extended partition", 100, 100, {{0, 120}, {120, 1}}, 2},
        {"links past the disk", 100, 10000, {{0, 500}}, 2},
        {"links to a sector without signature", 100, 100, {{0, 50}}, 2},
        {"extended partition at the MBR", 0, 100, {}, 1},
        {"extended partition of no sectors", 100, 0, {{0, 10}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image(512, 256);
        image.Table(0, {{0x05, c.extendedStart, c.extendedCount}});
        // The guard keeps Table from writing past the image's 256 sectors.
        for (const Ebr& e : c.ebrs)
            if (c.extendedStart + e.at < 256) image.Table(c.extendedStart + e.at, {{0x07, 1, 10}, {0x05, e.link, 10}});
        MbrResult r = image.Parse();
        EXPECT_EQ(r.status, MbrStatus::CorruptChain);
        EXPECT_EQ(r.partitions.size(), 4 * c.tablesKept);
        // Equal sizes mean that no offset was read twice, so a loop in the chain was noticed
        // before its sector was read again.
        EXPECT_EQ(std::set<uint64_t>(image.reads.begin(), image.reads.end()).size(), image.reads.size());
    }
}

TEST(MbrLayout, ChainLengthIsBounded) {
    // Tries the longest chain allowed and one EBR more.
    for (uint32_t length : {kMaxExtendedBootRecords, kMaxExtendedBootRecords + 1}) {
        SCOPED_TRACE(length);
        // Each link takes two sectors, the EBR and its one-sector logical. The chain starts at
        // sector 2, so the last logical is at 2 * length + 1.
        Image image(512, 2 + 2 * length);
        image.Table(0, {{0x05, 2, 2 * length}});
        std::vector<Logical> chain;
        for (uint32_t i = 0; i < length; ++i) chain.push_back({2 * i, {0x83, 1, 1}});
        image.Chain(2, chain);
        MbrResult r = image.Parse();
        EXPECT_EQ(r.status, length <= kMaxExtendedBootRecords ? MbrStatus::Ok : MbrStatus::CorruptChain);
        // The chain that is too long still keeps the tables up to the limit, besides the MBR's
        // four entries.
        EXPECT_EQ(r.partitions.size(), 4 * (1 + std::min(length, kMaxExtendedBootRecords)));
    }
}

}  // namespace
