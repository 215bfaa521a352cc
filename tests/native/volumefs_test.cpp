// Volume images decoded as the system's volume queries answer, checked
// against volumes made by mkntfs and mkfs.vfat and against what ntfsinfo and
// fsck.fat say about them.
#include "volumefs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kFixtures = KIV_VOLUME_FIXTURES;

std::vector<uint8_t> ReadAll(const std::string& name) {
    std::ifstream in(kFixtures + "/" + name, std::ios::binary | std::ios::ate);
    std::vector<uint8_t> bytes(in ? size_t(in.tellg()) : 0);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    return bytes;
}

std::string ReadText(const std::string& name) {
    const std::vector<uint8_t> bytes = ReadAll(name);
    return std::string(bytes.begin(), bytes.end());
}

// The number after the first `label` in the text (after `after`, when given), in decimal or 0x hex.
int64_t NumberAfter(const std::string& text, const std::string& label, const std::string& after = {}) {
    const size_t from = after.empty() ? 0 : text.find(after);
    const size_t at = text.find(label, from == std::string::npos ? text.size() : from);
    if (at == std::string::npos) return -1;
    return std::stoll(text.substr(at + label.size()), nullptr, 0);
}

// A reader over bytes held in memory, as the disk layer reads an image.
VolumeReader Reader(const std::vector<uint8_t>& bytes) {
    return [&bytes](uint64_t offset, uint8_t* buffer, uint32_t count) {
        if (offset > bytes.size() || count > bytes.size() - offset) return false;
        memcpy(buffer, bytes.data() + offset, count);
        return true;
    };
}

class NtfsImage : public testing::Test {
protected:
    void SetUp() override {
        image = ReadAll("ntfs.img");
        ASSERT_EQ(image.size(), 16u << 20) << "the volume images are made when the tests are built";
    }
    std::vector<uint8_t> image;
};

TEST_F(NtfsImage, VolumeDataAgreesWithNtfsinfoAndTheBootSector) {
    const std::string info = ReadText("ntfs.info"), mft = ReadText("mft.info");
    const VolumeResult result = ExamineVolume(Reader(image), image.size());
    ASSERT_EQ(result.status, VolumeStatus::Ok);
    const VolumeFacts& f = result.facts;
    EXPECT_EQ(f.fileSystem, L"NTFS");
    EXPECT_EQ(f.label, L"KIVNTFS");
    const NtfsVolumeData& d = f.ntfs;
    EXPECT_EQ(d.BytesPerSector, uint32_t(NumberAfter(info, "Sector Size:")));
    EXPECT_EQ(d.BytesPerCluster, uint32_t(NumberAfter(info, "Cluster Size:")));
    EXPECT_EQ(d.TotalClusters, NumberAfter(info, "Volume Size in Clusters:"));
    EXPECT_EQ(d.MftStartLcn, NumberAfter(info, "LCN of Data Attribute for FILE_MFT:"));
    EXPECT_EQ(d.Mft2StartLcn, NumberAfter(info, "LCN of Data Attribute for File_MFTMirr:"));
    EXPECT_EQ(d.MftZoneStart, NumberAfter(info, "MFT Zone Start:"));
    EXPECT_EQ(d.MftZoneEnd, NumberAfter(info, "MFT Zone End:"));
    EXPECT_EQ(d.BytesPerFileRecordSegment, uint32_t(NumberAfter(info, "MFT Record Size:")));
    EXPECT_EQ(d.ClustersPerFileRecordSegment, 0u);  // a 1 KiB record is less than a 4 KiB cluster
    EXPECT_EQ(d.FreeClusters, NumberAfter(info, "Free Clusters:"));
    EXPECT_EQ(d.MftValidDataLength, NumberAfter(mft, "Initialized size:", "Dumping attribute $DATA"));
    // The boot sector's own fields: total sectors at 0x28, the serial at 0x48.
    int64_t sectors = 0, serial = 0;
    memcpy(&sectors, &image[0x28], 8);
    memcpy(&serial, &image[0x48], 8);
    EXPECT_EQ(d.NumberSectors, sectors);
    EXPECT_EQ(d.VolumeSerialNumber, serial);
    EXPECT_EQ(f.serial, uint32_t(serial));
    EXPECT_EQ(f.totalClusters * f.sectorsPerCluster, uint64_t(sectors) / f.sectorsPerCluster * f.sectorsPerCluster);
    EXPECT_EQ(PartitionTypeForVolume(f), 0x07);
}

TEST_F(NtfsImage, FilesAreFoundByPathWithTheirRuns) {
    const std::string info = ReadText("runs.bin.info");
    const std::string runlist = info.substr(info.find("Runlist:") + 8);
    std::istringstream row(runlist.substr(runlist.find('\n') + 1));
    std::string vcn, lcn, length;
    row >> vcn >> lcn >> length;

    VolumeFile file;
    ASSERT_EQ(FindNtfsFile(Reader(image), image.size(), L"\\RUNS.BIN", file), FileLookup::Found);
    EXPECT_EQ(file.size, 20000u);
    EXPECT_FALSE(file.directory);
    ASSERT_EQ(file.runs.size(), 1u);
    EXPECT_EQ(file.runs[0].vcn, std::stoll(vcn, nullptr, 0));
    EXPECT_EQ(file.runs[0].lcn, std::stoll(lcn, nullptr, 0));
    EXPECT_EQ(file.runs[0].count, std::stoll(length, nullptr, 0));
    EXPECT_NE(file.lastWriteTime, 0u);
    // The bytes at the run are the file's first bytes (made from a seeded generator).
    const uint64_t at = uint64_t(file.runs[0].lcn) * 4096;
    EXPECT_NE(std::vector<uint8_t>(image.begin() + ptrdiff_t(at), image.begin() + ptrdiff_t(at + 16)),
              std::vector<uint8_t>(16, 0));

    ASSERT_EQ(FindNtfsFile(Reader(image), image.size(), L"empty.bin", file), FileLookup::Found);
    EXPECT_EQ(file.size, 0u);
    EXPECT_TRUE(file.runs.empty());
    ASSERT_EQ(FindNtfsFile(Reader(image), image.size(), L"small.txt", file), FileLookup::Found);
    EXPECT_EQ(file.size, 14u);
    EXPECT_TRUE(file.resident);
    EXPECT_TRUE(file.runs.empty());
    ASSERT_EQ(FindNtfsFile(Reader(image), image.size(), L"\\", file), FileLookup::Found);
    EXPECT_TRUE(file.directory);
    EXPECT_EQ(file.recordNumber, 5u);

    EXPECT_EQ(FindNtfsFile(Reader(image), image.size(), L"missing.bin", file), FileLookup::NotFound);
    EXPECT_EQ(FindNtfsFile(Reader(image), image.size(), L"runs.bin\\inside", file), FileLookup::NotFound);
    const std::vector<uint8_t> fat = ReadAll("fat12.img");
    EXPECT_EQ(FindNtfsFile(Reader(fat), fat.size(), L"runs.bin", file), FileLookup::NotNtfs);
}

TEST_F(NtfsImage, DamageIsReportedNotAnswered) {
    // A volume shorter than its boot sector says.
    EXPECT_EQ(ExamineVolume(Reader(image), image.size() / 2).status, VolumeStatus::Corrupt);
    // Reads that fail past the boot sector.
    VolumeReader bootOnly = [this](uint64_t offset, uint8_t* buffer, uint32_t count) {
        if (offset != 0) return false;
        memcpy(buffer, image.data(), count);
        return true;
    };
    EXPECT_EQ(ExamineVolume(bootOnly, image.size()).status, VolumeStatus::ReadFailed);
    // A torn $Bitmap record: its last sector's sequence number does not match.
    const int64_t mftLcn = ExamineVolume(Reader(image), image.size()).facts.ntfs.MftStartLcn;
    image[size_t(mftLcn) * 4096 + 6 * 1024 + 1022] ^= 0xFF;
    EXPECT_EQ(ExamineVolume(Reader(image), image.size()).status, VolumeStatus::Corrupt);
    // No file system at all.
    const std::vector<uint8_t> zeros(1 << 20);
    EXPECT_EQ(ExamineVolume(Reader(zeros), zeros.size()).status, VolumeStatus::Unrecognised);
}

TEST(FatImage, CountsAndNamesAgreeWithFsck) {
    struct Case {
        const char* name;
        VolumeFormat format;
        const wchar_t* fileSystem;
        const wchar_t* label;
        uint8_t partitionType;
    } cases[] = {
        {"fat12", VolumeFormat::Fat12, L"FAT", L"KIVFAT12", 0x01},
        {"fat16", VolumeFormat::Fat16, L"FAT", L"KIVFAT16", 0x06},
        {"fat32", VolumeFormat::Fat32, L"FAT32", L"KIVFAT32", 0x0C},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> image = ReadAll(std::string(c.name) + ".img");
        const std::string fsck = ReadText(std::string(c.name) + ".fsck");
        // "<image>: N files, USED/TOTAL clusters"
        const size_t comma = fsck.find(", ");
        ASSERT_NE(comma, std::string::npos);
        const int64_t used = std::stoll(fsck.substr(comma + 2));
        const int64_t total = std::stoll(fsck.substr(fsck.find('/', comma) + 1));
        const VolumeResult result = ExamineVolume(Reader(image), image.size());
        ASSERT_EQ(result.status, VolumeStatus::Ok);
        EXPECT_EQ(result.facts.format, c.format);
        EXPECT_EQ(result.facts.fileSystem, c.fileSystem);
        EXPECT_EQ(result.facts.label, c.label);
        EXPECT_EQ(int64_t(result.facts.totalClusters), total);
        EXPECT_EQ(int64_t(result.facts.freeClusters), total - used);
        EXPECT_EQ(result.facts.bytesPerSector, 512u);
        EXPECT_EQ(PartitionTypeForVolume(result.facts), c.partitionType);
    }
}

TEST(FatImage, TwelveBitEntriesAreCountedOneByOne) {
    std::vector<uint8_t> image = ReadAll("fat12.img");
    ASSERT_FALSE(image.empty());
    const uint64_t before = ExamineVolume(Reader(image), image.size()).facts.freeClusters;
    const size_t fat = size_t(image[14] | image[15] << 8) * 512;
    // Clusters 3 (the odd one: high 12 bits of bytes 4 and 5) and 4 (low 12 bits of bytes 6 and 7).
    image[fat + 4] |= 0xF0;
    image[fat + 5] = 0xFF;
    image[fat + 6] = 0xFF;
    image[fat + 7] |= 0x0F;
    EXPECT_EQ(ExamineVolume(Reader(image), image.size()).facts.freeClusters, before - 2);
}

TEST(NtfsBootSector, ClusterAndRecordSizeEncodings) {
    // Above 0x80 the sectors-per-cluster byte and the clusters-per-record byte hold negated powers of two.
    struct Case {
        uint16_t bytesPerSector;
        uint8_t sectorsPerCluster, perRecord;
        uint32_t sectors, recordSize;  // 0: not an NTFS boot sector
    } cases[] = {
        {512, 8, 0xF6, 8, 1024},    {512, 0xF8, 0xF6, 256, 1024}, {4096, 1, 0xF4, 1, 4096},
        {512, 1, 2, 1, 1024},       {512, 3, 0xF6, 0, 0},         {500, 8, 0xF6, 0, 0},
        {512, 8, 0xEF, 0, 0},       {512, 0, 0xF6, 0, 0},         {512, 0x81, 0xF6, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytesPerSector << " " << int(c.sectorsPerCluster) << " " << int(c.perRecord));
        uint8_t sector[512] = {};
        memcpy(sector + 3, "NTFS    ", 8);
        memcpy(sector + 0x0B, &c.bytesPerSector, 2);
        sector[0x0D] = c.sectorsPerCluster;
        const uint64_t total = 1u << 20;
        memcpy(sector + 0x28, &total, 8);
        sector[0x30] = 4;
        sector[0x40] = c.perRecord;
        const std::optional<NtfsBoot> boot = ParseNtfsBoot(sector);
        ASSERT_EQ(boot.has_value(), c.sectors != 0);
        if (!boot) continue;
        EXPECT_EQ(boot->sectorsPerCluster, c.sectors);
        EXPECT_EQ(boot->recordSize, c.recordSize);
        EXPECT_EQ(boot->mftLcn, 4);
    }
}

TEST(RunList, MappingPairs) {
    struct Case {
        std::vector<uint8_t> bytes;
        bool valid;
        std::vector<VolumeRun> runs;
    } cases[] = {
        {{0x21, 0x05, 0x00, 0x0A, 0x00}, true, {{0, 0xA00, 5}}},
        // A second run 0x10 clusters back from the first, then a sparse run of 3.
        {{0x11, 0x04, 0x20, 0x11, 0x02, 0xF0, 0x01, 0x03, 0x00}, true, {{0, 0x20, 4}, {4, 0x10, 2}, {6, -1, 3}}},
        {{0x13, 0x00, 0x00, 0x01, 0x7F, 0x00}, true, {{0, 0x7F, 0x10000}}},
        {{0x00}, true, {}},
        {{0x21, 0x05, 0x00}, false, {}},        // cut inside a pair
        {{0x11, 0x05, 0x10}, false, {}},        // no end mark
        {{0x11, 0x05, 0xF0, 0x00}, false, {}},  // before the volume's first cluster
        {{0x01, 0x00, 0x00}, false, {}},        // a run of no clusters
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const auto runs = DecodeRunList(cases[i].bytes.data(), cases[i].bytes.size());
        ASSERT_EQ(runs.has_value(), cases[i].valid);
        if (!runs) continue;
        ASSERT_EQ(runs->size(), cases[i].runs.size());
        for (size_t r = 0; r < runs->size(); ++r) {
            EXPECT_EQ((*runs)[r].vcn, cases[i].runs[r].vcn);
            EXPECT_EQ((*runs)[r].lcn, cases[i].runs[r].lcn);
            EXPECT_EQ((*runs)[r].count, cases[i].runs[r].count);
        }
    }
    const uint8_t later[] = {0x11, 0x02, 0x40, 0x00};
    EXPECT_EQ(DecodeRunList(later, sizeof later, 7)->front().vcn, 7);
}

}  // namespace
