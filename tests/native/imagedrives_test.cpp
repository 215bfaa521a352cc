// The image drive setting, drive numbering and geometry.
#include "imagedrives.h"

#include <gtest/gtest.h>

namespace {

TEST(ImageDrives, SettingList) {
    // Semicolons and line ends both separate entries, blanks around a path are cut, and the empty
    // entries made by ";;" and "\r\n" are skipped, which leaves four drives.
    auto drives = ParseImageDriveList(L" C:\\a.img ; D:\\b.img|4096;;\r\nE:\\c.img|1000\nF:\\d.img|");
    ASSERT_EQ(drives.size(), 4u);
    EXPECT_EQ(drives[0].path, L"C:\\a.img");
    EXPECT_EQ(drives[0].sectorSize, 512u);
    EXPECT_EQ(drives[1].path, L"D:\\b.img");
    EXPECT_EQ(drives[1].sectorSize, 4096u);
    EXPECT_EQ(drives[2].sectorSize, 512u);  // not a power of two: the default
    EXPECT_EQ(drives[3].path, L"F:\\d.img");
    EXPECT_TRUE(ParseImageDriveList(L"").empty());
}

TEST(ImageDrives, NumberingAfterOrInPlaceOfTheMachinesDrives) {
    // The prefix matches in either case, and digits must follow it up to the end of the text.
    // Anything else gives no number, which differs from drive 0.
    EXPECT_EQ(PhysicalDriveNumber(L"\\\\.\\PhysicalDrive12"), 12u);
    EXPECT_EQ(PhysicalDriveNumber(L"\\\\.\\PHYSICALDRIVE0"), 0u);
    EXPECT_FALSE(PhysicalDriveNumber(L"\\\\.\\PhysicalDrive"));
    EXPECT_FALSE(PhysicalDriveNumber(L"\\\\.\\PhysicalDrive1x"));
    EXPECT_FALSE(PhysicalDriveNumber(L"\\\\.\\C:"));

    auto images = ParseImageDriveList(L"a.img;b.img");
    // With the last argument false the images follow the machine's 2 drives, so they are drives 2
    // and 3. With true they start at 0 and hide the machine's drives, and drive 2 is past the two
    // images.
    EXPECT_EQ(ImageForDrive(images, 0, 2, false), nullptr);  // the machine's own
    EXPECT_EQ(ImageForDrive(images, 2, 2, false)->path, L"a.img");
    EXPECT_EQ(ImageForDrive(images, 3, 2, false)->path, L"b.img");
    EXPECT_EQ(ImageForDrive(images, 4, 2, false), nullptr);
    EXPECT_EQ(ImageForDrive(images, 0, 2, true)->path, L"a.img");
    EXPECT_EQ(ImageForDrive(images, 2, 2, true), nullptr);
}

TEST(ImageDrives, GeometryCoversTheImage) {
    struct Case {
        uint64_t size;
        uint32_t sector;
        uint32_t heads, sectors;
    };
    // The largest shape that divides the image exactly is expected. 3 * 16 * 63 sectors are too
    // few for one cylinder of 255 * 63, so 16 heads are used; 2 MiB is 4096 sectors, no multiple
    // of 63, so it becomes 4096 cylinders of one sector.
    for (const Case& c : {Case{uint64_t(255) * 63 * 512 * 10, 512, 255, 63}, Case{uint64_t(16) * 63 * 512 * 3, 512, 16, 63},
                          Case{2 * 1024 * 1024, 512, 1, 1}, Case{1u << 20, 4096, 1, 1}}) {
        ImageGeometry g = GeometryForImage(c.size, c.sector);
        EXPECT_EQ(g.mediaType, 12u);
        EXPECT_EQ(g.tracksPerCylinder, c.heads);
        EXPECT_EQ(g.sectorsPerTrack, c.sectors);
        // The product must give back the full size, since a rounded cylinder count would cut off
        // the end of the image.
        EXPECT_EQ(uint64_t(g.cylinders) * g.tracksPerCylinder * g.sectorsPerTrack * g.bytesPerSector, c.size);
    }
}

TEST(VolumeImages, SettingList) {
    // Three entries survive. The rest fail for a repeated letter, no letter, two letters, a digit
    // as letter, an empty source, an empty or non-numeric partition, or no equals sign.
    const auto volumes = ParseVolumeImageList(
        L" k = D:\\v\\ntfs.img ; L:=\\\\.\\PHYSICALDRIVE2|1\r\nM=D:\\disk.img|5;K=D:\\again.img;"
        L"=x.img;KL=x.img;1=x.img;N=;O=x.img|;P=x.img|y;Q");
    ASSERT_EQ(volumes.size(), 3u);
    EXPECT_EQ(volumes[0].letter, L'K');
    EXPECT_EQ(volumes[0].source, L"D:\\v\\ntfs.img");
    EXPECT_EQ(volumes[0].partition, 0u);
    EXPECT_EQ(volumes[1].letter, L'L');
    EXPECT_EQ(volumes[1].source, L"\\\\.\\PHYSICALDRIVE2");
    EXPECT_EQ(volumes[1].partition, 1u);
    EXPECT_EQ(volumes[2].letter, L'M');
    EXPECT_EQ(volumes[2].partition, 5u);
    EXPECT_EQ(VolumeForLetter(volumes, L'K')->source, L"D:\\v\\ntfs.img");  // the first entry of a letter holds
    EXPECT_EQ(VolumeForLetter(volumes, L'Z'), nullptr);
}

TEST(VolumeImages, LettersOfDevicePathsAndRoots) {
    struct Case {
        const wchar_t* path;
        wchar_t device, root;  // 0: none
    } cases[] = {
        {L"\\\\.\\k:", L'K', 0},   {L"\\\\.\\C:", L'C', 0}, {L"\\\\.\\C:\\", 0, 0}, {L"\\\\.\\PhysicalDrive0", 0, 0},
        {L"\\\\?\\C:", 0, 0},      {L"k:\\", 0, L'K'},      {L"K:", 0, L'K'},       {L"K:/", 0, L'K'},
        {L"K:\\dir", 0, 0},        {L"1:\\", 0, 0},         {L"", 0, 0},
    };
    // A device path ends at the colon, while a root may end there or in one slash of either kind.
    // No path here is both.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.path)));
        EXPECT_EQ(VolumeDeviceLetter(c.path).value_or(0), c.device);
        EXPECT_EQ(RootLetter(c.path).value_or(0), c.root);
    }
}

TEST(VolumeImages, EnvironmentOverTheProfile) {
    DiskConfig config = DiskConfigFromSettings(L"", L"", L"a.img", 1, L"", L"K=p.img");
    ASSERT_EQ(config.volumes.size(), 1u);
    EXPECT_EQ(config.volumes[0].source, L"p.img");
    EXPECT_TRUE(config.imagesInPlace);
    // A filled fifth argument replaces the sixth as a whole: the lists are not merged, so K is
    // gone.
    config = DiskConfigFromSettings(L"", L"", L"", 0, L"L=e.img", L"K=p.img");
    ASSERT_EQ(config.volumes.size(), 1u);
    EXPECT_EQ(config.volumes[0].letter, L'L');
}

}  // namespace
