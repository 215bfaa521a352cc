// The control's own colours, before its host sends any: the shades derived
// from the system highlight colour are the application's.
#include "hexcolors.h"
#include "hexctl.h"
#include "hexhost.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

// Sets one system colour for the life of the object.
class SystemColour {
public:
    SystemColour(int index, COLORREF colour) : index_(index), saved_(GetSysColor(index)) {
        SetSysColors(1, &index_, &colour);
    }
    ~SystemColour() { SetSysColors(1, &index_, &saved_); }

private:
    int index_;
    COLORREF saved_;
};

using HexColours = HexHostTest;

TEST_F(HexColours, SelectionBeforeTheHostSetsColoursIsTheDarkenedHighlight) {
    // 36 and 106 lose a fraction at 30 %: the shade must be truncated.
    SystemColour highlight(COLOR_HIGHLIGHT, 0x6A240A);
    ASSERT_EQ(GetSysColor(COLOR_HIGHLIGHT), 0x6A240Au);
    CreateHost(700, 400);
    HWND hex = AddControl(0, 0, 600, 300);
    ASSERT_NE(hex, nullptr);
    TempDir dir;
    const std::wstring path = dir.WriteFile(L"c.bin", std::string(300, 'A'));
    ASSERT_EQ(SendMessageW(hex, HXM_OPENPATH, 0, reinterpret_cast<LPARAM>(path.c_str())), 0);
    HexSelection selection{3, 0, 0, 3};
    SendMessageW(hex, HXM_SETSEL, 0, reinterpret_cast<LPARAM>(&selection));
    RedrawWindow(hex, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    PumpMessages();

    // The cell the control measures: its font and the letter "A".
    HDC dc = GetDC(hex);
    HFONT font = CreateFontW(16, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Courier New");
    HGDIOBJ old = SelectObject(dc, font);
    SIZE cell{};
    GetTextExtentPoint32W(dc, L"A", 1, &cell);
    SelectObject(dc, old);
    DeleteObject(font);
    // The blank after the first selected byte's two digits (4 offset digits, 2 blanks).
    const COLORREF selected = GetPixel(dc, (4 + 2 + 2) * cell.cx + cell.cx / 2, cell.cy / 2);
    ReleaseDC(hex, dc);
    DestroyHost();

    EXPECT_EQ(selected, COLORREF(0x4A1907));
    EXPECT_EQ(HexDefaultColors({0x6A240A, 0, 0, 0}).colors[kClrSelBk], 0x4A1907u);
}

}  // namespace
