// The Customize Colors dialog's entries, click zones, custom colours and defaults.
#include "colorchoice.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(ColorChoice, NamesAndTableIndices) {
    EXPECT_STREQ(kColorChoices[0].name, L"Left Foregrawnd");
    EXPECT_EQ(kColorChoices[0].tableIndex, 1);
    EXPECT_STREQ(kColorChoices[7].name, L"Middle Active Backgrawdn");
    EXPECT_EQ(kColorChoices[7].tableIndex, 10);
    EXPECT_STREQ(kColorChoices[13].name, L"Right Active Backgrawnd");
    EXPECT_EQ(kColorChoices[13].tableIndex, 16);
    EXPECT_STREQ(kColorChoices[14].name, L"Changed Bytes Text");
    EXPECT_EQ(kColorChoices[14].tableIndex, kClrChangedText);
    std::set<int> offered;
    for (const ColorChoice& c : kColorChoices) offered.insert(c.tableIndex);
    EXPECT_STREQ(kColorChoices[15].name, L"Differing Bytes Text");
    EXPECT_EQ(kColorChoices[15].tableIndex, kClrDifferentText);
    EXPECT_EQ(offered,
              (std::set<int>{0, 1, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, kClrChangedText, kClrDifferentText}));
}

TEST(ColorChoice, ClicksOnTheSamplePickNames) {
    struct Click {
        int x, y, position;
    };
    const Click clicks[] = {
        {12, 26, 0},    // left column, top-left corner: its text
        {26, 93, 0},    // exactly 50 above the bottom: still text
        {26, 94, 1},    // 49 above: background
        {12, 142, 1},   // the last row of the zone
        {30, 26, 2},    {154, 93, 2}, {100, 120, 3},  // middle column
        {159, 50, 8},   {201, 142, 9},                // right column
        {11, 50, -1},   {27, 50, -1}, {28, 50, -1},   // beside the left column, between columns
        {155, 50, -1},  {202, 50, -1},                // right edges are outside
        {100, 25, -1},  {100, 143, -1},               // above and below
    };
    for (const Click& c : clicks)
        EXPECT_EQ(ColorChoiceAt(c.x, c.y), c.position) << c.x << "," << c.y;
}

TEST(ColorChoice, CustomColoursAreSixteenPaddedEntries) {
    ColorTable table{};
    for (size_t i = 0; i < table.size(); ++i) table[i] = uint32_t(0x100 + i);
    struct Case {
        int index;
        int fromTable;
    };
    // Up to sixteen entries from the index, as many as the table still has.
    constexpr int n = kColorTableSize;
    for (Case c : {Case{0, 16}, Case{1, 16}, Case{3, 16}, Case{n - 16, 16}, Case{n - 10, 10}, Case{n - 2, 2},
                   Case{n - 1, 1}, Case{n, 0}, Case{-1, 0}}) {
        auto custom = CustomColorsFrom(table, c.index);
        for (int i = 0; i < kCustomColorCount; ++i) {
            const uint32_t expected = i < c.fromTable ? table[size_t(c.index + i)] : kCustomColorPadding;
            EXPECT_EQ(custom[size_t(i)], expected) << "from " << c.index << ", entry " << i;
        }
    }
}

TEST(ColorChoice, UseDefaultsDifferFromStartUpDefaults) {
    const SystemColors system{0x6A240A, 0x00FFFF, 0x112233, 0x445566};
    const ColorTable start = DefaultColorTable(system), use = UseDefaultsColorTable(system);
    std::set<size_t> differ;
    for (size_t i = 0; i < start.size(); ++i)
        if (start[i] != use[i]) differ.insert(i);
    EXPECT_EQ(differ, (std::set<size_t>{10, 11, 16, 17, 18}));
    EXPECT_EQ(use[10], 0xE6F7F7u);
    EXPECT_EQ(use[11], 0x64281Eu);
    EXPECT_EQ(use[16], 0xE6F7F7u);
    EXPECT_EQ(use[17], 0x64281Eu);
    EXPECT_EQ(use[18], 0x8C955Au);
    EXPECT_EQ(use[8], 0x4A1907u);  // the darkened highlight
    EXPECT_EQ(use[kClrChangedText], 0x0000FFu);  // red in both
    EXPECT_EQ(start[kClrChangedText], 0x0000FFu);
    EXPECT_EQ(use[kClrDifferentText], 0xC000C0u);  // purple in both
    EXPECT_EQ(start[kClrDifferentText], 0xC000C0u);
}
