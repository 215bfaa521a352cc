// What the Customize Colors dialog offers: the named entries of the colour
// table, the click zones of its sample picture, the custom colours handed to
// the system colour dialog and its own defaults. Portable.
#pragma once

#include "colors.h"

#include <array>
#include <cstdint>

struct ColorChoice {
    const wchar_t* name;  // as the drop-down list shows it
    int tableIndex;
};

constexpr int kColorChoiceCount = 16;
// In list order; table entries 2 to 5 and 18 (the insert-mode caret) are not
// offered; the last two, changed and differing bytes' text, have no place in
// the picture.
extern const ColorChoice kColorChoices[kColorChoiceCount];

// A column of the sample picture in dialog client pixels (right and bottom
// exclusive) and the list positions a click on it picks.
struct SampleZone {
    int left, top, right, bottom;
    int foreground;  // picked by a click on the column's text
    int background;  // picked by a click less than kBackgroundBand pixels above the bottom
};
constexpr int kBackgroundBand = 50;
extern const std::array<SampleZone, 3> kSampleZones;  // left, middle, right column

// The list position a click at client pixel (x, y) picks, or -1 outside the zones.
int ColorChoiceAt(int x, int y);

// The system colour dialog always gets 16 custom colours: the table from
// `tableIndex` onward, then kCustomColorPadding (all padding for an index
// outside the table).
constexpr int kCustomColorCount = 16;
constexpr uint32_t kCustomColorPadding = 0xFFFFFF;
std::array<uint32_t, kCustomColorCount> CustomColorsFrom(const ColorTable& table, int tableIndex);

// The table "Use Defaults" sets: the control's own defaults. It differs from
// the start-up defaults in the active colours of the hex and character
// columns and in the insert-mode caret colour.
ColorTable UseDefaultsColorTable(const SystemColors& system);
