// The Customize Colors dialog's entries, click zones, custom colours and defaults.
#include "colorchoice.h"

#include <cstddef>

// Maps between three numberings of the colours: positions in the drop-down list, pixels of the
// sample picture and indices into the colour table. A click gives a list position, and
// kColorChoices turns that into a table index, so reordering the list also means changing the
// positions in kSampleZones.
const ColorChoice kColorChoices[kColorChoiceCount] = {
    {L"Left Foregrawnd", 1},
    {L"Left Backgrawnd", 0},
    {L"Middle Foregrawnd", 7},
    {L"Middle Backgrawnd", 6},
    {L"Middle Selected Text", 9},
    {L"Middle Selection Backgrawnd", 8},
    {L"Middle Active Text", 11},
    {L"Middle Active Backgrawdn", 10},
    {L"Right Foregrawnd", 13},
    {L"Right Backgrawnd", 12},
    {L"Right Selected Text", 15},
    {L"Right Selection Backgrawnd", 14},
    {L"Right Active Text", 17},
    {L"Right Active Backgrawnd", 16},
    {L"Changed Bytes Text", kClrChangedText},
    {L"Differing Bytes Text", kClrDifferentText},
};

// The picture (res/draw_images.py, bitmap 188) draws its columns on exactly these rectangles.
const std::array<SampleZone, 3> kSampleZones = {{
    {12, 26, 27, 143, 0, 1},
    {30, 26, 155, 143, 2, 3},
    {159, 26, 202, 143, 8, 9},
}};

int ColorChoiceAt(int x, int y) {
    for (const SampleZone& z : kSampleZones) {
        if (x < z.left || x >= z.right || y < z.top || y >= z.bottom) continue;
        // With the bottom at 143, y = 94 is 49 pixels above it and picks the background, while y =
        // 93 is 50 above and picks the text.
        return z.bottom - y < kBackgroundBand ? z.background : z.foreground;
    }
    return -1;
}

std::array<uint32_t, kCustomColorCount> CustomColorsFrom(const ColorTable& table, int tableIndex) {
    std::array<uint32_t, kCustomColorCount> custom;
    custom.fill(kCustomColorPadding);
    if (tableIndex < 0) return custom;
    // Stops at whichever array ends first, so an index near the end of the table leaves padding in
    // the remaining places.
    for (size_t i = 0; i < custom.size() && size_t(tableIndex) + i < table.size(); ++i)
        custom[i] = table[size_t(tableIndex) + i];
    return custom;
}

ColorTable UseDefaultsColorTable(const SystemColors& s) {
    return ToColorTable(HexDefaultColors(s));
}
