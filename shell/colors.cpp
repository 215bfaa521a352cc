// Colour defaults derived from the system colours.
#include "colors.h"

const wchar_t* const kColorValueNames[kStoredColors] = {
    L"clr_lbk", L"clr_ltxt", L"clr_lsbk", L"clr_lstxt", L"clr_labk", L"clr_latxt",
    L"clr_bk",  L"clr_txt",  L"clr_sbk",  L"clr_stxt",  L"clr_abk",  L"clr_atxt",
    L"clr_rbk", L"clr_rtxt", L"clr_rsbk", L"clr_rstxt", L"clr_rabk", L"clr_ratxt",
};

namespace {

// Applies f to each 8-bit component alone; the result is truncated toward zero.
template <typename F>
uint32_t PerComponent(uint32_t color, F f) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        double c = double((color >> shift) & 0xFF);
        out |= (uint32_t(f(c)) & 0xFF) << shift;
    }
    return out;
}

}  // namespace

uint32_t DarkenColor(uint32_t color) {
    return PerComponent(color, [](double c) { return c - c * 0.3; });
}

uint32_t LightenColor(uint32_t color) {
    return PerComponent(color, [](double c) { return (255 - c) * 0.8 + c; });
}

ColorTable DefaultColorTable(const SystemColors& s) {
    const uint32_t dark = DarkenColor(s.highlight);
    const uint32_t light = LightenColor(s.highlight);
    return {
        0xF7F7F7, 0x64281E, s.highlight, s.highlightText, 0x6D6D6D, 0xFFFFFF,  // offsets
        s.window, s.windowText, dark, s.highlightText, light, s.windowText,    // hex
        s.window, s.windowText, dark, s.highlightText, light, s.windowText,    // characters
        kMarkColor,
    };
}
