// The compare view's pseudo-path: what the set-up writes, the view reads
// back; what it did not write is refused.
#include "compareitem.h"
#include "docentry.h"

#include <gtest/gtest.h>

TEST(CompareItem, ThePseudoPathNamesTheTabAndGivesTheItemBack) {
    CompareItem item;
    item.item[0] = L"C:\\data\\a.bin";
    // The second item is itself a pseudo-path with a drive number, a part and backslashes of its
    // own, so it shows that an item's inner separators survive being nested in the compare path.
    // The tab shows only what follows its last backslash, PhysicalDrive0.
    item.item[1] = L"\\\\.\\HDD: 1 PART: 2\\0\\2\\\\\\.\\PhysicalDrive0";
    item.resync = true;
    item.start[0] = 512;
    // This is UINT64_MAX - 1, which neither a signed 64-bit number nor a double could carry back
    // exactly.
    item.start[1] = 18446744073709551614ull;
    item.length = 4096;
    const CDocEntry entry = ParseEntry(ComparePseudoPath(item));
    EXPECT_EQ(entry.name, L"COMPARE: a.bin | PhysicalDrive0");
    EXPECT_EQ(ChooseContentKind(entry), ContentKind::Compare);
    const auto back = ParseCompareItem(entry.path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->item[0], item.item[0]);
    EXPECT_EQ(back->item[1], item.item[1]);
    EXPECT_TRUE(back->resync);
    EXPECT_EQ(back->start[0], 512u);
    EXPECT_EQ(back->start[1], item.start[1]);
    EXPECT_EQ(back->length, 4096u);

    item.resync = false;
    item.length = UINT64_MAX;
    const auto whole = ParseCompareItem(ParseEntry(ComparePseudoPath(item)).path);
    ASSERT_TRUE(whole);
    EXPECT_FALSE(whole->resync);
    EXPECT_EQ(whole->length, UINT64_MAX);
}

TEST(CompareItem, PathsItDidNotMakeAreRefused) {
    // In order: empty text, no fields, a missing second item, an unknown first letter, an empty
    // second item, a letter after digits, a negative length, a start beyond 64 bits and one field
    // too many.
    for (const wchar_t* path : {L"", L"?", L"S|0|0||a", L"X|0|0||a|b", L"S|0|0||a|", L"S|1x|0||a|b",
                                L"S|0|0|-1|a|b", L"S|99999999999999999999|0||a|b", L"S|0|0||a|b|c"})
        EXPECT_FALSE(ParseCompareItem(path)) << testing::PrintToString(std::wstring(path));
}

TEST(CompareItem, LinesGiveHexOffsetsTheLengthOfTheSideThatHasBytesAndTheKind) {
    EXPECT_EQ(CompareLine({0x1F, 3, 0x20, 3, CompareKind::Changed}), L"1F 20 3 changed");
    // The second side has length 0, so the 10 in the text is the first side's 0x10, in hex like
    // the offsets.
    EXPECT_EQ(CompareLine({0x100, 0x10, 0x80, 0, CompareKind::OnlyInFirst}), L"100 80 10 only in the first");
    EXPECT_EQ(CompareLine({0x100, 0, 0x80, 0x22, CompareKind::OnlyInSecond}), L"100 80 22 only in the second");
}

TEST(CompareItem, TheSetUpEntryCarriesTheFirstItemChosen) {
    // The empty string stands for a set-up opened with no item chosen, which has to read back as
    // empty.
    for (const std::wstring first : {std::wstring(L"C:\\data\\a.bin"), std::wstring(L"\\\\.\\HDD: 1 PART: 2\\0\\2\\\\\\.\\PhysicalDrive0"),
                                     std::wstring()}) {
        const CDocEntry entry = ParseEntry(CompareSetupPath(first));
        EXPECT_EQ(entry.name, kCompareName);
        EXPECT_EQ(CompareSetupFirstItem(entry.path), first);
    }
}
