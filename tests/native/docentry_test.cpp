// The pseudo-path grammar, completion of path-less entries, equality and the
// choice of content view.
#include "docentry.h"

#include <gtest/gtest.h>

namespace {

// One text and the four fields it must parse to. EntryPseudoPath's test walks the same table, so a
// row added here is also checked for being written out and read back.
struct ParseCase {
    const wchar_t* text;
    const wchar_t* name;
    // -1 means that no number was given, while 0 is a real value: the entry named HDD: 1 has
    // number 0 and path \\.\PhysicalDrive0.
    int number;
    int part;
    // Whatever follows the third separator, with its own backslashes kept. In \\.\HDD:
    // 1\0\-1\\\.\PhysicalDrive0 the first backslash after -1 is the separator and the remaining
    // text, \\.\PhysicalDrive0, is the path.
    const wchar_t* path;
};

// Every form the program builds, and the grammar's edge cases.
const ParseCase kParseCases[] = {
    {L"C:\\data\\a.bin", L"FILE: a.bin", -1, -1, L"C:\\data\\a.bin"},
    {L"a.bin", L"FILE: a.bin", -1, -1, L"a.bin"},
    {L"C:\\data\\", L"FILE: ", -1, -1, L"C:\\data\\"},
    {L"\\\\server\\share\\b.bin", L"FILE: b.bin", -1, -1, L"\\\\server\\share\\b.bin"},
    {L"\\\\.\\MRU: a.bin\\3\\-1\\C:\\data\\a.bin", L"MRU: a.bin", 3, -1, L"C:\\data\\a.bin"},
    {L"\\\\.\\DISK: C:\\-1\\-1\\\\\\.\\C:", L"DISK: C:", -1, -1, L"\\\\.\\C:"},
    {L"\\\\.\\HDD: 1\\0\\-1\\\\\\.\\PhysicalDrive0", L"HDD: 1", 0, -1, L"\\\\.\\PhysicalDrive0"},
    {L"\\\\.\\HDD: 2 PART: 3\\1\\3\\\\\\.\\PhysicalDrive1", L"HDD: 2 PART: 3", 1, 3, L"\\\\.\\PhysicalDrive1"},
    {L"\\\\.\\PID: 1234/app.exe\\1234\\-1\\app.exe", L"PID: 1234/app.exe", 1234, -1, L"app.exe"},
    {L"\\\\.\\PROPERTIES: HDD:1 PART:2\\0\\2\\\\\\.\\PhysicalDrive0", L"PROPERTIES: HDD:1 PART:2", 0, 2,
     L"\\\\.\\PhysicalDrive0"},
    {L"\\\\.\\PROPERTIES: HDD: 1\\0\\-1\\\\\\.\\PhysicalDrive0", L"PROPERTIES: HDD: 1", 0, -1,
     L"\\\\.\\PhysicalDrive0"},
    {L"\\\\.\\PROPERTIES: DISK: C:\\-1\\-1\\\\\\.\\C:", L"PROPERTIES: DISK: C:", -1, -1, L"\\\\.\\C:"},
    {L"\\\\.\\PROPERTIES: a.bin\\2\\-1\\C:\\a.bin", L"PROPERTIES: a.bin", 2, -1, L"C:\\a.bin"},
    {L"\\\\.\\ANALYSIS: HDD:1 PART:2\\0\\2\\\\\\.\\PhysicalDrive0", L"ANALYSIS: HDD:1 PART:2", 0, 2,
     L"\\\\.\\PhysicalDrive0"},
    {L"\\\\.\\ANALYSIS: DISK: D:\\-1\\-1\\\\\\.\\D:", L"ANALYSIS: DISK: D:", -1, -1, L"\\\\.\\D:"},
    {L"\\\\.\\PROPERTIES:", L"PROPERTIES:", -1, -1, L""},
    {L"\\\\.\\ANALYSIS:", L"ANALYSIS:", -1, -1, L""},
    {L"\\\\.\\SPLITTER:", L"SPLITTER:", -1, -1, L""},
    {L"\\\\.\\UNIFY:", L"UNIFY:", -1, -1, L""},
    {L"\\\\.\\PELK:", L"PELK:", -1, -1, L""},
    // The prefix is recognised in any case.
    {L"\\\\.\\disk: c:\\-1\\-1\\\\\\.\\c:", L"disk: c:", -1, -1, L"\\\\.\\c:"},
    // Blanks after a separator are skipped; a field with no digits is 0.
    {L"\\\\.\\X\\ 7", L"X", 7, -1, L""},
    {L"\\\\.\\X\\\\5", L"X", 0, 5, L""},
    {L"\\\\.\\X\\", L"X", -1, -1, L""},
    {L"\\\\.\\X\\  ", L"X", -1, -1, L""},
    {L"\\\\.\\X\\1\\2\\   C:\\a", L"X", 1, 2, L"C:\\a"},
    {L"\\\\.\\X\\+12abc\\-3", L"X", 12, -3, L""},
    {L"\\\\.\\X\\99999999999\\-99999999999", L"X", 2147483647, -2147483647 - 1, L""},
    {L"\\\\.\\", L"", -1, -1, L""},
};

}  // namespace

// Number fields are read leniently: +12abc gives 12, and 99999999999 is held at 2147483647, the
// largest int. An empty field gives 0 when another separator follows it, as in \\.\X\\5, but the
// number stays -1 when the text ends there or holds only blanks.
TEST(ParseEntry, EveryForm) {
    for (const ParseCase& c : kParseCases) {
        // All rows share the expectations below, so the trace is what tells which text failed.
        SCOPED_TRACE(testing::Message() << "text: " << testing::PrintToString(std::wstring(c.text)));
        CDocEntry e = ParseEntry(c.text);
        EXPECT_EQ(e.name, c.name);
        EXPECT_EQ(e.number, c.number);
        EXPECT_EQ(e.part, c.part);
        EXPECT_EQ(e.path, c.path);
    }
}

// The new name depends on the current path. If that starts with \\.\Physical, the current name is
// added after a blank, giving PROPERTIES: HDD: 1 PART: 2. Otherwise the part of the path after its
// last backslash is added without a blank, giving PROPERTIES:a.bin; a path with no backslash, such
// as b, is added whole.
TEST(CompleteEntry, TakesPathAndNamesAfterCurrent) {
    struct Case {
        const wchar_t* bare;
        CDocEntry current;
        const wchar_t* name;
    };
    const Case cases[] = {
        {L"\\\\.\\PROPERTIES:", {L"HDD: 1 PART: 2", L"\\\\.\\PhysicalDrive0", 0, 2}, L"PROPERTIES: HDD: 1 PART: 2"},
        {L"\\\\.\\ANALYSIS:", {L"HDD: 2", L"\\\\.\\PhysicalDrive1", 1, -1}, L"ANALYSIS: HDD: 2"},
        {L"\\\\.\\PROPERTIES:", {L"FILE: a.bin", L"C:\\data\\a.bin", -1, -1}, L"PROPERTIES:a.bin"},
        {L"\\\\.\\SPLITTER:", {L"DISK: C:", L"\\\\.\\C:", -1, -1}, L"SPLITTER:C:"},
        {L"\\\\.\\UNIFY:", {L"MRU: b", L"b", 4, -1}, L"UNIFY:b"},
        // "\\.\Physical" is compared case-sensitively.
        {L"\\\\.\\PELK:", {L"HDD: 1", L"\\\\.\\physicaldrive0", 0, -1}, L"PELK:physicaldrive0"},
    };
    for (const Case& c : cases) {
        CDocEntry e = ParseEntry(c.bare);
        // CompleteEntry changes the entry in place, so the checks below mean something only after
        // it has succeeded.
        ASSERT_TRUE(CompleteEntry(e, &c.current));
        EXPECT_EQ(e.name, c.name);
        EXPECT_EQ(e.path, c.current.path);
        EXPECT_EQ(e.number, c.current.number);
        EXPECT_EQ(e.part, c.current.part);
    }
}

// The same entry goes through both failing calls, and the last two checks show that neither left a
// partly completed name or path behind.
TEST(CompleteEntry, FailsWithoutCurrentOrOnProcessMemory) {
    CDocEntry e = ParseEntry(L"\\\\.\\PROPERTIES:");
    EXPECT_FALSE(CompleteEntry(e, nullptr));
    CDocEntry process{L"PID: 12/app.exe", L"app.exe", 12, -1};
    EXPECT_FALSE(CompleteEntry(e, &process));
    EXPECT_EQ(e.name, L"PROPERTIES:");
    EXPECT_TRUE(e.path.empty());
}

// The relation is symmetric but not transitive: the plain file equals the recent entries numbered
// 3 and 5, yet those two differ from each other. Code that looks up an entry in a list can
// therefore get a different match depending on the order of the list.
TEST(SameEntry, Rules) {
    CDocEntry file = ParseEntry(L"C:\\data\\a.bin");
    CDocEntry recent = ParseEntry(L"\\\\.\\MRU: a.bin\\3\\-1\\C:\\data\\a.bin");
    CDocEntry recentOther = ParseEntry(L"\\\\.\\MRU: a.bin\\5\\-1\\C:\\data\\a.bin");
    CDocEntry props = ParseEntry(L"\\\\.\\PROPERTIES: a.bin\\3\\-1\\C:\\data\\a.bin");
    CDocEntry upper = ParseEntry(L"C:\\DATA\\A.BIN");
    CDocEntry hdd = ParseEntry(L"\\\\.\\HDD: 1\\0\\-1\\\\\\.\\PhysicalDrive0");
    CDocEntry part1 = ParseEntry(L"\\\\.\\HDD: 1 PART: 1\\0\\1\\\\\\.\\PhysicalDrive0");
    CDocEntry part2 = ParseEntry(L"\\\\.\\HDD: 1 PART: 2\\0\\2\\\\\\.\\PhysicalDrive0");

    EXPECT_TRUE(SameEntry(file, ParseEntry(L"C:\\data\\a.bin")));
    EXPECT_TRUE(SameEntry(file, recent));         // opened both ways: one entry
    EXPECT_TRUE(SameEntry(recent, file));
    EXPECT_TRUE(SameEntry(file, recentOther));    // whatever the list position
    EXPECT_FALSE(SameEntry(recent, recentOther)); // two MRU names differ by number
    // Path and file are the same here, but a properties view must not be taken for the editor of
    // that file.
    EXPECT_FALSE(SameEntry(file, props));
    EXPECT_FALSE(SameEntry(file, upper));         // paths compare case-sensitively
    // The whole drive and its partitions share the path and number 0, so only the name and the
    // part keep them apart.
    EXPECT_FALSE(SameEntry(hdd, part1));
    EXPECT_FALSE(SameEntry(part1, part2));
    EXPECT_TRUE(SameEntry(part2, ParseEntry(L"\\\\.\\HDD: 1 PART: 2\\0\\2\\\\\\.\\PhysicalDrive0")));
}

// The start of the name picks the view. PROPERTIES is then divided by source into drive,
// partition, logical drive and file, while a name that matches no known form gives None, even with
// a usable path.
TEST(ChooseContentKind, ByNameAndPath) {
    struct Case {
        CDocEntry entry;
        ContentKind kind;
    };
    // Part 0 still counts as a partition, since only -1 means none, and the row that shows it also
    // has its drive path in lower case.
    const Case cases[] = {
        {{L"FILE: a.bin", L"C:\\a.bin", -1, -1}, ContentKind::FileEditor},
        {{L"MRU: a.bin", L"C:\\a.bin", 2, -1}, ContentKind::FileEditor},
        {{L"HDD: 1", L"\\\\.\\PhysicalDrive0", 0, -1}, ContentKind::DriveEditor},
        {{L"DISK: C:", L"\\\\.\\C:", -1, -1}, ContentKind::DriveEditor},
        {{L"PID: 4/a.exe", L"a.exe", 4, -1}, ContentKind::RamEditor},
        {{L"PROPERTIES: HDD: 1", L"\\\\.\\PhysicalDrive0", 0, -1}, ContentKind::DriveProp},
        {{L"PROPERTIES: HDD:1 PART:2", L"\\\\.\\PhysicalDrive0", 0, 2}, ContentKind::PartitionProp},
        {{L"PROPERTIES: HDD:1 PART:0", L"\\\\.\\physicaldrive0", 0, 0}, ContentKind::PartitionProp},
        {{L"PROPERTIES: DISK: C:", L"\\\\.\\C:", -1, -1}, ContentKind::LogicalProp},
        {{L"PROPERTIES:a.bin", L"C:\\a.bin", -1, -1}, ContentKind::FileProp},
        {{L"ANALYSIS:a.bin", L"C:\\a.bin", -1, -1}, ContentKind::Analysis},
        {{L"PELK:a.bin", L"C:\\a.bin", -1, -1}, ContentKind::BugReport},
        {{L"SPLITTER:a.bin", L"C:\\a.bin", -1, -1}, ContentKind::SplitFile},
        {{L"UNIFY:a.bin", L"C:\\a.bin", -1, -1}, ContentKind::UnifyFile},
        {{L"file: a.bin", L"C:\\a.bin", -1, -1}, ContentKind::None},  // names compare case-sensitively
        {{L"X", L"", 7, -1}, ContentKind::None},
    };
    for (const Case& c : cases) EXPECT_EQ(ChooseContentKind(c.entry), c.kind) << testing::PrintToString(c.entry.name);
}

// Analysis has a single content kind for every source, so this value is what tells the sources
// apart. The first two entries have the same path and number; the partition in the name and part
// turns 8 into 296.
TEST(AnalysisSourceKind, BySource) {
    EXPECT_EQ(AnalysisSourceKind({L"ANALYSIS: HDD:1 PART:2", L"\\\\.\\PhysicalDrive0", 0, 2}), 296);
    EXPECT_EQ(AnalysisSourceKind({L"ANALYSIS: HDD: 1", L"\\\\.\\PhysicalDrive0", 0, -1}), 8);
    EXPECT_EQ(AnalysisSourceKind({L"ANALYSIS: DISK: C:", L"\\\\.\\C:", -1, -1}), 2);
    EXPECT_EQ(AnalysisSourceKind({L"ANALYSIS:a.bin", L"C:\\a.bin", -1, -1}), 4);
}

TEST(EntryPseudoPath, ReadsBackAsTheSameEntry) {
    for (const ParseCase& c : kParseCases) {
        SCOPED_TRACE(testing::Message() << "text: " << testing::PrintToString(std::wstring(c.text)));
        const CDocEntry entry = ParseEntry(c.text);
        EXPECT_TRUE(SameEntry(ParseEntry(EntryPseudoPath(entry)), entry));
    }
}
