// Colour defaults derived from the system colours: one formula and one table,
// shared by the control and the application.
#include "colors.h"
#include "hexcolors.h"

#include <gtest/gtest.h>

TEST(Colors, DerivedFromHighlight) {
    // Darkening keeps 70 % of each component, truncated: 106 gives 74 (0x4A), 36 gives 25 (0x19)
    // and 10 gives 7.
    EXPECT_EQ(HexDarkenColor(0x6A240A), 0x4A1907u);
    // Lightening moves each component 80 % of the way to 255: 106 + 149 * 0.8 = 225.2, which gives
    // 225 (0xE1).
    EXPECT_EQ(HexLightenColor(0x6A240A), 0xE1D3CEu);
    EXPECT_EQ(HexDarkenColor(0xFFFFFF), 0xB2B2B2u);  // 255 - 76.5 truncates to 178
    EXPECT_EQ(HexLightenColor(0x000000), 0xCCCCCCu);
    EXPECT_EQ(HexDarkenColor(0), 0u);
    EXPECT_EQ(HexLightenColor(0xFFFFFF), 0xFFFFFFu);
}

TEST(Colors, DarkeningTruncatesEachComponent) {
    // Components whose 30 % is not a whole number: truncation, never rounding up.
    struct Case {
        // 201 * 0.7 = 140.7 gives 140, the same as 200, and 254 gives 177 from 177.8. Rounding to
        // nearest would fail both.
        uint32_t component, darkened;
    } cases[] = {{1, 0}, {3, 2}, {10, 7}, {36, 25}, {106, 74}, {200, 140}, {201, 140}, {254, 177}};
    // The component is tried in each of the three positions with the others at 0, so a borrow or
    // carry into a neighbour would show.
    for (const Case& c : cases)
        for (int shift : {0, 8, 16})
            EXPECT_EQ(HexDarkenColor(c.component << shift), c.darkened << shift)
                << c.component << " at bit " << shift;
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
    // Entries 6 to 11 and 12 to 17 are two groups with the same six defaults, so a change to one
    // group needs the same change in the other.
    for (int base : {6, 12}) {
        EXPECT_EQ(t[base + 0], 0x112233u);
        EXPECT_EQ(t[base + 1], 0x445566u);
        EXPECT_EQ(t[base + 2], 0x4A1907u);
        EXPECT_EQ(t[base + 3], 0x00FFFFu);
        EXPECT_EQ(t[base + 4], 0xE1D3CEu);
        EXPECT_EQ(t[base + 5], 0x445566u);
    }
    EXPECT_EQ(t[kClrInsertCaret], 0x3A8276u);
    EXPECT_STREQ(kColorValueNames[0], L"clr_lbk");
    EXPECT_STREQ(kColorValueNames[17], L"clr_ratxt");
}

TEST(Colors, TheControlsDefaultsDifferFromTheApplicationsOnlyWhereDocumented) {
    // The last two highlights are extremes: 0x010101 darkens to 0, and white stays white when
    // lightened.
    for (uint32_t highlight : {0x6A240Au, 0xD77800u, 0x010101u, 0xFFFFFFu}) {
        const SystemColors system{highlight, 0x00FFFF, 0x112233, 0x445566};
        const HexColors control = HexDefaultColors(system);
        const ColorTable application = DefaultColorTable(system);
        for (int i = 0; i < kHexColorCount; ++i) {
            // These five entries are left out of the comparison because the two tables set them
            // separately. Any other entry that differs fails the test.
            const bool own = i == kClrActiveBk || i == kClrActiveText || i == kClrRightActiveBk ||
                             i == kClrRightActiveText || i == kClrInsertCaret;
            if (!own) {
                EXPECT_EQ(control.colors[i], application[size_t(i)]) << std::hex << highlight << " entry " << i;
            }
        }
        EXPECT_EQ(control.colors[kClrSelBk], HexDarkenColor(highlight));
        EXPECT_EQ(control.colors[kClrRightSelBk], HexDarkenColor(highlight));
        // The application's table has 0x3A8276 for this entry, so the two values must not be
        // merged.
        EXPECT_EQ(control.colors[kClrInsertCaret], 0x8C955Au);
        EXPECT_EQ(control.colors[kClrActiveBk], 0xE6F7F7u);
    }
}
