// The property pages inside the real application, on image drives, volume
// images, the machine's drive C: and files: the lines, the partition bar, the pictures,
// "Edit", "Cancel" and "Go There".
#include "disk.h"
#include "hexctl.h"
#include "parttypes.h"
#include "proppage.h"
#include "editorview.h"
#include "shellfixture.h"
#include "volumefixtures.h"
#include "mbrimage.h"
#include "gptfixture.h"

#include <commctrl.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Starts the application through ShellTest and gives it one small MBR drive image, so the expected
// page texts follow from the table written in SetUp. Tests that need other disks call
// SetDiskConfig again, which replaces this drive.
class PropsTest : public ShellTest {
protected:
    static void SetUpTestSuite() { CKivApp::startupTip = false; }
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(started);
        // Drive 0: a type 0x03 primary, an extended container holding one NTFS logical partition.
        std::string image;
        // Each entry is type, first sector, sector count and an optional boot flag. The primary
        // covers sectors 64 to 1023, and the extended container follows at 1024 with 3072 sectors,
        // ending before sector 4096.
        WriteMbrTable(image, 0, {{0x03, 64, 960, 0x80}, {0x0F, 1024, 3072}}, 0x12345678);
        // The logical partition's table sits in the container's first sector, and its start counts
        // from there: 1024 + 32 puts the NTFS partition at sector 1056.
        WriteMbrTable(image, 1024, {{0x07, 32, 2000}});
        // Pads the image to 8192 sectors of 512 bytes, so both partitions lie inside the drive.
        image.resize(4 * 1024 * 1024, '\0');
        drive = dir.WriteFile(L"drive.img", image);
        SetDiskConfig(DiskConfig{{{drive, 512}}, true});
    }
    void TearDown() override {
        // The configuration is set by a free function and not owned by the fixture, so it is
        // emptied here to keep this test's images out of the next one.
        SetDiskConfig({});
        ShellTest::TearDown();
    }

    // Opens a page by its pseudo path and returns it as the wanted class. The result is null when
    // the active view is of another class, so callers assert on it before use. The immediate
    // repaint lets them read Segments() straight away.
    template <typename Page>
    Page* OpenPage(const std::wstring& pseudoPath) {
        Open(pseudoPath);  // false when it only selects the page's tab again
        auto* page = dynamic_cast<Page*>(Frame().GetActiveView());
        if (page) UpdateWindow(page->hwnd());  // paints the bar
        return page;
    }

    // Sends the page the same WM_COMMAND a real click would cause, then drains the queue so that
    // posted follow-up work is done before the caller checks. The page is not touched after the
    // send, because "Cancel" closes it.
    void Press(CPropPage* page, int button) {
        SendMessageW(page->hwnd(), WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                     reinterpret_cast<LPARAM>(page->Button(button)));
        PumpMessages();
    }

    std::wstring drive;
};

TEST_F(PropsTest, DrivePageCountsAndDrawsOnlyRealPartitions) {
    // The pseudo path carries the shown name, two numbers and the real path, separated by
    // backslashes. The second number is the partition, with -1 for the whole drive; the three
    // backslashes after it are one separator and the start of \\.\PhysicalDrive0.
    auto* page = OpenPage<CDriveProp>(L"\\\\.\\PROPERTIES: HDD: 1\\0\\-1\\\\\\.\\PhysicalDrive0");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Title(), "Phisical Drive 1");
    EXPECT_EQ(page->PictureId(), kHardDiskPicture);
    const std::vector<std::string>& lines = page->Lines();
    ASSERT_EQ(lines.size(), 10u);
    for (const std::string& line : lines) std::printf("%s\n", line.c_str());  // the page's text, for the record
    EXPECT_EQ(lines[0], "Drive model :                        drive.img");
    // The signature is printed in decimal: 0x12345678 is 305419896.
    EXPECT_EQ(lines[8], "Drive signature :                   305419896");
    EXPECT_EQ(lines[9], "Partitions count :                   2");  // the container is not counted
    const std::vector<BarSegment>& segments = page->Segments();
    ASSERT_EQ(segments.size(), 2u);
    // Labels are the partition number, a line break and the type. Logical partitions count from 5,
    // so the second segment is 5 although only two partitions exist. The bar's label for type 0x03
    // differs from the one on the partition page.
    EXPECT_EQ(segments[0].label, "1\nXenix1");
    EXPECT_EQ(segments[1].label, "5\nNTFS");
    // Strictly less, so neighbouring segments neither overlap nor share an edge.
    EXPECT_LT(segments[0].right, segments[1].left);
}

TEST_F(PropsTest, PartitionPagesNameTypesAndPictures) {
    struct Case {
        int part;
        const char* typeLine;
        int picture;
        size_t entryLines;
    };
    // Covers a primary, a logical partition and a number between them that no entry uses. Picture
    // 0 means that the page shows no type picture, and a null typeLine skips the text check, since
    // the missing partition has no lines to index.
    const Case cases[] = {
        {1, "Partition type :                      Henix 2", 0, 5},
        {5, "Partition type :                      NTFS", kVolumePicture, 5},
        {3, nullptr, 0, 0},  // no such partition: the drive lines and the heading only
    };
    for (const Case& c : cases) {
        const std::wstring path = L"\\\\.\\PROPERTIES: HDD: 1 PART: " + std::to_wstring(c.part) + L"\\0\\" +
                                  std::to_wstring(c.part) + L"\\\\\\.\\PhysicalDrive0";
        auto* page = OpenPage<CPartitionProp>(path);
        ASSERT_NE(page, nullptr) << c.part;
        // The four drive lines and the heading are there even when the partition is not, so only
        // the entry lines tell the cases apart.
        EXPECT_EQ(page->Lines().size(), 4u);
        EXPECT_EQ(page->Heading(), "Partition " + std::to_string(c.part));
        ASSERT_EQ(page->EntryLines().size(), c.entryLines) << c.part;
        EXPECT_EQ(page->TypePictureId(), c.picture) << c.part;
        if (c.typeLine) {
            EXPECT_EQ(page->EntryLines()[4], c.typeLine);
        }
        for (const std::string& line : page->EntryLines()) std::printf("%s\n", line.c_str());
    }
    // The page for partition 1 was opened in the loop, so this may only select its tab again;
    // OpenPage returns the active view either way. The values follow from the table: 960 sectors *
    // 512 = 491520 bytes, 64 * 512 = 32768, and the boot flag 0x80 is shown as 1.
    auto* first = OpenPage<CPartitionProp>(L"\\\\.\\PROPERTIES: HDD: 1 PART: 1\\0\\1\\\\\\.\\PhysicalDrive0");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->EntryLines()[0], "Partition lenght :                  491520 bytes");
    EXPECT_EQ(first->EntryLines()[1], "Partition start offset :           32768");
    EXPECT_EQ(first->EntryLines()[3], "Bootable :                             1");
}

TEST_F(PropsTest, GptDrivePageDrawsAndPartitionPageNamesTheEntry) {
    const std::wstring image = CopyGptImage(dir.path(), 512);
    ASSERT_FALSE(image.empty());
    // Takes the place of the fixture's MBR drive, so PhysicalDrive0 now means the GPT copy.
    SetDiskConfig(DiskConfig{{{image, 512}}, true});
    // The expected entries are read from the fixture's own list and not from the page, which keeps
    // the comparison independent of the code under test.
    const std::vector<GptListed> listed = ReadGptList(512);
    ASSERT_EQ(listed.size(), 4u);

    auto* drivePage = OpenPage<CDriveProp>(L"\\\\.\\PROPERTIES: HDD: 1\\0\\-1\\\\\\.\\PhysicalDrive0");
    ASSERT_NE(drivePage, nullptr);
    EXPECT_EQ(drivePage->Lines()[9], "Partitions count :                   4");
    // One line more than the MBR drive page has: the kind of partition table is added at the end.
    ASSERT_EQ(drivePage->Lines().size(), 11u);
    EXPECT_EQ(drivePage->Lines()[10], "Partition table :                     GPT");
    const std::vector<BarSegment>& segments = drivePage->Segments();
    ASSERT_EQ(segments.size(), 4u);
    EXPECT_EQ(segments[0].label, "1\nEFI System");
    EXPECT_EQ(segments[3].label, "4\nLinux swap");
    for (size_t i = 1; i < segments.size(); ++i) EXPECT_LT(segments[i - 1].right, segments[i].left);

    auto* page = OpenPage<CPartitionProp>(L"\\\\.\\PROPERTIES: HDD: 1 PART: 2\\0\\2\\\\\\.\\PhysicalDrive0");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Heading(), "Partition 2");
    EXPECT_EQ(page->TypePictureId(), kVolumePicture);
    for (const std::string& line : page->EntryLines()) std::printf("%s\n", line.c_str());
    // The whole vector is compared, so the order and number of lines count as well as their text.
    // The last LBA is inclusive, hence the + 1 in the length: an entry from 2048 to 4095 would
    // have 2048 sectors, or 1048576 bytes.
    const std::vector<std::string> expected{
        "Partition type :                      Microsoft basic data",
        "Type GUID :                           " + listed[1].type,
        "Unique GUID :                         " + listed[1].unique,
        "Name :                                " + listed[1].name,
        "First LBA :                           " + std::to_string(listed[1].first),
        "Last LBA :                            " + std::to_string(listed[1].last),
        "Partition length :                    " + std::to_string((listed[1].last - listed[1].first + 1) * 512) +
            " bytes",
        "Attributes :                          Read-only, Hidden, No drive letter",
    };
    EXPECT_EQ(page->EntryLines(), expected);

    auto* efi = OpenPage<CPartitionProp>(L"\\\\.\\PROPERTIES: HDD: 1 PART: 1\\0\\1\\\\\\.\\PhysicalDrive0");
    ASSERT_NE(efi, nullptr);
    // The size is asserted first because the attributes line is read by index; a shorter page
    // would otherwise be read out of range.
    ASSERT_EQ(efi->EntryLines().size(), 8u);
    EXPECT_EQ(efi->EntryLines()[7], "Attributes :                          Required by the platform, Legacy BIOS bootable");
    auto* linuxPage = OpenPage<CPartitionProp>(L"\\\\.\\PROPERTIES: HDD: 1 PART: 3\\0\\3\\\\\\.\\PhysicalDrive0");
    ASSERT_NE(linuxPage, nullptr);
    EXPECT_EQ(linuxPage->TypePictureId(), kPenguinPicture);
    ASSERT_EQ(linuxPage->EntryLines().size(), 8u);
    EXPECT_EQ(linuxPage->EntryLines()[7], "Attributes :                          none");
}

// A GPT disk keeps a primary and a backup header, so both are damaged; with only one broken, a
// valid copy would remain. The page must still open and say that the disk is GPT, with a count of
// 0 and an empty bar, instead of looking like an unpartitioned drive.
TEST_F(PropsTest, ADamagedGptDrivePageSaysSo) {
    const std::wstring image = CopyGptImage(dir.path(), 512);
    ASSERT_FALSE(image.empty());
    ASSERT_TRUE(DamageBothGptHeaders(image, 512));
    SetDiskConfig(DiskConfig{{{image, 512}}, true});
    auto* drivePage = OpenPage<CDriveProp>(L"\\\\.\\PROPERTIES: HDD: 1\\0\\-1\\\\\\.\\PhysicalDrive0");
    ASSERT_NE(drivePage, nullptr);
    EXPECT_EQ(drivePage->Lines()[9], "Partitions count :                   0");
    EXPECT_EQ(drivePage->Lines().back(),
              "Partition table :                     GPT, damaged: both copies fail their checks, no partition can be "
              "listed");
    EXPECT_TRUE(drivePage->Segments().empty());
}

TEST_F(PropsTest, EditOpensTheSameItemAndCancelClosesThePage) {
    struct Case {
        std::wstring page;
        const wchar_t* editorName;
        std::wstring editorPath;
    };
    const std::wstring file = dir.WriteFile(L"empty.bin", "");
    // A drive, a partition, a volume and a file. The partition's editor gets the path of the whole
    // drive, so only the entry name tells it from the drive's editor. The file's entry gets the
    // "MRU: " prefix.
    const Case cases[] = {
        {L"\\\\.\\PROPERTIES: HDD: 1\\0\\-1\\\\\\.\\PhysicalDrive0", L"HDD: 1", L"\\\\.\\PhysicalDrive0"},
        {L"\\\\.\\PROPERTIES: HDD: 1 PART: 5\\0\\5\\\\\\.\\PhysicalDrive0", L"HDD: 1 PART: 5",
         L"\\\\.\\PhysicalDrive0"},
        {L"\\\\.\\PROPERTIES: C:\\-1\\-1\\\\\\.\\C:", L"DISK: C:", L"\\\\.\\C:"},
        {L"\\\\.\\PROPERTIES:empty.bin\\3\\-1\\" + file, L"MRU: empty.bin", file},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Open(c.page));
        auto* page = dynamic_cast<CPropPage*>(Frame().GetActiveView());
        ASSERT_NE(page, nullptr);
        // Counted with the page already open. If before is 1, "Edit" adds the editor and makes 2,
        // and "Cancel" then removes the page and leaves 1. The editor stays open, so the count
        // must be taken afresh in each round.
        const size_t before = Doc().EntryCount();
        Press(page, CPropPage::kEditButton);
        ASSERT_EQ(Doc().EntryCount(), before + 1);
        EXPECT_EQ(Doc().GetEntryName(), c.editorName);
        EXPECT_EQ(Doc().GetEntryPath(), c.editorPath);
        auto* editor = dynamic_cast<CEditorView*>(Frame().GetActiveView());
        ASSERT_NE(editor, nullptr);
        // Holds for the zero-byte file too: having no bytes is not the same as having no content
        // kind.
        EXPECT_NE(editor->kind(), ContentKind::None);

        Open(c.page);  // back to the page (only its tab is selected), then its "Cancel"
        // The view is looked up again because the editor became active in between; the check also
        // proves that the page's tab came back before "Cancel" is pressed on it.
        page = dynamic_cast<CPropPage*>(Frame().GetActiveView());
        ASSERT_NE(page, nullptr);
        Press(page, CPropPage::kCancelButton);
        EXPECT_EQ(Doc().EntryCount(), before);
    }
}

TEST_F(PropsTest, EmptyFileShowsZeroBytesAndNoRuns) {
    const std::wstring file = dir.WriteFile(L"empty.bin", "");
    auto* page = OpenPage<CFileProp>(L"\\\\.\\PROPERTIES:empty.bin\\0\\-1\\" + file);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->Opened());
    EXPECT_EQ(page->Title(), "Properties for   empty.bin");
    EXPECT_EQ(page->PictureId(), kFilePicture);
    ASSERT_EQ(page->Lines().size(), 5u);
    for (const std::string& line : page->Lines()) std::printf("%s\n", line.c_str());
    EXPECT_EQ(page->Lines()[4], "File Lenght :            0 bytes");
    // Skips the first 23 characters, the label and its padding, so an empty rest would mean that
    // no time was printed. The time itself differs from run to run and is not compared.
    EXPECT_FALSE(page->Lines()[1].substr(23).empty());  // a creation time is shown
    EXPECT_TRUE(page->Runs().empty());
    // The list control is asked as well as Runs(), so the data and what the user sees are both
    // checked.
    EXPECT_EQ(SendMessageW(page->RunList(), LVM_GETITEMCOUNT, 0, 0), 0);
}

TEST_F(PropsTest, MissingFileSaysItCannotBeOpened) {
    std::vector<std::wstring> boxes;
    // Answers the message box in the test's place, since a real one would wait for a click. The
    // hook holds a reference to boxes, so it is taken off right after the page opens and before
    // boxes goes out of scope.
    SetMessageBoxHook([&](HWND, const std::wstring& text, const std::wstring&, UINT) {
        boxes.push_back(text);
        return IDOK;
    });
    const std::wstring file = dir.path() + L"\\missing.bin";
    auto* page = OpenPage<CFileProp>(L"\\\\.\\PROPERTIES:missing.bin\\0\\-1\\" + file);
    SetMessageBoxHook(nullptr);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->Opened());
    // Exactly one box: the failure must be reported, but not repeated. The page then stays open
    // with a single line in place of the usual five.
    EXPECT_EQ(boxes.size(), 1u);
    ASSERT_EQ(page->Lines().size(), 1u);
    // rfind with position 0 can match only at the start, so this is a prefix test; the rest of the
    // line is left open.
    EXPECT_EQ(page->Lines()[0].rfind("Can not open ", 0), 0u);
}

// Runs on the machine's real C:, whose sizes and file system vary, so only the drive type, the
// picture, a least number of lines and the beginnings of two lines are checked. The exact figures
// are tested on volume images further down.
TEST_F(PropsTest, LogicalDrivePageOfAFixedDrive) {
    auto* page = OpenPage<CLogicalProp>(L"\\\\.\\PROPERTIES: C:\\-1\\-1\\\\\\.\\C:");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Title(), "Logical Drive C:");
    ASSERT_EQ(page->Facts().driveType, uint32_t(DRIVE_FIXED));
    EXPECT_EQ(page->PictureId(), kHardDiskPicture);
    ASSERT_GE(page->Lines().size(), 7u);
    for (const std::string& line : page->Lines()) std::printf("%s\n", line.c_str());
    EXPECT_EQ(page->Lines()[0].rfind("Drive lenght :", 0), 0u);
    EXPECT_EQ(page->Lines()[1].rfind("Disk free space :", 0), 0u);
}

// A letter for a partition of a disk image file answers the partition's
// type from the disk's table, as the partition pages name it.
TEST_F(PropsTest, AVolumeLetterOfADiskImagePartitionShowsItsType) {
    DiskConfig config;
    // Each item is a letter, the image path and, after the bar, the partition number. P gets the
    // primary and Q the first logical partition of the same image.
    config.volumes = ParseVolumeImageList(L"P=" + drive + L"|1;Q=" + drive + L"|5");
    SetDiskConfig(config);
    const std::pair<const wchar_t*, const char*> cases[] = {
        {L"\\\\.\\PROPERTIES: P:\\-1\\-1\\\\\\.\\P:", "Partition type :                    Henix 2"},
        {L"\\\\.\\PROPERTIES: Q:\\-1\\-1\\\\\\.\\Q:", "Partition type :                    NTFS"},
    };
    for (const auto& [path, typeLine] : cases) {
        auto* page = OpenPage<CLogicalProp>(path);
        ASSERT_NE(page, nullptr) << typeLine;
        ASSERT_GE(page->Lines().size(), 5u) << typeLine;
        for (const std::string& line : page->Lines()) std::printf("%s\n", line.c_str());
        EXPECT_EQ(page->Lines()[4], typeLine);
    }
}

TEST_F(PropsTest, GoThereOpensTheVolumeWithTheRunSelected) {
    const std::wstring file = dir.WriteFile(L"data.bin", std::string(10000, 'x'));
    auto* page = OpenPage<CFileProp>(L"\\\\.\\PROPERTIES:data.bin\\0\\-1\\" + file);
    ASSERT_NE(page, nullptr);
    const size_t before = Doc().EntryCount();
    // A list without a selection mark answers -1, and GoThere must then leave the entries alone.
    page->GoThere();  // no row under the selection mark: nothing happens
    PumpMessages();
    EXPECT_EQ(Doc().EntryCount(), before);

    // A run as the list shows it, the logical cluster above 2^31 - 1 would not fit 32 bits.
    HWND list = page->RunList();
    // File cluster 0, volume cluster 3, two clusters long. The made-up row gives known numbers
    // whatever the real place of data.bin on the disk is.
    const wchar_t* cells[] = {L"0", L"3", L"2"};
    for (int column = 0; column < 3; ++column) {
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iSubItem = column;
        item.pszText = const_cast<wchar_t*>(cells[column]);
        // Column 0 has to be inserted, which creates the row; the other two cells are then set on
        // that row. Item 0 puts it ahead of any real run already listed.
        SendMessageW(list, column == 0 ? LVM_INSERTITEMW : LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    // GoThere goes by the selection mark, so the mark alone is set and no row needs to be
    // highlighted.
    SendMessageW(list, LVM_SETSELECTIONMARK, 0, 0);
    page->GoThere();
    PumpMessages();
    if (!page->Ntfs()) {
        EXPECT_EQ(Doc().EntryCount(), before);  // only NTFS volumes are sent there
        return;
    }
    ASSERT_EQ(Doc().EntryCount(), before + 1);
    // The first two characters of the file's path are its drive, such as C:, and that volume is
    // what must open.
    EXPECT_EQ(Doc().GetEntryName(), L"DISK: " + file.substr(0, 2));
    auto* editor = dynamic_cast<CEditorView*>(Frame().GetActiveView());
    ASSERT_NE(editor, nullptr);
    if (!editor->hex()) return;  // the volume could not be opened here
    DWORD spc = 0, bps = 0, free = 0, total = 0;
    ASSERT_TRUE(GetDiskFreeSpaceW((file.substr(0, 2) + L"\\").c_str(), &spc, &bps, &free, &total));
    uint64_t size = 0;
    SendMessageW(editor->hex(), HXM_GETSIZE, 0, reinterpret_cast<LPARAM>(&size));
    // The run ends at cluster 5, so a smaller reported size could not hold the selection. With 8
    // sectors of 512 bytes per cluster the limit is 20480 bytes.
    if (size < 5ull * spc * bps) return;  // a volume whose size the system does not tell (Wine's)
    HexSelection selection{};
    SendMessageW(editor->hex(), HXM_GETSEL, 0, reinterpret_cast<LPARAM>(&selection));
    // With 4096-byte clusters the selection runs from 12288 to 20479. The ull suffix makes the
    // products 64-bit before they are compared.
    EXPECT_EQ(selection.start, 3ull * spc * bps);
    EXPECT_EQ(selection.end, 5ull * spc * bps - 1);  // the request's end is exclusive
}

// The system's label cut at character `at`, then the number and the suffix.
std::string Over(const std::string& label, size_t at, int64_t number, const std::string& suffix = {}) {
    // The number starts at column at, and whatever padding the label had from there on is dropped:
    // Over("Free :    ", 8, 42, " bytes") gives "Free :  42 bytes". A label shorter than at is
    // kept whole.
    return label.substr(0, at) + std::to_string(number) + suffix;
}

// Swaps the small MBR drive for prepared disk and volume images whose contents are known, so that
// page figures can be compared exactly. The inherited TearDown clears this configuration too.
class VolumePropsTest : public PropsTest {
protected:
    void SetUp() override {
        PropsTest::SetUp();
        DiskConfig config;
        config.images = {{VolumeFixture("disk.img"), 512}};
        config.imagesInPlace = true;
        // K and J are images of a whole volume each, while M is partition 1 of the first image
        // drive, disk.img. M therefore depends on images being filled in the same configuration.
        config.volumes = ParseVolumeImageList(L"K=" + VolumeFixture("ntfs.img") + L";J=" + VolumeFixture("fat32.img") +
                                              L";M=\\\\.\\PHYSICALDRIVE0|1");
        SetDiskConfig(config);
    }
};

TEST_F(VolumePropsTest, LogicalDrivePageOfAnNtfsVolumeImage) {
    const NtfsInfo info = ReadNtfsInfo();
    // Stops here if the reference figures were not read, since comparing the page with zeros would
    // say nothing.
    ASSERT_GT(info.totalClusters, 0);
    struct Case {
        const wchar_t* page;
        const char* title;
        int64_t startSector;
    } cases[] = {
        {L"\\\\.\\PROPERTIES: K:\\-1\\-1\\\\\\.\\K:", "Logical Drive K:", 0},
        {L"\\\\.\\PROPERTIES: M:\\-1\\-1\\\\\\.\\M:", "Logical Drive M:", 2048},  // partition 1 of the image drive
    };
    // Both letters are held to the same reference figures; only the title and the sectors that
    // depend on the volume's place on its drive differ.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        auto* page = OpenPage<CLogicalProp>(c.page);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->Title(), c.title);
        EXPECT_EQ(page->Facts().driveType, uint32_t(DRIVE_FIXED));
        EXPECT_EQ(page->PictureId(), kHardDiskPicture);
        const std::vector<std::string>& lines = page->Lines();
        ASSERT_EQ(lines.size(), 15u);
        for (const std::string& line : lines) std::printf("%s\n", line.c_str());  // the page's text, for the record
        // 16 << 20 is 16777216 bytes, which is 32768 sectors of 512 bytes.
        EXPECT_EQ(lines[0], Over("Drive lenght :                                ", 36, 16 << 20, " bytes"));
        EXPECT_EQ(lines[1], Over("Disk free space :                                ", 34,
                                 info.freeClusters * info.clusterSize, " bytes"));
        EXPECT_EQ(lines[2], "Hiden sectors :                    " + std::to_string(c.startSector));
        EXPECT_EQ(lines[4], "Partition type :                    " + std::string(PartitionPropertyLabel(0x07)));
        EXPECT_EQ(lines[5], Over("Start Sector :                                       ", 20, c.startSector));
        // The end is the start plus the full length, so it is one past the last sector: 32768 for
        // K and 2048 + 32768 = 34816 for M.
        EXPECT_EQ(lines[6], Over("End Sector :                                       ", 20, c.startSector + 32768));
        EXPECT_EQ(lines[7], "Sectors per cluster :            " + std::to_string(info.clusterSize / 512));
        EXPECT_EQ(lines[8], "Bytes per cluster :               " + std::to_string(info.clusterSize));
        EXPECT_EQ(lines[9], Over("MFT start cluster :                                      ", 34, info.mftLcn));
        EXPECT_EQ(lines[10], Over("MFT length :                                      ", 36, info.mftLength, " bytes"));
        EXPECT_EQ(lines[11], Over("MFT zone start cluster :                                      ", 30, info.zoneStart));
        EXPECT_EQ(lines[12], Over("MFT zone end cluster :                                     ", 30, info.zoneEnd));
        EXPECT_EQ(lines[13], Over("MFT mirror start cluster :                                      ", 31, info.mft2Lcn));
        EXPECT_EQ(lines[14], "Clusters per file record :      0");  // a 1 KiB record in 4 KiB clusters
    }
}

// Nine lines against the fifteen of an NTFS volume: those about the MFT and the file records are
// left out.
TEST_F(VolumePropsTest, AFat32VolumeImageShowsNoNtfsLines) {
    auto* page = OpenPage<CLogicalProp>(L"\\\\.\\PROPERTIES: J:\\-1\\-1\\\\\\.\\J:");
    ASSERT_NE(page, nullptr);
    const FatCounts counts = ReadFatCounts(32);
    ASSERT_EQ(page->Lines().size(), 9u);
    for (const std::string& line : page->Lines()) std::printf("%s\n", line.c_str());
    EXPECT_EQ(page->Lines()[4], "Partition type :                    " + std::string(PartitionPropertyLabel(0x0C)));
    // Widened before multiplying, so the free bytes below are worked out in 64 bits. The cluster
    // size comes from the page's facts, the cluster counts from the fixture.
    const int64_t cluster = int64_t(page->Facts().sectorsPerCluster) * 512;
    EXPECT_EQ(page->Lines()[1],
              Over("Disk free space :                                ", 34, (counts.total - counts.used) * cluster, " bytes"));
}

TEST_F(VolumePropsTest, FilesInsideTheVolumeShowTheirRunsAndGoThereSelectsOne) {
    // The file's real run as the fixture recorded it, used below for the list and for the
    // selection.
    const FixtureRun run = ReadRunsBinRun();
    ASSERT_GE(run.count, 1);
    auto* page = OpenPage<CFileProp>(L"\\\\.\\PROPERTIES:runs.bin\\0\\-1\\K:\\runs.bin");
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->Opened());
    EXPECT_TRUE(page->Ntfs());
    ASSERT_EQ(page->Lines().size(), 5u);
    for (const std::string& line : page->Lines()) std::printf("%s\n", line.c_str());
    EXPECT_EQ(page->Lines()[0], "File Name :              K:\\runs.bin");
    EXPECT_EQ(page->Lines()[4], "File Lenght :            20000 bytes");
    EXPECT_FALSE(page->Lines()[3].substr(23).empty());  // the last write time
    // The 20000 bytes take five 4096-byte clusters, and they are expected in one unbroken run.
    ASSERT_EQ(page->Runs().size(), 1u);
    EXPECT_EQ(page->Runs()[0].vcn, run.vcn);
    EXPECT_EQ(page->Runs()[0].lcn, run.lcn);
    EXPECT_EQ(page->Runs()[0].count, run.count);
    ASSERT_EQ(SendMessageW(page->RunList(), LVM_GETITEMCOUNT, 0, 0), 1);

    const size_t before = Doc().EntryCount();
    // Unlike the test with the made-up row, this marks the run that the page itself listed.
    SendMessageW(page->RunList(), LVM_SETSELECTIONMARK, 0, 0);
    page->GoThere();
    PumpMessages();
    ASSERT_EQ(Doc().EntryCount(), before + 1);
    EXPECT_EQ(Doc().GetEntryName(), L"DISK: K:");
    auto* editor = dynamic_cast<CEditorView*>(Frame().GetActiveView());
    ASSERT_NE(editor, nullptr);
    // An image volume must open here, so a missing hex window is a failure and not a reason to
    // stop early.
    ASSERT_NE(editor->hex(), nullptr);
    uint64_t size = 0;
    SendMessageW(editor->hex(), HXM_GETSIZE, 0, reinterpret_cast<LPARAM>(&size));
    EXPECT_EQ(size, 16u << 20);
    HexSelection selection{};
    SendMessageW(editor->hex(), HXM_GETSEL, 0, reinterpret_cast<LPARAM>(&selection));
    // Volume clusters are counted from the start of the image. A run at cluster 100 with 5
    // clusters would select bytes 409600 to 430079, as the selection's end is inclusive.
    EXPECT_EQ(selection.start, uint64_t(run.lcn) * 4096);
    EXPECT_EQ(selection.end, uint64_t(run.lcn + run.count) * 4096 - 1);

    auto* empty = OpenPage<CFileProp>(L"\\\\.\\PROPERTIES:empty.bin\\0\\-1\\K:\\empty.bin");
    ASSERT_NE(empty, nullptr);
    ASSERT_TRUE(empty->Opened());
    EXPECT_EQ(empty->Lines()[4], "File Lenght :            0 bytes");
    EXPECT_TRUE(empty->Runs().empty());

    std::vector<std::wstring> boxes;
    // The same check as for a missing file on disk, now for a path inside the volume image: one
    // message and a page that is not opened.
    SetMessageBoxHook([&](HWND, const std::wstring& text, const std::wstring&, UINT) {
        boxes.push_back(text);
        return IDOK;
    });
    auto* missing = OpenPage<CFileProp>(L"\\\\.\\PROPERTIES:missing.bin\\0\\-1\\K:\\missing.bin");
    SetMessageBoxHook(nullptr);
    ASSERT_NE(missing, nullptr);
    EXPECT_FALSE(missing->Opened());
    EXPECT_EQ(boxes.size(), 1u);
}

}  // namespace

