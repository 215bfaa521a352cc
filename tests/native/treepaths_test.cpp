// The device tree's pseudo-paths and the recent-files list.
#include "docentry.h"
#include "treepaths.h"

#include <gtest/gtest.h>

namespace {

// A pseudo-path joins a display name, a number, a part and the real path with backslashes. Drive
// names count from 1 but devices from 0, so "Hard Drive 3" gives number 2 and PhysicalDrive2. A
// part of -1 means no partition.
TEST(TreePaths, EveryItemAndAction) {
    TreeItem partition{L"Partition 2 NTFS", L"Hard Drive 1"};
    TreeItem drive{L"Hard Drive 3", L"Physical Devices"};
    TreeItem letter{L"C:  Hard Drive", L"Logical Drives"};
    TreeItem recent{L"a.bin", L"Recent Files", true, 2, L"C:\\data\\a.bin"};
    // The flag marks a module, and the process id behind it becomes the path's number.
    TreeItem module{L"kernel32.dll", L"app.exe", false, 0, L"", true, 1234};
    TreeItem process{L"app.exe", L"Availible Processes"};
    struct Case {
        // A reference, so the items must outlive the table. The temporary in the last row does,
        // because brace initialization extends its life to that of the array.
        const TreeItem& item;
        TreeAction action;
        const wchar_t* path;
    };
    // Three backslashes in a row are one separator and the two that begin the device path. An
    // empty result means that the item has nothing to offer for the action.
    const Case cases[] = {
        {partition, TreeAction::Open, L"\\\\.\\HDD: 1 PART: 2\\0\\2\\\\\\.\\PhysicalDrive0"},
        {partition, TreeAction::Properties, L"\\\\.\\PROPERTIES: HDD:1 PART:2\\0\\2\\\\\\.\\PhysicalDrive0"},
        {partition, TreeAction::Analysis, L"\\\\.\\ANALYSIS: HDD:1 PART:2\\0\\2\\\\\\.\\PhysicalDrive0"},
        {drive, TreeAction::Open, L"\\\\.\\HDD: 3\\2\\-1\\\\\\.\\PhysicalDrive2"},
        {drive, TreeAction::Properties, L"\\\\.\\PROPERTIES: HDD: 3\\2\\-1\\\\\\.\\PhysicalDrive2"},
        {letter, TreeAction::Open, L"\\\\.\\DISK: C:\\-1\\-1\\\\\\.\\C:"},
        {letter, TreeAction::Analysis, L"\\\\.\\ANALYSIS: DISK: C:\\-1\\-1\\\\\\.\\C:"},
        {recent, TreeAction::Open, L"\\\\.\\MRU: a.bin\\2\\-1\\C:\\data\\a.bin"},
        {recent, TreeAction::Properties, L"\\\\.\\PROPERTIES: a.bin\\2\\-1\\C:\\data\\a.bin"},
        {module, TreeAction::Open, L"\\\\.\\PID: 1234/kernel32.dll\\1234\\-1\\kernel32.dll"},
        {module, TreeAction::Properties, L""},
        {process, TreeAction::Open, L""},
        {TreeItem{L"Recent Files", L"KIV Computer"}, TreeAction::Open, L""},
    };
    for (const Case& c : cases) EXPECT_EQ(TreePseudoPath(c.item, c.action), c.path) << testing::PrintToString(c.item.text);

    // What the tree builds, the document parses back into the same fields.
    CDocEntry e = ParseEntry(TreePseudoPath(partition, TreeAction::Open));
    EXPECT_EQ(e.name, L"HDD: 1 PART: 2");
    EXPECT_EQ(e.number, 0);
    EXPECT_EQ(e.part, 2);
    // The device path contains the separator itself, yet must come back whole, with its leading
    // backslashes.
    EXPECT_EQ(e.path, L"\\\\.\\PhysicalDrive0");
}

TEST(RecentList, TakesOnlyAbsoluteFilePathsOnce) {
    CRecentList list;
    EXPECT_TRUE(list.Add(L"C:\\Data\\a.bin"));
    // Paths are compared without regard to case, so this is a duplicate.
    EXPECT_FALSE(list.Add(L"c:\\data\\A.BIN"));
    EXPECT_FALSE(list.Add(L"\\\\.\\PhysicalDrive0"));
    EXPECT_FALSE(list.Add(L""));
    // These are a bare name, a relative path, a path relative to a drive's current directory, one
    // without a drive, and one with a device-style prefix.
    for (const wchar_t* notAFilePath : {L"kernel32.dll", L"dir\\a.bin", L"C:a.bin", L"\\a.bin", L"\\\\?\\C:\\a.bin"})
        EXPECT_FALSE(list.Add(notAFilePath)) << notAFilePath;
    EXPECT_TRUE(list.Add(L"\\\\server\\share\\c.bin"));
    // New paths go to the end, so index 1 is the server path. Then b.bin follows a.bin, and
    // removing index 0 leaves b.bin.
    list.Remove(1);
    EXPECT_TRUE(list.Add(L"D:\\b.bin"));
    list.Remove(0);
    ASSERT_EQ(list.Paths().size(), 1u);
    EXPECT_EQ(list.Paths()[0], L"D:\\b.bin");
}

}  // namespace

// The minimum is applied first and the third of the window last, so the third wins: names of 50 in
// a window of 300 rise to 120, then drop to 100. A window of width 0 gives 0.
TEST(FirstTreeWidth, TheNamesWidthBetweenTheMinimumAndAThirdOfTheWindow) {
    const struct {
        int names, window, width;
    } cases[] = {
        {200, 1200, 200},  // the names fit
        {500, 1200, 400},  // a third at most
        {50, 1200, 120},   // never below the minimum
        {50, 300, 100},    // unless a third is less
        {200, 0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(FirstTreeWidth(c.names, c.window, 120), c.width) << c.names << " " << c.window;
}
