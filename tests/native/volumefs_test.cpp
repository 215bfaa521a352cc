// Volume images decoded as the system's volume queries answer, checked
// against volumes made by mkntfs and mkfs.vfat and against what ntfsinfo and
// fsck.fat say about them.
#include "fixturefiles.h"
#include "volumefs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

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

// Runs work on a thread of its own; false when `limit` passes without the
// work returning or moving its progress count. A thread that hangs cannot be
// stopped: it is left behind, holding only what the work owns.
bool FinishesWithin(std::chrono::milliseconds limit, std::function<void(std::atomic<uint64_t>& progress)> work) {
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        bool done = false;
        std::atomic<uint64_t> progress{0};
    };
    auto shared = std::make_shared<Shared>();
    std::thread worker([shared, work = std::move(work)] {
        work(shared->progress);
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->done = true;
        shared->changed.notify_all();
    });
    std::unique_lock<std::mutex> lock(shared->mutex);
    for (uint64_t seen = ~uint64_t(0); !shared->done;) {
        const uint64_t now = shared->progress.load();
        if (now == seen) break;  // a whole limit went by without progress
        seen = now;
        shared->changed.wait_for(lock, limit, [&] { return shared->done; });
    }
    const bool done = shared->done;
    lock.unlock();
    if (done)
        worker.join();
    else
        worker.detach();
    return done;
}

// File records of a fresh mkntfs volume lie one after another from the MFT's first cluster.
size_t RecordOffset(const std::vector<uint8_t>& image, uint64_t number) {
    uint64_t mftLcn = 0;
    memcpy(&mftLcn, &image[0x30], 8);
    return size_t(mftLcn * 4096 + number * 1024);
}

uint32_t Le32(const uint8_t* p) {
    uint32_t v = 0;
    memcpy(&v, p, 4);
    return v;
}

// The offset of the record's first attribute of `type` (the update sequence undone); 0 when it has none.
size_t AttributeOffset(const std::vector<uint8_t>& record, uint32_t type) {
    for (size_t at = record[0x14] | record[0x15] << 8; at + 8 <= record.size() && Le32(&record[at]) != 0xFFFFFFFF;
         at += Le32(&record[at + 4])) {
        if (Le32(&record[at]) == type) return at;
        if (Le32(&record[at + 4]) == 0) break;
    }
    return 0;
}

// Edits file record `number` of the image as the volume holds it: the update
// sequence is undone before and made again after.
void EditRecord(std::vector<uint8_t>& image, uint64_t number, const std::function<void(std::vector<uint8_t>&)>& edit) {
    const size_t at = RecordOffset(image, number);
    std::vector<uint8_t> record(image.begin() + ptrdiff_t(at), image.begin() + ptrdiff_t(at + 1024));
    ASSERT_TRUE(ApplyUpdateSequence(record.data(), record.size()));
    edit(record);
    const size_t sequence = record[4] | record[5] << 8;
    for (size_t i = 1; i < 3; ++i) {
        record[sequence + 2 * i] = record[512 * i - 2];
        record[sequence + 2 * i + 1] = record[512 * i - 1];
        record[512 * i - 2] = record[sequence];
        record[512 * i - 1] = record[sequence + 1];
    }
    std::copy(record.begin(), record.end(), image.begin() + ptrdiff_t(at));
}

// Gives the record's non-resident attribute `type` the mapping pairs `runs`
// (end mark included) and the three sizes, moving the attributes after it.
void SetRuns(std::vector<uint8_t>& record, uint32_t type, std::vector<uint8_t> runs, uint64_t size) {
    const size_t at = AttributeOffset(record, type);
    ASSERT_NE(at, 0u);
    ASSERT_NE(record[at + 8], 0) << "a non-resident attribute";
    const uint32_t length = Le32(&record[at + 4]), used = Le32(&record[0x18]);
    const size_t runsOffset = record[at + 0x20] | record[at + 0x21] << 8;
    runs.resize((runsOffset + runs.size() + 7) / 8 * 8 - runsOffset, 0);
    const uint32_t newLength = uint32_t(runsOffset + runs.size());
    const std::vector<uint8_t> after(record.begin() + ptrdiff_t(at + length), record.begin() + used);
    ASSERT_LE(used - length + newLength, record.size() - 8);
    std::copy(runs.begin(), runs.end(), record.begin() + ptrdiff_t(at + runsOffset));
    std::copy(after.begin(), after.end(), record.begin() + ptrdiff_t(at + newLength));
    const uint32_t newUsed = used - length + newLength;
    memcpy(&record[at + 4], &newLength, 4);
    memcpy(&record[0x18], &newUsed, 4);
    for (size_t field : {0x28, 0x30, 0x38}) memcpy(&record[at + field], &size, 8);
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

// Counts from the volume that overflow 64 bits when multiplied out, or that
// the volume's size cannot hold, are refused at once: taken as they stand
// they made reads that never advance or loops of 2^29 and more steps.
TEST_F(NtfsImage, HugeCountsAnswerCorruptAtOnce) {
    constexpr uint32_t kData = 0x80, kIndexAllocation = 0xA0;
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        bool lookUp;  // a file look-up, else the volume's examination
    } cases[] = {
        {"a $Bitmap run of 2^52 clusters",
         [](std::vector<uint8_t>& image) {
             EditRecord(image, 6, [](std::vector<uint8_t>& r) {
                 SetRuns(r, kData, {0x17, 0, 0, 0, 0, 0, 0, 0x10, 0x01, 0x00}, 512);
             });
         },
         false},
        {"a total of 2^55 + 64 sectors with a $Bitmap large enough for them",
         [](std::vector<uint8_t>& image) {
             const uint64_t sectors = (uint64_t(1) << 55) + 64;
             memcpy(&image[0x28], &sectors, 8);
             EditRecord(image, 6, [](std::vector<uint8_t>& r) {
                 const size_t at = AttributeOffset(r, kData);
                 ASSERT_NE(at, 0u);
                 const uint64_t size = (uint64_t(1) << 49) + 16;
                 memcpy(&r[at + 0x30], &size, 8);
             });
         },
         false},
        {"a root index allocation of 2^60 bytes in one sparse run",
         [](std::vector<uint8_t>& image) {
             EditRecord(image, 5, [](std::vector<uint8_t>& r) {
                 SetRuns(r, kIndexAllocation, {0x07, 0, 0, 0, 0, 0, 0, 0x01, 0x00}, uint64_t(1) << 60);
             });
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto damaged = std::make_shared<std::vector<uint8_t>>(image);
        c.damage(*damaged);
        ASSERT_FALSE(HasFatalFailure());
        auto corrupt = std::make_shared<std::atomic<bool>>(false);
        const bool lookUp = c.lookUp;
        EXPECT_TRUE(FinishesWithin(std::chrono::seconds(1), [damaged, corrupt, lookUp](std::atomic<uint64_t>&) {
            VolumeFile file;
            *corrupt = lookUp ? FindNtfsFile(Reader(*damaged), damaged->size(), L"runs.bin", file) == FileLookup::Corrupt
                              : ExamineVolume(Reader(*damaged), damaged->size()).status == VolumeStatus::Corrupt;
        }));
        EXPECT_TRUE(*corrupt);
    }
}

// Random damage to the structures of volumes made by mkntfs and mkfs.vfat:
// every query must return, and what it answers must fit the volume.
TEST(VolumeFuzz, DamagedVolumesAreAlwaysAnswered) {
    struct Region {
        size_t offset, size;
    };
    struct Target {
        const char* name;
        int cases;
    } targets[] = {{"ntfs.img", 2400}, {"fat12.img", 600}, {"fat16.img", 600}, {"fat32.img", 600}};
    const uint64_t interesting[] = {0,
                                    1,
                                    0x7F,
                                    0x80,
                                    0xFF,
                                    0xFFFF,
                                    0x80000000,
                                    0xFFFFFFFF,
                                    uint64_t(1) << 32,
                                    uint64_t(1) << 48,
                                    uint64_t(1) << 52,
                                    (uint64_t(1) << 55) + 64,
                                    uint64_t(1) << 60,
                                    uint64_t(INT64_MAX),
                                    uint64_t(1) << 63,
                                    ~uint64_t(0)};
    for (const Target& target : targets) {
        SCOPED_TRACE(target.name);
        const uint64_t seed = 20240611 + uint64_t(&target - targets);
        auto image = std::make_shared<std::vector<uint8_t>>(ReadAll(target.name));
        ASSERT_GE(image->size(), 1u << 20);
        const bool ntfs = memcmp(image->data() + 3, "NTFS", 4) == 0;
        // Where the structures lie: the boot sector, then for NTFS the first
        // file records and every index block, for FAT the tables and the root folder.
        std::vector<Region> regions{{0, 512}};
        if (ntfs) {
            regions.push_back({RecordOffset(*image, 0), 16 * 1024});
            for (size_t at = 0; at + 4096 <= image->size(); at += 4096)
                if (memcmp(image->data() + at, "INDX", 4) == 0) regions.push_back({at, 4096});
        } else {
            const size_t reserved = ((*image)[14] | (*image)[15] << 8) * size_t(512);
            regions.push_back({reserved, std::min<size_t>(image->size() - reserved, 256 * 1024)});
        }
        const std::vector<uint8_t> original = *image;
        ASSERT_EQ(ExamineVolume(Reader(original), original.size()).status, VolumeStatus::Ok);

        const int cases = target.cases;
        const bool finished = FinishesWithin(std::chrono::seconds(30), [=](std::atomic<uint64_t>& progress) {
            std::mt19937_64 random(seed);
            std::vector<uint8_t>& bytes = *image;
            for (int n = 0; n < cases; ++n, ++progress) {
                std::vector<std::pair<size_t, std::vector<uint8_t>>> undo;
                const int changes = 1 + int(random() % 4);
                for (int k = 0; k < changes; ++k) {
                    const Region& region = regions[random() % regions.size()];
                    const size_t width = size_t(1) << (random() % 4);  // 1, 2, 4 or 8 bytes
                    size_t at = region.offset + random() % (region.size - width + 1);
                    if (random() % 2) at -= at % width;  // fields lie at offsets of their own width
                    undo.emplace_back(at, std::vector<uint8_t>(bytes.begin() + ptrdiff_t(at),
                                                               bytes.begin() + ptrdiff_t(at + width)));
                    uint64_t value = 0;
                    switch (random() % 3) {
                    case 0: value = random(); break;
                    case 1: value = interesting[random() % std::size(interesting)]; break;
                    default:
                        memcpy(&value, &bytes[at], width);
                        value ^= uint64_t(1) << (random() % (8 * width));
                        break;
                    }
                    memcpy(&bytes[at], &value, width);
                }
                // Now and then the volume is also shorter than its boot sector says.
                const uint64_t size = random() % 8 ? bytes.size() : random() % bytes.size();
                const VolumeResult result = ExamineVolume(Reader(bytes), size);
                if (result.status == VolumeStatus::Ok) {
                    EXPECT_LE(result.facts.freeClusters, result.facts.totalClusters) << "case " << n;
                    EXPECT_LE(result.facts.totalSectors, size / result.facts.bytesPerSector) << "case " << n;
                }
                if (ntfs) {
                    VolumeFile file;
                    for (const wchar_t* path : {L"runs.bin", L"\\$Extend\\$Quota"}) {
                        if (FindNtfsFile(Reader(bytes), size, path, file) != FileLookup::Found) continue;
                        // A cluster holds at least 256 bytes.
                        for (const VolumeRun& run : file.runs) {
                            if (run.lcn < 0) continue;
                            EXPECT_LE(uint64_t(run.lcn) + uint64_t(run.count), size / 256) << "case " << n;
                        }
                    }
                }
                for (auto it = undo.rbegin(); it != undo.rend(); ++it)
                    std::copy(it->second.begin(), it->second.end(), bytes.begin() + ptrdiff_t(it->first));
            }
        });
        ASSERT_TRUE(finished) << "a query did not return";
        EXPECT_EQ(*image, original);
    }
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
    EXPECT_FALSE(DecodeRunList(later, sizeof later, -1));
    // Virtual clusters past 2^63 - 1.
    const uint8_t longest[] = {0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x00};
    EXPECT_TRUE(DecodeRunList(longest, sizeof longest, 0));
    EXPECT_FALSE(DecodeRunList(longest, sizeof longest, 1));
}

}  // namespace
