// The property pages' texts and geometry: numbers written over labels, the
// media-type names, the lines of each page, the partition bar and the layout.
#include "proptext.h"

#include "fixturefiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include <string>
#include <vector>

namespace {

// Builds a partition entry from the few fields the pages use. The braces zero the remaining ones,
// so no test depends on leftover memory.
PartitionRecord Record(int64_t start, int64_t length, uint32_t number, uint8_t type, uint32_t hidden = 0,
                       uint8_t boot = 0) {
    PartitionRecord r{};
    r.StartingOffset = start;
    r.PartitionLength = length;
    r.PartitionNumber = number;
    r.PartitionType = type;
    r.HiddenSectors = hidden;
    r.BootIndicator = boot;
    return r;
}

// The label is cut at the given position and the number, then the suffix, is appended. "Size :
// " cut at 7 leaves "Size : ", which gives "Size : 42 bytes". A label shorter than the position is
// padded with spaces: "Size :" has 6 characters, so position 8 adds two. The largest 64-bit number
// must come out with its 19 digits intact.
TEST(PropText, NumbersCutTheLabelAtTheirPosition) {
    EXPECT_EQ(NumberOverLabel("Size :      ", 7, 42, " bytes"), "Size : 42 bytes");
    EXPECT_EQ(NumberOverLabel("Size :", 8, -1), "Size :  -1");  // padded when the label is short
    EXPECT_EQ(NumberOverLabel("A    ", 2, INT64_MAX), "A 9223372036854775807");
}

// The two pages word the same medium differently: type 8 has the sector size in the drive page's
// name and not in the logical page's. Texts are compared exactly, including trailing and double
// spaces.
TEST(PropText, MediaTypeNamesAndTheirFallback) {
    EXPECT_EQ(DriveMediaName(8), "320KB Floppy, 1024 bytes/sector ");
    EXPECT_EQ(DriveMediaName(12), "Hard disk");
    EXPECT_EQ(LogicalMediaName(8), "320KB Floppy");
    EXPECT_EQ(LogicalMediaName(6), "360KB  Floppy");
    // 13 directly follows the hard disk's 12, and the other two lie far outside; none may be used
    // to reach past the known names.
    for (uint32_t type : {13u, 0x8000u, 0xFFFFFFFFu}) {
        EXPECT_EQ(DriveMediaName(type), "Unknown disk") << type;
        EXPECT_EQ(LogicalMediaName(type), "Unknown disk") << type;
    }
}

// Builds the drive page from a geometry whose cylinder count does not fit in 32 bits. The shown
// count is cut, but the length must still be calculated from the full value.
TEST(PropText, DrivePageLines) {
    GeometryFacts g;
    g.MediaType = 12;
    g.Cylinders = 0x100000005;  // only the low 32 bits are shown
    g.TracksPerCylinder = 255;
    g.SectorsPerTrack = 63;
    g.BytesPerSector = 512;
    // The 16 heads are passed separately from the geometry's 255 tracks per cylinder. The heads
    // line shows the 16, while the length multiplies by the 255.
    const std::vector<std::string> lines = DriveLines("disk.img", 16, g, 0x12345678, 3);
    // Stops the test when the number of lines is wrong, because the checks below index into the
    // vector.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], "Drive model :                        disk.img");
    EXPECT_EQ(lines[1], "Device Type :                        Hard disk");
    EXPECT_EQ(lines[2], "Heads count :                       16");
    EXPECT_EQ(lines[3], "Cilinders count :                    5");
    EXPECT_EQ(lines[7], "Phisical drive lenght :            " + std::to_string(0x100000005LL * 255 * 63 * 512) +
                            " bytes");
    // The signature is shown as a decimal number: 0x12345678 is 305419896.
    EXPECT_EQ(lines[8], "Drive signature :                   305419896");
    EXPECT_EQ(lines[9], "Partitions count :                   3");
}

// The page uses the type's property label, here the one of 0x03, and not the text from the names
// table or the bar. The boot flag is shown as a number.
TEST(PropText, PartitionEntryLinesNameTheTypeForThePage) {
    const std::vector<std::string> lines = PartitionEntryLines(Record(32256, 1048576, 1, 0x03, 63, 1));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "Partition lenght :                  1048576 bytes");
    EXPECT_EQ(lines[1], "Partition start offset :           32256");
    EXPECT_EQ(lines[2], "Hiden sectors :                     63");
    EXPECT_EQ(lines[3], "Bootable :                             1");
    EXPECT_EQ(lines[4], "Partition type :                      Henix 2");
}

// Partitions are placed in proportion to the drive's size. With offsets around 2^40, multiplying
// by the bar's width passes 32 bits at once, so the scaling has to be done in 64.
TEST(PropText, TheBarSkipsContainersAndScalesIn64Bits) {
    const int64_t tb = int64_t(1) << 40;
    const PartitionRecord records[] = {
        Record(0, tb / 2, 1, 0x03),
        Record(tb / 2, tb / 2, 0, 0x0F),  // an extended container: neither counted nor drawn
        Record(tb / 2, tb / 4, 5, 0x07),
        Record(3 * tb / 4, tb / 4, 6, 0xEE),
    };
    // Four records give three partitions. The container spans the same half as the two that follow
    // it, so drawing it would cover their place twice.
    EXPECT_EQ(CountShownPartitions(records, 4), 3u);
    const std::vector<BarSegment> s = BarSegments(records, 4, tb, 10, 400);
    ASSERT_EQ(s.size(), 3u);
    // The bar starts at 10 and is 400 wide. The first partition takes half, 10 to 210, and is
    // narrowed by one pixel at each side: 11 to 209. The next one, a quarter long, covers 210 to
    // 310 and becomes 211 to 309, which leaves a gap between neighbours.
    EXPECT_EQ(s[0].left, 11);
    EXPECT_EQ(s[0].right, 209);
    EXPECT_EQ(s[0].label, "1\nXenix1");
    EXPECT_EQ(s[0].color, 0x408080u);
    EXPECT_EQ(s[1].left, 211);
    EXPECT_EQ(s[1].right, 309);
    EXPECT_EQ(s[1].color, 0x00B600u);
    // A type without a bar label still gets its number and the line break, so the text has the
    // same shape for known and unknown types.
    EXPECT_EQ(s[2].label, "6\n");  // outside the bar's names
    EXPECT_EQ(s[2].color, 0xBE5A5Au);
    // A drive length of 0 must give no segments, since there is nothing to scale by.
    EXPECT_TRUE(BarSegments(records, 4, 0, 10, 400).empty());
}

// The extended layout's bar draws MBR entries exactly as the records' bar does.
TEST(PropText, TheExtendedBarDrawsMbrEntriesAsBefore) {
    // The same four records go through both versions of the bar, the second time converted by
    // MbrPartitionEntry. The old version is the reference, so a change to either one that moves an
    // edge, a colour or a label shows up here.
    const int64_t tb = int64_t(1) << 40;
    const PartitionRecord records[] = {Record(0, tb / 2, 1, 0x03), Record(tb / 2, tb / 2, 0, 0x0F),
                                       Record(tb / 2, tb / 4, 5, 0x07), Record(3 * tb / 4, tb / 4, 6, 0xEE)};
    std::vector<PartitionEntryEx> entries;
    for (const PartitionRecord& r : records) entries.push_back(MbrPartitionEntry(r));
    EXPECT_EQ(CountShownPartitions(entries), 3u);
    const std::vector<BarSegment> before = BarSegments(records, 4, tb, 10, 400), after = BarSegments(entries, tb, 10, 400);
    // The loop indexes both vectors with one counter, so their sizes have to agree first.
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].left, before[i].left);
        EXPECT_EQ(after[i].right, before[i].right);
        EXPECT_EQ(after[i].color, before[i].color);
        EXPECT_EQ(after[i].label, before[i].label);
    }
}

// The partitions of the sfdisk image: the page's lines and the bar's segments.
TEST(PropText, GptPartitionLinesAndBar) {
    // Reads a disk image and lets the layout parser ask for its sectors. The size check comes
    // first, because a missing fixture would otherwise surface as a confusing parser failure.
    const std::vector<uint8_t> bytes = ReadAll("gpt512.img");
    ASSERT_EQ(bytes.size(), 4u << 20) << "fixture missing";
    // The parser asks by byte offset, not by sector number, and expects 512 bytes in its buffer.
    // Returning true reports a successful read.
    const DriveLayoutEx layout = ParseImageLayout(512, bytes.size(), [&](uint64_t offset, uint8_t* sector) {
        std::copy_n(bytes.begin() + ptrdiff_t(offset), 512, sector);
        return true;
    });
    ASSERT_EQ(layout.partitions.size(), 4u);
    // fdisk's unique GUID of the basic data partition, the second row of its list.
    std::ifstream list(kFixtures + "/gpt512.list");
    std::string line, unique;
    // Three reads leave the third line in the variable: the list's heading and its first row are
    // skipped.
    for (int i = 0; i < 3; ++i) std::getline(list, line);
    // Each extraction overwrites the one before, so the fourth word of the row remains, which is
    // the unique GUID. The expected text thus comes from another tool's listing rather than from
    // the parser being tested.
    std::istringstream(line) >> unique >> unique >> unique >> unique;

    // The last LBA belongs to the partition, so 546 to 1569 makes 1569 - 546 + 1 = 1024 sectors,
    // or 524288 bytes at 512 each.
    const std::vector<std::string> expected{
        "Partition type :                      Microsoft basic data",
        "Type GUID :                           {EBD0A0A2-B9E5-4433-87C0-68B6B72699C7}",
        "Unique GUID :                         {" + unique + "}",
        "Name :                                Basic data",
        "First LBA :                           546",
        "Last LBA :                            1569",
        "Partition length :                    524288 bytes",
        "Attributes :                          Read-only, Hidden, No drive letter",
    };
    EXPECT_EQ(GptPartitionEntryLines(layout.partitions[1], 512, "Basic data"), expected);
    // Index 7 is the attributes line, the last of the eight. The three partitions checked cover
    // several attributes, two, and none at all, which is written as "none" instead of being left
    // empty.
    EXPECT_EQ(GptPartitionEntryLines(layout.partitions[0], 512, "EFI system partition")[7],
              "Attributes :                          Required by the platform, Legacy BIOS bootable");
    EXPECT_EQ(GptPartitionEntryLines(layout.partitions[2], 512, "Linux data")[7],
              "Attributes :                          none");

    EXPECT_EQ(CountShownPartitions(layout.partitions), 4u);
    // The image holds 4 MiB / 512 = 8192 sectors and the bar is 8192 wide from 0, so pixel
    // positions can be read as sector numbers. The end edge is the sector after the last, 1570,
    // and narrowing brings it back to 1569.
    const std::vector<BarSegment> s = BarSegments(layout.partitions, 4 << 20, 0, 8192);
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[1].left, 547);  // one pixel per 512-byte sector, narrowed by one at each side
    EXPECT_EQ(s[1].right, 1569);
    // The colours are those of the matching MBR types: the EFI partition has the colour of FAT,
    // basic data that of NTFS 0x07, and the Linux ones those of 0x83 and 0x82.
    const std::pair<std::string, uint32_t> segments[] = {{"1\nEFI System", 0x408000},
                                                          {"2\nMicrosoft basic data", 0x00B600},
                                                          {"3\nLinux filesystem", 0xC08000},
                                                          {"4\nLinux swap", 0x804000}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(s[i].label, segments[i].first);
        EXPECT_EQ(s[i].color, segments[i].second);
    }
}

// Related types share a colour, and the rest get 0xBE5A5A. A type can have a label and still fall
// into that rest, as 0x06 and 0x41 do.
TEST(PropText, SegmentColoursByType) {
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0x00, 0xFFFFFF}, {0x01, 0x408000}, {0x04, 0x408000}, {0x0B, 0x408000}, {0x02, 0x408080},
        {0x03, 0x408080}, {0x07, 0x00B600}, {0x63, 0xC08000}, {0x83, 0xC08000}, {0x82, 0x804000},
        {0x06, 0xBE5A5A}, {0x41, 0xBE5A5A}, {0xC0, 0xBE5A5A}, {0x0C, 0xBE5A5A},
    };
    for (const auto& [type, color] : cases) EXPECT_EQ(SegmentColor(type), color) << type;
}

// The drive type decides which lines appear. The same facts object is changed step by step, so
// each group of checks builds on the values set before it and cannot be moved freely.
TEST(PropText, LogicalPagesByDriveType) {
    LogicalFacts fixed;
    fixed.driveType = 3;
    fixed.geometry.BytesPerSector = 512;
    // The offset and length are in bytes and the page turns them into sectors: 32256 / 512 = 63
    // for the start, plus 1000 sectors gives 1063. The cluster size comes from 8 sectors of 512
    // bytes.
    fixed.partition = Record(32256, 512 * 1000, 1, 0x0B);
    fixed.sectorsPerCluster = 8;
    fixed.freeBytes = 4096;
    std::vector<std::string> lines = LogicalLines(fixed);
    ASSERT_EQ(lines.size(), 9u);  // a FAT32 volume: no NTFS lines
    EXPECT_EQ(lines[0], "Drive lenght :                      512000 bytes");
    EXPECT_EQ(lines[1], "Disk free space :                 4096 bytes");
    EXPECT_EQ(lines[4], "Partition type :                    FAT32");
    EXPECT_EQ(lines[5], "Start Sector :      63");
    EXPECT_EQ(lines[6], "End Sector :        1063");  // the first sector after the partition
    EXPECT_EQ(lines[7], "Sectors per cluster :            8");
    EXPECT_EQ(lines[8], "Bytes per cluster :               4096");

    // Marking the volume as NTFS adds six lines after the nine common ones, so the positions of
    // the first nine stay the same.
    fixed.ntfs = true;
    fixed.mftStartLcn = 4;
    fixed.mftValidDataLength = 65536;
    fixed.clustersPerFileRecordSegment = 0;
    // A negative count means the free space could not be found out, and the page says so in words
    // instead of printing -1.
    fixed.freeBytes = -1;
    lines = LogicalLines(fixed);
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines[1], "Disk free space :                 no idea");
    EXPECT_EQ(lines[9], "MFT start cluster :               4");
    EXPECT_EQ(lines[10], "MFT length :                        65536 bytes");

    // A sector size of 0 cannot be divided by, so the start and end lines are dropped: 15 - 2 =
    // 13.
    fixed.geometry.BytesPerSector = 0;  // no geometry: no sector lines
    EXPECT_EQ(LogicalLines(fixed).size(), 13u);

    LogicalFacts floppy;
    floppy.driveType = 2;
    // A new facts object has no medium, and for this drive type a single message then replaces the
    // whole page.
    EXPECT_EQ(LogicalLines(floppy), std::vector<std::string>{"The device is empty"});
    floppy.medium = true;
    // In order: media type, cylinders, tracks per cylinder, sectors per track and bytes per
    // sector. The length is 80 * 2 * 9 * 512 = 737280 bytes.
    floppy.geometry = {5, 80, 2, 9, 512};
    floppy.freeBytes = -1;
    lines = LogicalLines(floppy);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[4], "Phisical drive lenght :            737280 bytes");
    EXPECT_EQ(lines[5], "Disk free space :                   no idea");
    EXPECT_EQ(lines[7], "Device Type :                         720KB Floppy");

    LogicalFacts network;
    network.driveType = 4;
    // A network drive gives no lines at all, not even a message.
    EXPECT_TRUE(LogicalLines(network).empty());
}

// The file name comes first, the three given texts follow and the length stands last.
TEST(PropText, FileLinesAndRunRanges) {
    const std::vector<std::string> lines = FileLines("C:\\a.bin", {"x", "y", "z"}, 0);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "File Name :              C:\\a.bin");
    EXPECT_EQ(lines[4], "File Lenght :            0 bytes");
    // With no texts given, the length is still at index 4, so the three middle places are kept.
    // The size is 2^32, one more than 32 bits can hold.
    EXPECT_EQ(FileLines("f", {}, 0x100000000ULL)[4], "File Lenght :            4294967296 bytes");
    EXPECT_EQ(FileNotOpenedLine("C:\\x"), "Can not open C:\\x");

    // Two clusters of 8 * 512 = 4096 bytes, starting at cluster 6442450944. The byte offset has to
    // be calculated in 64 bits, and the end is exclusive: start + 8192.
    const ByteRange r = RunBytes(int64_t(3) << 31, 2, 8, 512);  // a cluster above 2^31 - 1
    EXPECT_EQ(r.start, (uint64_t(3) << 31) * 4096);
    EXPECT_EQ(r.end, r.start + 8192);
}

// The run list asks from cluster 0, then from each answer's end; the system's
// answers are played from a table, then there are no more runs.
TEST(PropText, RunListEndsAtAnAnswerThatDoesNotMoveOn) {
    // A scripted conversation: the answers to be given in turn, as starting cluster, disk cluster
    // and next cluster, and the number of runs that should be kept.
    struct Case {
        const char* what;
        std::vector<RunAnswer> answers;  // answered in turn; past the last, no more runs
        size_t runs;
    } cases[] = {
        {"three runs, a sparse one among them", {{0, 100, 5}, {5, -1, 8}, {8, 300, 20}}, 3},
        {"an empty answer", {{0, 100, 5}, {5, 200, 5}}, 1},
        {"an answer that goes back", {{0, 100, 5}, {5, 200, 3}}, 1},
        // Starts before the cluster asked for and ends at it: a count above 0,
        // yet the next question would be the same one.
        {"an answer that ends at the cluster asked for", {{0, 100, 5}, {2, 100, 5}, {2, 100, 5}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int64_t> from;
        // Plays the system's part. The question is recorded before the check for the end, so the
        // final one, which gets no answer, is recorded too. Returning false ends the list.
        const std::vector<ClusterRun> runs = CollectClusterRuns([&](int64_t vcn, RunAnswer& answer) {
            from.push_back(vcn);
            if (from.size() > c.answers.size()) return false;
            answer = c.answers[from.size() - 1];
            return true;
        });
        // An answer is kept only when its end lies beyond the cluster asked for. In the last case
        // the second answer runs from 2 to 5, a length of 3, but the question was already 5;
        // without that rule the same question would come again and more than one run would be
        // collected.
        ASSERT_EQ(runs.size(), c.runs);
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].vcn, c.answers[i].startingVcn);
            EXPECT_EQ(runs[i].lcn, c.answers[i].lcn);
            // A run's length is the next cluster minus the starting one, so the first case gives
            // 5, 3 and 12. The sparse run keeps its -1 as the disk cluster.
            EXPECT_EQ(runs[i].count, c.answers[i].nextVcn - c.answers[i].startingVcn);
            // The first question is for cluster 0, and each later one is for the end of the answer
            // before it.
            EXPECT_EQ(from[i], i ? c.answers[i - 1].nextVcn : 0);
        }
    }
}

// The line exists only for GPT disks; MBR gives an empty text. It tells the reader whether the
// list came from the primary header, from the backup, or could not be made because neither passed
// its checks.
TEST(PropText, GptTableLineSaysWhichCopyAnswered) {
    DriveLayoutEx layout;
    layout.style = PartitionStyle::Mbr;
    EXPECT_EQ(GptTableLine(layout), "");  // MBR pages stay as they are
    layout.style = PartitionStyle::Gpt;
    const struct {
        GptHeaderUsed used;
        const char* text;
    } cases[] = {
        {GptHeaderUsed::Primary, "GPT"},
        {GptHeaderUsed::Backup, "GPT (from the backup copy: the primary is damaged)"},
        {GptHeaderUsed::None, "GPT, damaged: both copies fail their checks, no partition can be listed"},
    };
    for (const auto& c : cases) {
        // Only the header choice changes between the rows; the layout stays GPT from the
        // assignment above.
        layout.gptHeader = c.used;
        EXPECT_EQ(GptTableLine(layout), std::string("Partition table :                     ") + c.text);
    }
}

// Positions are derived from the page's width and height. The band ends 20 pixels before the right
// edge, 380 - 20 = 360, and is two pixels high.
TEST(PropText, PageLayout) {
    EXPECT_EQ(PicturePosition(380, 480).x, 20);
    EXPECT_EQ(PicturePosition(380, 480).y, 20);
    EXPECT_EQ(TitlePosition(380, 480).y, 25);
    const PageBand band = TitleBand(380, 480);
    EXPECT_EQ(band.x0, 95);
    EXPECT_EQ(band.y0, 42);
    EXPECT_EQ(band.x1, 360);
    EXPECT_EQ(band.y1, 44);
    EXPECT_EQ(DetailLinePosition(380, 480, 2).y, 480 / 9 - 3 + 32);
    // The buttons are placed from the right edge: on a page 400 wide, Edit starts at 200 and
    // Cancel at 300, so moving one without the other changes the gap between them.
    EXPECT_EQ(EditButtonPosition(400, 300).x, 400 - 20 - 180);
    EXPECT_EQ(CancelButtonPosition(400, 300).x, 400 - 20 - 80);
    EXPECT_EQ(CancelButtonPosition(400, 300).y, 265);
}

}  // namespace
