// The extended layout of disk images: GPT behind its protective MBR with the entries fdisk
// lists, damaged GPTs without partitions, MBR disks as the old query answers them.
#include "disklayout.h"
#include "fixturefiles.h"
#include "gpttypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The reader captures the bytes by reference: the vector must outlive it, and later changes to the
// vector show through.
SectorReader ReaderOf(const std::vector<uint8_t>& bytes, uint32_t sectorSize) {
    return [&bytes, sectorSize](uint64_t offset, uint8_t* sector) {
        // A read must start on a sector boundary and end inside the image. With 4 MiB and 512-byte
        // sectors, the last good offset is 4193792.
        if (offset % sectorSize != 0 || offset + sectorSize > bytes.size()) {
            // The failure is recorded here as well as returned, because a parser that copes with a
            // failed read would otherwise hide that it asked for a wrong sector.
            ADD_FAILURE() << "read outside the disk at " << offset;
            return false;
        }
        std::copy_n(bytes.begin() + ptrdiff_t(offset), sectorSize, sector);
        return true;
    };
}

DriveLayoutEx Parse(const std::vector<uint8_t>& bytes, uint32_t sectorSize) {
    return ParseImageLayout(sectorSize, bytes.size(), ReaderOf(bytes, sectorSize));
}

// fdisk's first and last LBA and name of each partition, in table order.
struct Listed {
    // Both LBAs belong to the partition, so its size in sectors is last - first + 1.
    uint64_t first, last;
    std::string type, name;
};
std::vector<Listed> ReadListed(const std::string& name) {
    // A missing list file gives an empty result and no error here; the caller's check for four
    // entries catches it.
    std::ifstream in(kFixtures + "/" + name);
    std::vector<Listed> listed;
    std::string line, unique;
    while (std::getline(in, line)) {
        if (line.rfind("Disk identifier:", 0) == 0) continue;
        std::istringstream fields(line);
        Listed l;
        // The unique GUID is read only to step over it. The final std::ws skips the blanks before
        // the name, and getline then takes the rest, so a name may contain spaces.
        fields >> l.first >> l.last >> l.type >> unique >> std::ws;
        std::getline(fields, l.name);
        // For a name of nothing but blanks find_last_not_of returns npos, and npos + 1 is 0, so
        // the whole text is erased.
        l.name.erase(l.name.find_last_not_of(' ') + 1);
        // FormatGuid puts braces around a GUID and the list does not, so they are added for the
        // comparison.
        l.type = "{" + l.type + "}";
        listed.push_back(l);
    }
    return listed;
}

class ImageLayout : public testing::TestWithParam<uint32_t> {};

// The sector size picks the fixture pair, and the byte offsets are worked out from the listed LBAs
// with it, so a parser that assumes 512 fails with the 4096-byte image.
TEST_P(ImageLayout, GptDiskAnswersItsEntriesNumberedInOrder) {
    const uint32_t sectorSize = GetParam();
    const std::vector<uint8_t> bytes = ReadAll("gpt" + std::to_string(sectorSize) + ".img");
    ASSERT_EQ(bytes.size(), 4u << 20) << "fixture missing";
    const std::vector<Listed> listed = ReadListed("gpt" + std::to_string(sectorSize) + ".list");
    ASSERT_EQ(listed.size(), 4u);

    const DriveLayoutEx layout = Parse(bytes, sectorSize);
    EXPECT_EQ(layout.style, PartitionStyle::Gpt);
    EXPECT_EQ(layout.gptHeader, GptHeaderUsed::Primary);
    EXPECT_FALSE(layout.diskId.IsZero());
    EXPECT_EQ(layout.maxPartitionCount, 128u);
    ASSERT_EQ(layout.partitions.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const PartitionEntryEx& p = layout.partitions[i];
        EXPECT_EQ(p.style, PartitionStyle::Gpt);
        EXPECT_EQ(p.partitionNumber, i + 1);
        EXPECT_EQ(uint64_t(p.startingOffset), listed[i].first * sectorSize);
        // The last LBA is included: LBAs 2048 to 4095 would be 2048 sectors, or 1048576 bytes with
        // 512-byte sectors.
        EXPECT_EQ(uint64_t(p.partitionLength), (listed[i].last - listed[i].first + 1) * sectorSize);
        EXPECT_EQ(p.FirstLba(sectorSize), listed[i].first);
        EXPECT_EQ(p.LastLba(sectorSize), listed[i].last);
        EXPECT_EQ(FormatGuid(p.type), listed[i].type);
        EXPECT_EQ(std::string(p.name.begin(), p.name.end()), listed[i].name);
        // The addresses are compared, so FindPartition must return a pointer into the layout and
        // not to a copy; it is good only as long as the layout lives.
        EXPECT_EQ(FindPartition(layout, uint32_t(i + 1)), &p);
    }
    // Partition numbers start at 1, so 0 and one past the last must both give null.
    EXPECT_EQ(FindPartition(layout, 0), nullptr);
    EXPECT_EQ(FindPartition(layout, 5), nullptr);
    const PartitionNames efi = NamesOfPartition(layout.partitions[0]);
    EXPECT_EQ(efi.shortName, "EFI System");
    EXPECT_EQ(efi.longName, "EFI System {C12A7328-F81F-11D2-BA4B-00A0C93EC93B}");
}

TEST_P(ImageLayout, DamagedGptFallsBackOrShowsNoPartitions) {
    const uint32_t sectorSize = GetParam();
    const std::vector<uint8_t> pristine = ReadAll("gpt" + std::to_string(sectorSize) + ".img");
    ASSERT_EQ(pristine.size(), 4u << 20) << "fixture missing";
    // The backup header sits in the last sector of the disk, the primary one in the second.
    const size_t last = pristine.size() - sectorSize;

    std::vector<uint8_t> bytes = pristine;
    // Wiping the primary header alone must still give the four partitions, now through the backup.
    std::fill_n(bytes.begin() + sectorSize, sectorSize, 0);
    DriveLayoutEx layout = Parse(bytes, sectorSize);
    EXPECT_EQ(layout.gptHeader, GptHeaderUsed::Backup);
    EXPECT_EQ(layout.partitions.size(), 4u);

    // The primary is still wiped from the step above, so now neither header can be found.
    std::fill_n(bytes.begin() + ptrdiff_t(last), sectorSize, 0);
    layout = Parse(bytes, sectorSize);
    // Still a GPT disk (its protective MBR says so), but not one to read partitions from.
    EXPECT_EQ(layout.style, PartitionStyle::Gpt);
    EXPECT_EQ(layout.gptHeader, GptHeaderUsed::None);
    EXPECT_EQ(layout.gptStatus, GptStatus::NoGpt);
    EXPECT_TRUE(layout.partitions.empty());

    // Starting again from the intact image keeps the next damage apart from the wiped sectors.
    bytes = pristine;
    // One flipped bit in each header leaves its signature alone but breaks its checksum. The
    // answer is therefore damage, not NoGpt as for the wiped headers.
    bytes[size_t(sectorSize) + 40] ^= 1;
    bytes[last + 40] ^= 1;
    layout = Parse(bytes, sectorSize);
    EXPECT_EQ(layout.gptStatus, GptStatus::PrimaryAndBackupDamaged);
    EXPECT_TRUE(layout.partitions.empty());
}

INSTANTIATE_TEST_SUITE_P(Gpt, ImageLayout, testing::Values(512u, 4096u));

// An MBR disk (no 0xEE entry) answers the records of the MBR parser, unused slots included;
// without a boot signature the disk is raw.
TEST(ImageLayoutMbr, MbrDiskAnswersTheOldRecords) {
    std::vector<uint8_t> bytes(1 << 20);
    // Fills one of the four 16-byte table entries, which start at byte 446: type at 4, first
    // sector at 8, sector count at 12. Copying the integers as they lie in memory relies on a
    // little-endian host.
    auto slot = [&](int i, uint8_t type, uint32_t lba, uint32_t count) {
        uint8_t* e = &bytes[446 + 16 * i];
        e[4] = type;
        memcpy(e + 8, &lba, 4);
        memcpy(e + 12, &count, 4);
    };
    slot(0, 0x07, 63, 1000);
    // Slot 1 is left empty on purpose, so the later checks can tell a number taken from the slot
    // from one that counts only used entries.
    slot(2, 0x83, 2048, 100);
    bytes[440] = 0x78;
    // The table is already filled but the bytes 0x55 0xAA are not yet there, so the entries must
    // not count.
    EXPECT_EQ(Parse(bytes, 512).style, PartitionStyle::Raw);
    bytes[510] = 0x55;
    bytes[511] = 0xAA;

    const MbrResult mbr = ParseMbrLayout(512, bytes.size(), ReaderOf(bytes, 512));
    const DriveLayoutEx layout = Parse(bytes, 512);
    EXPECT_EQ(layout.style, PartitionStyle::Mbr);
    EXPECT_EQ(layout.signature, 0x78u);
    ASSERT_EQ(layout.partitions.size(), mbr.partitions.size());
    for (size_t i = 0; i < mbr.partitions.size(); ++i) {
        // The whole record is compared byte for byte, so each field the MBR parser fills must be
        // carried over unchanged.
        EXPECT_EQ(memcmp(&layout.partitions[i].mbr, &mbr.partitions[i], sizeof(PartitionRecord)), 0);
        EXPECT_EQ(layout.partitions[i].partitionNumber, mbr.partitions[i].PartitionNumber);
        EXPECT_EQ(layout.partitions[i].startingOffset, mbr.partitions[i].StartingOffset);
    }
    // Slot 2 is partition 3 even though slot 1 is empty.
    EXPECT_EQ(FindPartition(layout, 3)->mbr.PartitionType, 0x83);
    EXPECT_EQ(NamesOfPartition(*FindPartition(layout, 1)).shortName, "NTFS");

    // A protective entry turns the disk into a GPT one; without a GPT behind it, it has no partitions.
    slot(1, 0xEE, 1, 2047);
    // The second sector is still zero, so no header stands behind the protective entry. The two
    // ordinary entries must not be reported instead.
    const DriveLayoutEx protective = Parse(bytes, 512);
    EXPECT_EQ(protective.style, PartitionStyle::Gpt);
    EXPECT_EQ(protective.gptStatus, GptStatus::NoGpt);
    EXPECT_TRUE(protective.partitions.empty());
}

// Random damage to the MBR's table and to the primary header (its CRC made good again at
// times): every read stays inside the disk, and a GPT answer lies inside it too.
TEST(ImageLayoutFuzz, RandomTablesStayInsideTheDisk) {
    std::vector<uint8_t> bytes = ReadAll("gpt512.img");
    ASSERT_EQ(bytes.size(), 4u << 20) << "fixture missing";
    // The changes below touch only the MBR and the primary header, so putting these 1024 bytes
    // back undoes a round without copying the whole image.
    const std::vector<uint8_t> head(bytes.begin(), bytes.begin() + 1024);
    const uint64_t sectors = bytes.size() / 512;
    std::mt19937_64 random(20261218);
    int gpt = 0, mbr = 0;
    for (int round = 0; round < 3000; ++round) {
        std::copy(head.begin(), head.end(), bytes.begin());
        for (int changes = 1 + int(random() % 5); changes > 0; --changes) {
            if (random() % 2) {
                // One change in four writes 0xEE, since a purely random byte would seldom make a
                // protective type.
                bytes[446 + random() % 64] = random() % 4 ? uint8_t(random()) : uint8_t(0xEE);
            } else {
                // Header bytes 8 to 91 are hit. The signature in bytes 0 to 7 is spared, so the
                // header is still recognised and its fields get examined.
                bytes[512 + 8 + random() % 84] = uint8_t(random());
                if (random() % 2) {
                    // The header checksum is computed with its own field set to zero, so the field
                    // is cleared first. Without a valid checksum the parser would stop there, and
                    // the damaged fields would go untested.
                    std::fill_n(bytes.begin() + 512 + 16, 4, 0);
                    const uint32_t crc = GptCrc32(&bytes[512], 92);
                    memcpy(&bytes[512 + 16], &crc, 4);
                }
            }
        }
        const DriveLayoutEx layout = Parse(bytes, 512);
        if (layout.style == PartitionStyle::Gpt && !layout.partitions.empty()) ++gpt;
        if (layout.style == PartitionStyle::Mbr) ++mbr;
        for (size_t i = 0; i < layout.partitions.size(); ++i) {
            const PartitionEntryEx& p = layout.partitions[i];
            if (layout.style != PartitionStyle::Gpt) continue;  // MBR entries are reported as written
            EXPECT_EQ(p.partitionNumber, i + 1);
            EXPECT_GE(p.startingOffset, 0);
            EXPECT_GT(p.partitionLength, 0);
            EXPECT_LE(uint64_t(p.startingOffset + p.partitionLength), sectors * 512);
        }
    }
    // The checks in the loop pass without effect when a layout has no partitions, so these floors
    // keep the test from succeeding on empty answers.
    EXPECT_GT(gpt, 100);  // both kinds of answer were exercised
    EXPECT_GT(mbr, 20);
}

}  // namespace
