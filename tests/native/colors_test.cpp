// Colour defaults derived from the system colours.
#include "colors.h"

#include <gtest/gtest.h>

TEST(Colors, DerivedFromHighlight) {
    EXPECT_EQ(DarkenColor(0x6A240A), 0x4A1907u);
    EXPECT_EQ(LightenColor(0x6A240A), 0xE1D3CEu);
    EXPECT_EQ(DarkenColor(0xFFFFFF), 0xB2B2B2u);  // 255 - 76.5 truncates to 178
    EXPECT_EQ(LightenColor(0x000000), 0xCCCCCCu);
    EXPECT_EQ(DarkenColor(0), 0u);
    EXPECT_EQ(LightenColor(0xFFFFFF), 0xFFFFFFu);
}

TEST(Colors, DefaultTableFollowsSystemColours) {
    SystemColors system{0x6A240A, 0x00FFFF, 0x112233, 0x445566};
    ColorTable t = DefaultColorTable(system);
    EXPECT_EQ(t[0], 0xF7F7F7u);
    EXPECT_EQ(t[1], 0x64281Eu);
    EXPECT_EQ(t[2], 0x6A240Au);  // left selection: the highlight itself
    EXPECT_EQ(t[3], 0x00FFFFu);
    EXPECT_EQ(t[4], 0x6D6D6Du);
    EXPECT_EQ(t[5], 0xFFFFFFu);
    for (int base : {6, 12}) {
        EXPECT_EQ(t[base + 0], 0x112233u);
        EXPECT_EQ(t[base + 1], 0x445566u);
        EXPECT_EQ(t[base + 2], 0x4A1907u);
        EXPECT_EQ(t[base + 3], 0x00FFFFu);
        EXPECT_EQ(t[base + 4], 0xE1D3CEu);
        EXPECT_EQ(t[base + 5], 0x445566u);
    }
    EXPECT_EQ(t[18], 0x3A8276u);
    EXPECT_STREQ(kColorValueNames[0], L"clr_lbk");
    EXPECT_STREQ(kColorValueNames[17], L"clr_ratxt");
}
