// The editor's colour table: 19 COLORREF values (0x00BBGGRR) in the order the
// hex control expects, their registry names and their start-up defaults.
#pragma once

#include <array>
#include <cstdint>

using ColorTable = std::array<uint32_t, 19>;

constexpr int kStoredColors = 18;           // the last entry, the mark colour, is fixed
constexpr uint32_t kMarkColor = 0x3A8276;

// Registry value names (section "settings") of entries 0..17.
extern const wchar_t* const kColorValueNames[kStoredColors];

struct SystemColors {
    uint32_t highlight;
    uint32_t highlightText;
    uint32_t window;
    uint32_t windowText;
};

uint32_t DarkenColor(uint32_t color);   // each component c - c * 0.3
uint32_t LightenColor(uint32_t color);  // each component (255 - c) * 0.8 + c

// The defaults used when a value is not stored, derived from the system colours.
ColorTable DefaultColorTable(const SystemColors& system);
