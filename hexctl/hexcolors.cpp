// The default colour table and the darkened and lightened shades.
#include "hexcolors.h"

namespace {

template <typename F>
uint32_t PerComponent(uint32_t color, F f) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const double c = double((color >> shift) & 0xFF);
        // The shift stops before bit 24, so the top byte of the result is zero. Darkening a
        // component of 215 gives 150.5, stored as 150; lightening it gives 247.
        out |= (uint32_t(f(c)) & 0xFF) << shift;
    }
    return out;
}

}  // namespace

uint32_t HexDarkenColor(uint32_t color) {
    return PerComponent(color, [](double c) { return c - c * 0.3; });
}

uint32_t HexLightenColor(uint32_t color) {
    return PerComponent(color, [](double c) { return (255 - c) * 0.8 + c; });
}

HexColors HexDefaultColors(const HexSystemColors& s) {
    // Both byte areas share this one shade, while the offset column takes the highlight
    // undarkened. The table is filled by position, so its order must not change.
    const uint32_t dark = HexDarkenColor(s.highlight);
    return {{
        0xF7F7F7, 0x64281E, s.highlight, s.highlightText, 0x6D6D6D, 0xFFFFFF,  // offset column
        s.window, s.windowText, dark, s.highlightText, 0xE6F7F7, 0x64281E,     // hex area
        s.window, s.windowText, dark, s.highlightText, 0xE6F7F7, 0x64281E,     // character area
        0x8C955A,                                                              // insert-mode caret
    }};
}
