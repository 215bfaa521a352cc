// The editor views' panel numbers, position keys and change prompts.
#include "editortext.h"

#include <gtest/gtest.h>

// Pins the exact wording and keys the editor views rely on: numbers in four radixes, selection
// lengths, section and value names for stored positions, and save prompts. Each test passes
// literals to free functions and compares whole results. The tests share no state and can run in
// any order.
TEST(PanelNumbers, FourRadixesUpperCase) {
    struct Case {
        int64_t value;
        PanelRadix radix;
        const wchar_t* text;
    } cases[] = {
        {0, PanelRadix::Binary, L"0"},          {5, PanelRadix::Binary, L"101"},
        {64, PanelRadix::Octal, L"100"},        {1234, PanelRadix::Decimal, L"1234"},
        {0xABCDEF, PanelRadix::Hex, L"ABCDEF"}, {-1, PanelRadix::Decimal, L"-1"},
        {-1, PanelRadix::Hex, L"FFFFFFFFFFFFFFFF"},
        {INT64_MIN, PanelRadix::Decimal, L"-9223372036854775808"},
    };
    for (const Case& c : cases) EXPECT_EQ(PanelSigned(c.value, c.radix), c.text) << c.value;
    EXPECT_EQ(PanelUnsigned(0xFFFFFFFFu, PanelRadix::Decimal), L"4294967295");
    // 64 bits take 22 octal digits: one leftover top bit gives the 1, and 21 groups of three give
    // the 7s.
    EXPECT_EQ(PanelUnsigned(UINT64_MAX, PanelRadix::Octal), L"1777777777777777777777");
}

TEST(PanelNumbers, BackwardSelectionHasPositiveLength) {
    // Both ends are included, so 0x10 and 0x4 give 12 + 1 = 13 in either order.
    EXPECT_EQ(SelectionLength({3, 0, 0x10, 0x4}), 13);
    EXPECT_EQ(SelectionLength({3, 0, 0x4, 0x10}), 13);
    EXPECT_EQ(SelectionLength({1, 0, 7, 7}), 1);
}

TEST(PositionKeys, BySourceKind) {
    EXPECT_EQ(FileSourceKey(3).section, L"file list");
    EXPECT_EQ(FileSourceKey(3).index, 3);
    // The partition number does not enter the key: the index is still the 0 of PhysicalDrive0.
    const SourceKey partition = DriveSourceKey(L"\\\\.\\PhysicalDrive0", 2);
    EXPECT_EQ(partition.section, L"phdrive list");
    EXPECT_EQ(partition.index, 0);
    const SourceKey drive = DriveSourceKey(L"\\\\.\\physicaldrive12", -1);
    EXPECT_EQ(drive.section, L"phdrive list");
    EXPECT_EQ(drive.index, 12);
    // A drive letter becomes a zero-based index whatever its case, so d gives 3.
    const SourceKey logical = DriveSourceKey(L"\\\\.\\d:", -1);
    EXPECT_EQ(logical.section, L"lgdrive list");
    EXPECT_EQ(logical.index, 3);
    EXPECT_EQ(PositionValueName(0, L"fvo"), L"sr0.fvo");
    EXPECT_EQ(PositionValueName(-1, L"bs"), L"sr-1.bs");
}

TEST(ChangePrompts, FourWordings) {
    EXPECT_EQ(FileChangePrompt(L"C:\\a.bin"), L"The file C:\\a.bin was changed. Would you like to save it?");
    // The prompt counts drives from one, so PhysicalDrive0 reads as Drive 1, while the partition
    // number is printed as passed.
    EXPECT_EQ(DriveChangePrompt(L"\\\\.\\PhysicalDrive0", 2),
              L"The Partition 2 in Drive 1 was changed. Would you like to save it?");
    EXPECT_EQ(DriveChangePrompt(L"\\\\.\\PhysicalDrive1", -1),
              L"The Drive 2 was changed. Would you like to save it?");
    EXPECT_EQ(DriveChangePrompt(L"\\\\.\\C:", -1), L"The Drive C: was changed. Would you like to save it?");
    EXPECT_EQ(MemoryChangePrompt(1234),
              L"The memory of process ID 1234 was changed. Would you like to save the changes?");
}
