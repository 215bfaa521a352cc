// Volume images behind drive letters under Wine: "\\.\K:" opened through the
// disk layer as the image or as a partition's range of a disk, its partition,
// geometry, reads and writes, and the volume queries (NTFS volume data, free
// space, volume information, files) against what ntfsinfo and fsck.fat say.
#include "disk.h"
#include "hexwinsource.h"
#include "test_support.h"
#include "volumefixtures.h"
#include "gptfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr uint64_t kVolumeBytes = 16u << 20;  // ntfs.img, and partition 1 of disk.img
// The partition begins at sector 2048. With the 16 MiB volume and the 1 MiB behind it, disk.img is
// 18 MiB long.
constexpr uint64_t kPartitionStart = 1u << 20;  // and 1 MiB of disk.img follows the partition

// Reads straight from the file, past the disk layer, so that it can confirm what that layer read
// or wrote. The result is shorter than count at the end of the file, and empty when the file
// cannot be opened or read.
std::string FileBytes(const std::wstring& path, uint64_t offset, uint32_t count) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string bytes(count, '\0');
    // On a handle opened without overlapped mode this structure just supplies the 64-bit position,
    // split into two halves, and the read still finishes before it returns.
    OVERLAPPED at{};
    at.Offset = DWORD(offset);
    at.OffsetHigh = DWORD(offset >> 32);
    DWORD got = 0;
    // With a position given this way, a read at the end of the file fails instead of returning 0
    // bytes; both end up as an empty string.
    if (!ReadFile(file, bytes.data(), count, &got, &at)) got = 0;
    CloseHandle(file);
    bytes.resize(got);
    return bytes;
}

// Fixture that puts volume images behind letters. K, L and J are whole images, M and N are
// partition 1 of the same disk, named by drive and by file. O, P and Q cannot be opened: a missing
// file, a partition the disk does not have and a drive that is not configured.
class VolumeImageTest : public testing::Test {
protected:
    void SetUp() override {
        DiskConfig config;
        // The position in this list is the drive number, so disk.img becomes PHYSICALDRIVE0, which
        // M and P refer to.
        config.images = {{VolumeFixture("disk.img"), 512}};
        config.imagesInPlace = true;
        config.volumes = ParseVolumeImageList(L"K=" + VolumeFixture("ntfs.img") + L";L=" + VolumeFixture("fat16.img") +
                                              L";J=" + VolumeFixture("fat32.img") +
                                              L";M=\\\\.\\PHYSICALDRIVE0|1;N=" + VolumeFixture("disk.img") + L"|1" +
                                              L";O=" + dir.path() + L"\\missing.img;P=\\\\.\\PHYSICALDRIVE0|3" +
                                              L";Q=\\\\.\\PHYSICALDRIVE5|1");
        SetDiskConfig(config);
    }
    // The configuration is shared by the whole process, so it is emptied for the tests that
    // follow.
    void TearDown() override { SetDiskConfig({}); }

    TempDir dir;
};

TEST_F(VolumeImageTest, OpensAsTheImageOrThePartitionsRange) {
    // One reference serves all three cases, because partition 1 of disk.img holds the same volume
    // as ntfs.img.
    const std::string boot = FileBytes(VolumeFixture("ntfs.img"), 0, 512);
    ASSERT_EQ(boot.substr(3, 8), "NTFS    ");
    struct Case {
        const wchar_t* device;
        int64_t start;
        uint64_t diskBytes;
    } cases[] = {
        {L"\\\\.\\K:", 0, kVolumeBytes},
        {L"\\\\.\\m:", int64_t(kPartitionStart), kVolumeBytes + 2 * kPartitionStart},  // partition 1 of image drive 0
        {L"\\\\.\\N:", int64_t(kPartitionStart), kVolumeBytes + 2 * kPartitionStart},  // partition 1 of the disk file
    };
    // K is a volume without a disk around it, M and N are a range within one. Positions given to
    // the device count from the volume's start in all three, so the same reads must give the same
    // bytes.
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.device));
        CDiskDevice volume;
        ASSERT_EQ(volume.Open(c.device), DWORD(ERROR_SUCCESS));
        EXPECT_TRUE(volume.IsVolumeImage());
        PartitionRecord partition{};
        ASSERT_TRUE(GetPartitionInfo(volume, partition));
        EXPECT_EQ(partition.StartingOffset, c.start);
        EXPECT_EQ(partition.PartitionLength, int64_t(kVolumeBytes));
        // The sectors before the volume: 1 MiB / 512 = 2048 for M and N, and 0 for K.
        EXPECT_EQ(partition.HiddenSectors, uint32_t(c.start / 512));
        EXPECT_EQ(partition.PartitionNumber, 1u);
        EXPECT_EQ(partition.PartitionType, 0x07);
        DriveInfo geometry{};
        ASSERT_TRUE(GetDriveGeometry(volume, geometry));
        EXPECT_EQ(geometry.MediaType, 12u);
        EXPECT_EQ(geometry.BytesPerSector, 512u);
        // The first factor is widened so that the product is computed in 64 bits. It comes to 16
        // MiB for K and 18 MiB for M and N.
        EXPECT_EQ(uint64_t(geometry.Cylinders) * geometry.TracksPerCylinder * geometry.SectorsPerTrack * 512,
                  c.diskBytes);  // the disk that holds the volume

        std::string sector(512, '\0');
        SectorRead got = ReadAt(volume, sector.data(), 0, 512);
        EXPECT_EQ(got.error, 0u);
        EXPECT_EQ(got.bytes, 512u);
        EXPECT_EQ(sector, boot);
        // Reads end with the volume, also where the disk goes on.
        got = ReadAt(volume, sector.data(), kVolumeBytes - 100, 512);
        EXPECT_EQ(got.error, 0u);
        EXPECT_EQ(got.bytes, 100u);
        // Starting exactly at the end gives no bytes.
        got = ReadAt(volume, sector.data(), kVolumeBytes, 512);
        EXPECT_EQ(got.bytes, 0u);
        DriveInfo layout{};
        // The layout only points to these records, so the vector has to outlive the call.
        std::vector<PartitionRecord> records(255);
        layout.Partitions = records.data();
        uint32_t size = kLayoutAnswer255;
        ASSERT_TRUE(GetDriveLayout(volume, layout, size));
        EXPECT_EQ(layout.PartitionCount, 0u);  // the boot sector's 0x55 0xAA is no partition table

        // An editor opens it with the volume's size and first sector.
        HexSourceRef source;
        // The same checks one level up, through the source that the hex editor reads from.
        ASSERT_EQ(OpenPathSource(c.device, source), DWORD(ERROR_SUCCESS));
        EXPECT_EQ(source->size(), kVolumeBytes);
        EXPECT_EQ(source->sectorSize(), 512u);
        std::string first(512, '\0');
        EXPECT_EQ(source->Read(0, reinterpret_cast<uint8_t*>(first.data()), 512).bytes, 512u);
        EXPECT_EQ(first, boot);
    }
    // The machine's own letters are not volume images.
    CDiskDevice other;
    // Whether C: can be opened depends on the machine and its rights, so only opening it as a
    // volume image counts as a failure.
    EXPECT_FALSE(other.Open(L"\\\\.\\C:") == ERROR_SUCCESS && other.IsVolumeImage());
}

// "M=disk.img|N" and "M=\\.\PHYSICALDRIVEn|N" name GPT partitions by their numbers too.
TEST(GptVolumeImage, APartitionNumberNamesTheGptEntry) {
    TempDir dir;
    const std::wstring image = CopyGptImage(dir.path(), 512);
    // A file name of its own keeps this copy from replacing the first one in the same folder.
    const std::wstring image4096 = CopyGptImage(dir.path(), 4096, L"gpt4096.img");
    DiskConfig config;
    // The order gives the drive numbers: 0 has sectors of 512 bytes, 1 has sectors of 4096.
    config.images = {{image, 512}, {image4096, 4096}};
    config.imagesInPlace = true;
    config.volumes = ParseVolumeImageList(L"K=" + image + L"|3;M=\\\\.\\PHYSICALDRIVE0|2;N=\\\\.\\PHYSICALDRIVE1|4;O=" +
                                          image + L"|5");
    SetDiskConfig(config);
    const std::vector<GptListed> at512 = ReadGptList(512), at4096 = ReadGptList(4096);
    ASSERT_EQ(at512.size(), 4u);
    ASSERT_EQ(at4096.size(), 4u);
    struct Case {
        const wchar_t* device;
        uint32_t number;
        GptListed listed;
        uint32_t sectorSize;
    } cases[] = {
        {L"\\\\.\\K:", 3, at512[2], 512},
        {L"\\\\.\\M:", 2, at512[1], 512},
        {L"\\\\.\\N:", 4, at4096[3], 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.device));
        CDiskDevice volume;
        // Write access is needed for the writes at the end of the loop.
        ASSERT_EQ(volume.Open(c.device, GENERIC_READ | GENERIC_WRITE), DWORD(ERROR_SUCCESS));
        EXPECT_EQ(volume.volumeOffset(), c.listed.first * c.sectorSize);
        // The last sector belongs to the partition, hence the + 1. Sectors 10 to 19 are 10
        // sectors: 5120 bytes at 512 a sector, 40960 at 4096.
        EXPECT_EQ(volume.volumeLength(), (c.listed.last - c.listed.first + 1) * c.sectorSize);
        PartitionRecord partition{};
        ASSERT_TRUE(GetPartitionInfo(volume, partition));
        EXPECT_EQ(uint64_t(partition.StartingOffset), volume.volumeOffset());
        EXPECT_EQ(uint64_t(partition.PartitionLength), volume.volumeLength());
        EXPECT_EQ(partition.PartitionNumber, c.number);
        PartitionEntryEx entry;
        ASSERT_TRUE(GetPartitionInfoEx(volume, entry));
        EXPECT_EQ(entry.style, PartitionStyle::Gpt);
        EXPECT_EQ(FormatGuid(entry.unique), c.listed.unique);
        // Narrows the name one character at a time, which keeps plain ASCII names intact.
        EXPECT_EQ(std::string(entry.name.begin(), entry.name.end()), c.listed.name);

        // Writes land inside the partition of the image and end with it.
        const std::string sector(c.sectorSize, 'v');
        ASSERT_TRUE(WriteSectorAligned(volume, c.sectorSize, 0, sector.data(), c.sectorSize));
        // The first position past the partition is refused, although it is a whole, aligned
        // sector.
        EXPECT_FALSE(WriteSectorAligned(volume, c.sectorSize, volume.volumeLength(), sector.data(), c.sectorSize));
        // Position 0 of the volume must be found at volumeOffset() in the image file, which is
        // read here without the disk layer.
        EXPECT_EQ(FileBytes(c.sectorSize == 512 ? image : image4096, volume.volumeOffset(), c.sectorSize), sector);
    }
    CDiskDevice missing;  // the disk has four partitions
    EXPECT_EQ(missing.Open(L"\\\\.\\O:"), DWORD(ERROR_FILE_NOT_FOUND));
    // This test has no fixture to empty the configuration for it.
    SetDiskConfig({});
}

TEST_F(VolumeImageTest, VolumesThatAreNotThereCannotBeOpened) {
    // A missing file, a partition number the disk lacks and an unknown drive all give the same
    // error.
    for (const wchar_t* device : {L"\\\\.\\O:", L"\\\\.\\P:", L"\\\\.\\Q:"}) {
        SCOPED_TRACE(Narrow(device));
        CDiskDevice volume;
        EXPECT_EQ(volume.Open(device), DWORD(ERROR_FILE_NOT_FOUND));
        EXPECT_FALSE(volume.IsOpen());
    }
    EXPECT_EQ(DiskGetDriveType(L"O:\\"), UINT(DRIVE_FIXED));  // the letter is there, its image is not
    ULARGE_INTEGER free{};
    // Cleared first, so that the code checked below can only come from the call under test.
    SetLastError(0);
    EXPECT_FALSE(DiskGetDiskFreeSpaceEx(L"O:\\", nullptr, nullptr, &free));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    uint8_t data[96] = {};
    EXPECT_EQ(GetNtfsVolumeData(L"\\\\.\\P:", data), DWORD(ERROR_FILE_NOT_FOUND));
}

TEST_F(VolumeImageTest, WritesStayInsideThePartition) {
    // The writes go to a copy, so the fixture that other tests read stays unchanged.
    const std::wstring disk = dir.path() + L"\\disk.img";
    ASSERT_TRUE(CopyFileW(VolumeFixture("disk.img").c_str(), disk.c_str(), FALSE));
    DiskConfig config;
    config.volumes = ParseVolumeImageList(L"R=" + disk + L"|1");
    // Replaces the configuration from SetUp, so R is the only volume letter here.
    SetDiskConfig(config);
    const std::string sector(512, 'w');
    // The position counts from the volume: sector 3 is byte 1536, which lands at 1 MiB + 1536 in
    // the file.
    EXPECT_EQ(WriteSectorAligned(L"\\\\.\\R:", 512, 512 * 3, sector.data(), 512), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(FileBytes(disk, kPartitionStart + 512 * 3, 512), sector);
    // Past the volume's end nothing is written, though the file could take it.
    EXPECT_EQ(WriteSectorAligned(L"\\\\.\\R:", 512, kVolumeBytes - 512, sector.data(), 1024),
              DWORD(ERROR_SECTOR_NOT_FOUND));
    // The first half of that write would still have fitted, yet it must not be there: a write that
    // crosses the end is refused as a whole.
    EXPECT_NE(FileBytes(disk, kPartitionStart + kVolumeBytes - 512, 512), sector);
    // The second half would have hit the 1 MiB behind the partition, which is still zero.
    EXPECT_EQ(FileBytes(disk, kPartitionStart + kVolumeBytes, 512), std::string(512, '\0'));
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    ASSERT_TRUE(GetFileAttributesExW(disk.c_str(), GetFileExInfoStandard, &attributes));
    // The file has not grown. It is 18 MiB, so the low half of the size is enough.
    EXPECT_EQ(attributes.nFileSizeLow, DWORD(kVolumeBytes + 2 * kPartitionStart));
    // The disk's partition table stays as it was.
    EXPECT_EQ(FileBytes(disk, 0, 512), FileBytes(VolumeFixture("disk.img"), 0, 512));
}

TEST_F(VolumeImageTest, NtfsVolumeDataAsNtfsinfoSaysIt) {
    const NtfsInfo info = ReadNtfsInfo();
    // Stops the test when the expected values were not read, before empty ones are compared.
    ASSERT_GT(info.totalClusters, 0);
    // Cluster numbers count from the volume's start, so the image and the partition inside a disk
    // must give the same answers.
    for (const wchar_t* device : {L"\\\\.\\K:", L"\\\\.\\M:"}) {
        SCOPED_TRACE(Narrow(device));
        NtfsVolumeData data{};
        ASSERT_EQ(GetNtfsVolumeData(device, &data), 0u);
        EXPECT_EQ(data.BytesPerSector, 512u);
        EXPECT_EQ(int64_t(data.BytesPerCluster), info.clusterSize);
        EXPECT_EQ(data.TotalClusters, info.totalClusters);
        EXPECT_EQ(data.FreeClusters, info.freeClusters);
        EXPECT_EQ(data.MftStartLcn, info.mftLcn);
        EXPECT_EQ(data.Mft2StartLcn, info.mft2Lcn);
        EXPECT_EQ(data.MftZoneStart, info.zoneStart);
        EXPECT_EQ(data.MftZoneEnd, info.zoneEnd);
        EXPECT_EQ(int64_t(data.BytesPerFileRecordSegment), info.recordSize);
        EXPECT_EQ(data.MftValidDataLength, info.mftLength);
        // 16 MiB / 512 = 32768 sectors, of which 32767 are counted.
        EXPECT_EQ(data.NumberSectors, int64_t(kVolumeBytes / 512 - 1));  // mkntfs keeps the last sector for the boot copy
    }
    uint8_t data[96] = {};
    EXPECT_EQ(GetNtfsVolumeData(L"\\\\.\\L:", data), DWORD(ERROR_INVALID_FUNCTION));  // FAT has none
}

TEST_F(VolumeImageTest, FreeSpaceAndVolumeInformation) {
    const NtfsInfo ntfs = ReadNtfsInfo();
    // The roots are written in different ways, "l:" in lower case and without a backslash, and all
    // must be accepted. A clusterSize of 0 means there is no expected value, as for the FAT
    // volumes.
    struct Case {
        const wchar_t* root;
        const wchar_t* label;
        const wchar_t* fileSystem;
        int64_t total, free, clusterSize;
    } cases[] = {
        {L"K:\\", L"KIVNTFS", L"NTFS", ntfs.totalClusters, ntfs.freeClusters, ntfs.clusterSize},
        {L"l:", L"KIVFAT16", L"FAT", ReadFatCounts(16).total, ReadFatCounts(16).total - ReadFatCounts(16).used, 0},
        {L"J:\\", L"KIVFAT32", L"FAT32", ReadFatCounts(32).total, ReadFatCounts(32).total - ReadFatCounts(32).used, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.root));
        ASSERT_GT(c.total, 0);
        EXPECT_EQ(DiskGetDriveType(c.root), UINT(DRIVE_FIXED));
        DWORD spc = 0, bps = 0, free = 0, total = 0;
        ASSERT_TRUE(DiskGetDiskFreeSpace(c.root, &spc, &bps, &free, &total));
        EXPECT_EQ(bps, 512u);
        EXPECT_EQ(int64_t(total), c.total);
        EXPECT_EQ(int64_t(free), c.free);
        // For NTFS the two factors must multiply to the cluster size; for FAT they are only used
        // in the byte totals below.
        if (c.clusterSize) {
            EXPECT_EQ(int64_t(spc) * bps, c.clusterSize);
        }
        ULARGE_INTEGER available{}, totalBytes{}, freeBytes{};
        ASSERT_TRUE(DiskGetDiskFreeSpaceEx(c.root, &available, &totalBytes, &freeBytes));
        // The cluster count is widened first, so the product is computed in 64 bits.
        EXPECT_EQ(freeBytes.QuadPart, uint64_t(c.free) * spc * bps);
        // No quota applies to an image, so the caller may use all the free space.
        EXPECT_EQ(available.QuadPart, freeBytes.QuadPart);
        EXPECT_EQ(totalBytes.QuadPart, uint64_t(c.total) * spc * bps);
        wchar_t label[32] = {}, fileSystem[16] = {};
        DWORD serial = 0, longest = 0, flags = 0;
        ASSERT_TRUE(DiskGetVolumeInformation(c.root, label, 32, &serial, &longest, &flags, fileSystem, 16));
        EXPECT_STREQ(label, c.label);
        EXPECT_STREQ(fileSystem, c.fileSystem);
        EXPECT_NE(serial, 0u);
        EXPECT_EQ(longest, 255u);
        // The shortest label here, "KIVNTFS", needs 8 characters with its terminator. A buffer of
        // 4 must make the call fail, not return a cut label.
        wchar_t small[4] = {};
        EXPECT_FALSE(DiskGetVolumeInformation(c.root, small, 4, nullptr, nullptr, nullptr, nullptr, 0));
    }
    // The serial is the boot sector's.
    const std::string boot = FileBytes(VolumeFixture("ntfs.img"), 0, 512);
    DWORD serial = 0;
    ASSERT_TRUE(DiskGetVolumeInformation(L"K:\\", nullptr, 0, &serial, nullptr, nullptr, nullptr, 0));
    // An NTFS boot sector holds a 64-bit serial at 0x48; the volume serial is its low half, the
    // first four bytes in little-endian order.
    EXPECT_EQ(serial, *reinterpret_cast<const DWORD*>(boot.data() + 0x48));
    // Other roots are the system's.
    EXPECT_EQ(DiskGetDriveType(L"C:\\"), GetDriveTypeW(L"C:\\"));
}

TEST_F(VolumeImageTest, ListedWithTheLogicalDrivesInLetterOrder) {
    const std::vector<std::wstring> roots = DiskLogicalDriveRoots();
    // Gives the list's size for a root that is absent, so the comparison in the loop below tests
    // for presence.
    auto at = [&](const wchar_t* root) { return std::find(roots.begin(), roots.end(), root) - roots.begin(); };
    // Q is expected too, though it cannot be opened: a configured letter is listed whether or not
    // its volume is there.
    for (const wchar_t* root : {L"C:\\", L"J:\\", L"K:\\", L"L:\\", L"M:\\", L"Q:\\"})
        EXPECT_LT(at(root), ptrdiff_t(roots.size())) << Narrow(root);
    EXPECT_LT(at(L"C:\\"), at(L"J:\\"));
    EXPECT_LT(at(L"J:\\"), at(L"K:\\"));
    EXPECT_LT(at(L"M:\\"), at(L"Q:\\"));
    // Strictly rising letters also mean that none is listed twice, such as one that both the
    // system and the images supply.
    for (size_t i = 1; i < roots.size(); ++i) EXPECT_LT(roots[i - 1][0], roots[i][0]);
}

TEST_F(VolumeImageTest, FilesInsideAnNtfsVolumeImage) {
    const FixtureRun run = ReadRunsBinRun();
    ASSERT_GE(run.count, 1);
    // Lower case for the drive and capitals for the name check that neither lookup depends on
    // case.
    for (const wchar_t* path : {L"K:\\runs.bin", L"m:\\RUNS.BIN"}) {
        SCOPED_TRACE(Narrow(path));
        VolumeFile file;
        ASSERT_EQ(FindVolumeImageFile(path, file), 0u);
        EXPECT_EQ(file.size, 20000u);
        // The file is expected in one piece, so a single run has to cover it.
        ASSERT_EQ(file.runs.size(), 1u);
        EXPECT_EQ(file.runs[0].vcn, run.vcn);
        // The cluster counts from the volume's start, so it is the same for M although that volume
        // begins 1 MiB into its disk.
        EXPECT_EQ(file.runs[0].lcn, run.lcn);
        EXPECT_EQ(file.runs[0].count, run.count);
    }
    VolumeFile file;
    EXPECT_EQ(FindVolumeImageFile(L"K:\\missing.bin", file), DWORD(ERROR_FILE_NOT_FOUND));
    // Three different refusals: a name not found on NTFS above, here a FAT volume, whose files are
    // not looked up, and then a letter that is no volume image.
    EXPECT_EQ(FindVolumeImageFile(L"L:\\runs.bin", file), DWORD(ERROR_NOT_SUPPORTED));
    EXPECT_EQ(FindVolumeImageFile(L"C:\\runs.bin", file), DWORD(ERROR_INVALID_DRIVE));
}

}  // namespace
