// The application's colour defaults, derived from the control's.
#include "colors.h"

#include <algorithm>

// Builds complete colour tables from the hex control's defaults and names their stored entries.
// The names are matched to the table by index alone, so their order must follow the table's.
// DefaultColorTable starts from ToColorTable and then overwrites the entries where the application
// departs from the control.
const wchar_t* const kColorValueNames[kStoredColors] = {
    L"clr_lbk", L"clr_ltxt", L"clr_lsbk", L"clr_lstxt", L"clr_labk", L"clr_latxt",
    L"clr_bk",  L"clr_txt",  L"clr_sbk",  L"clr_stxt",  L"clr_abk",  L"clr_atxt",
    L"clr_rbk", L"clr_rtxt", L"clr_rsbk", L"clr_rstxt", L"clr_rabk", L"clr_ratxt",
};

const wchar_t* const kChangedTextValueName = L"clr_chtxt";
const wchar_t* const kDifferentTextValueName = L"clr_dftxt";

ColorTable ToColorTable(const HexColors& colors) {
    ColorTable table{};
    std::copy(std::begin(colors.colors), std::end(colors.colors), table.begin());
    // The control's colours do not include these two, so they are set here and both kinds of
    // defaults get them.
    table[kClrChangedText] = kChangedTextColor;
    table[kClrDifferentText] = kDifferentTextColor;
    return table;
}

ColorTable DefaultColorTable(const SystemColors& s) {
    ColorTable t = ToColorTable(HexDefaultColors(s));
    const uint32_t light = HexLightenColor(s.highlight);
    t[kClrActiveBk] = t[kClrRightActiveBk] = light;
    t[kClrActiveText] = t[kClrRightActiveText] = s.windowText;
    t[kClrInsertCaret] = kInsertCaretColor;
    return t;
}
