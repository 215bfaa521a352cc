// Customize Colors dialog.
#include "colorsdlg.h"

#include "app.h"
#include "colorchoice.h"
#include "dpi.h"
#include "kivapp.h"
#include "resource.h"

#include <commdlg.h>
#include <windowsx.h>

namespace {

// The client size and the controls' places, in pixels at 96 DPI, scaled by
// the DPI alone: the click zones and the swatch are pixel rectangles, so the
// layout must not follow the dialog font.
constexpr SIZE kClientSize{330, 250};
// Client pixels of the dialog. The height of the drop-down list includes its opened part, hence
// 200.
constexpr struct {
    int id, x, y, width, height;
} kPlaces[] = {
    {IDC_COLORS_LIST, 10, 158, 194, 200},
    {IDC_COLORS_CHANGE, 225, 135, 97, 24},
    {IDC_COLORS_DEFAULTS, 225, 165, 97, 24},
    {IDOK, 225, 216, 47, 24},
    {IDCANCEL, 275, 216, 47, 24},
};
// The label above the swatch has no id of its own.
constexpr RECT kLabel{225, 10, 322, 26};
// Where the picture's columns meet the click zones (see res/draw_images.py).
constexpr POINT kSampleOrigin{10, 24};

// Draws a one-pixel rectangle outline, top-left in one colour and bottom-right in another.
void Draw3dRect(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
    // Opaque text output with no text fills the rectangle with the background colour, which saves
    // creating and freeing a brush.
    auto line = [dc](int x, int y, int cx, int cy, COLORREF color) {
        RECT part{x, y, x + cx, y + cy};
        SetBkColor(dc, color);
        ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &part, nullptr, 0, nullptr);
    };
    const int w = r.right - r.left, h = r.bottom - r.top;
    // The first two lines stop one pixel short, leaving the top right and bottom left corners to
    // the second colour.
    line(r.left, r.top, w - 1, 1, topLeft);
    line(r.left, r.top, 1, h - 1, topLeft);
    line(r.right - 1, r.top, 1, h, bottomRight);
    line(r.left, r.bottom - 1, w, 1, bottomRight);
}

}  // namespace

// Keeps a reference, so the caller's table must outlive the dialog.
CColorsDlg::CColorsDlg(ColorTable& colors, HWND parent)
    : CDialog(IDD_COLORS, parent), colors_(colors) {}

RECT CColorsDlg::SwatchRect() const {
    RECT r{};
    GetClientRect(hwnd(), &r);
    const CDpiScale s(hwnd());
    return {r.left + s(225), r.top + s(30), r.right - s(8), r.bottom - s(125)};
}

bool CColorsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME));
    SendMessageW(hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageW(hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    PlaceControls();
    HWND list = GetDlgItem(hwnd(), IDC_COLORS_LIST);
    // A position in the list is later used as an index into kColorChoices, so the list must keep
    // the order in which the names are added here.
    for (const ColorChoice& choice : kColorChoices)
        SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(choice.name));
    SendMessageW(list, CB_SETCURSEL, 0, 0);
    return true;
}

void CColorsDlg::PlaceControls() {
    RECT window{}, client{};
    GetWindowRect(hwnd(), &window);
    GetClientRect(hwnd(), &client);
    const CDpiScale s(hwnd());
    SetWindowPos(hwnd(), nullptr, 0, 0, window.right - window.left + s(kClientSize.cx) - client.right,
                 window.bottom - window.top + s(kClientSize.cy) - client.bottom, SWP_NOMOVE | SWP_NOZORDER);
    for (const auto& place : kPlaces)
        SetWindowPos(GetDlgItem(hwnd(), place.id), nullptr, s(place.x), s(place.y), s(place.width), s(place.height),
                     SWP_NOZORDER);
    SetWindowPos(GetDlgItem(hwnd(), IDC_COLORS_SAMPLE), nullptr, s(kSampleOrigin.x), s(kSampleOrigin.y), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
    for (HWND child = GetWindow(hwnd(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetDlgCtrlID(child) == -1 || GetDlgCtrlID(child) == 0xFFFF)
            SetWindowPos(child, nullptr, s(kLabel.left), s(kLabel.top), s(kLabel.right - kLabel.left),
                         s(kLabel.bottom - kLabel.top), SWP_NOZORDER);
    }
}

int CColorsDlg::SelectedTableIndex() const {
    const int position = int(SendDlgItemMessageW(hwnd(), IDC_COLORS_LIST, CB_GETCURSEL, 0, 0));
    // With nothing selected the list answers CB_ERR, which is -1 and fails the range check, so
    // callers have to test for a negative index.
    return position >= 0 && position < kColorChoiceCount ? kColorChoices[position].tableIndex : -1;
}

// Serves both the list and clicks on the picture. Setting the selection from code sends no
// CBN_SELCHANGE, so the swatch has to be invalidated here. No erase is needed, because OnPaint
// covers the whole rectangle when an entry is selected.
void CColorsDlg::Select(int position) {
    SendDlgItemMessageW(hwnd(), IDC_COLORS_LIST, CB_SETCURSEL, WPARAM(position), 0);
    const RECT swatch = SwatchRect();
    InvalidateRect(hwnd(), &swatch, FALSE);
}

void CColorsDlg::OnChange() {
    const int index = SelectedTableIndex();
    if (index < 0) return;
    // The custom colours are a copy: what the user makes of them is not the table.
    auto custom = CustomColorsFrom(colors_, index);
    CHOOSECOLORW cc{sizeof cc};
    cc.hwndOwner = hwnd();
    cc.lpCustColors = reinterpret_cast<COLORREF*>(custom.data());
    // Zero means the user cancelled or the dialog failed; the table then stays as it was.
    if (!ChooseColorW(&cc)) return;
    colors_[size_t(index)] = cc.rgbResult;
    const RECT swatch = SwatchRect();
    InvalidateRect(hwnd(), &swatch, FALSE);
}

void CColorsDlg::OnUseDefaults() {
    // Replaces the whole table, not just the selected entry, and then stores it and closes the
    // dialog through OnOK.
    colors_ = UseDefaultsColorTable(CurrentSystemColors());
    OnOK();
}

void CColorsDlg::OnOK() {
    const CProfile& profile = CFwApp::Get()->Profile();
    // The table's stored entries, then the application's own two.
    for (int i = 0; i <= kStoredColors + 1; ++i) {
        const bool own = i >= kStoredColors;
        const int index = i == kStoredColors ? kClrChangedText : i > kStoredColors ? kClrDifferentText : i;
        const wchar_t* name = !own ? kColorValueNames[i] : index == kClrChangedText ? kChangedTextValueName
                                                                                    : kDifferentTextValueName;
        // The first failure is shown and ends the loop, so one fault gives one message. Values
        // written before it stay stored, and the dialog still ends with IDOK.
        if (LONG status = profile.WriteInt(L"settings", name, colors_[size_t(index)])) {
            FwMessageBox(hwnd(), SystemErrorText(DWORD(status)));
            break;
        }
    }
    EndDialog(IDOK);
}

bool CColorsDlg::OnCommand(UINT id, UINT code, HWND control) {
    switch (id) {
    case IDC_COLORS_LIST:
        // By the time CBN_SELCHANGE arrives the list already holds the new selection, so it can be
        // asked for it.
        if (code == CBN_SELCHANGE) Select(int(SendMessageW(control, CB_GETCURSEL, 0, 0)));
        return true;
    case IDC_COLORS_CHANGE:
        if (code == BN_CLICKED) OnChange();
        return true;
    case IDC_COLORS_DEFAULTS:
        if (code == BN_CLICKED) OnUseDefaults();
        return true;
    }
    return false;
}

INT_PTR CColorsDlg::DialogProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_PAINT:
        OnPaint();
        return TRUE;
    case WM_LBUTTONDOWN: {
        // The picture lets clicks through to the dialog (it has no SS_NOTIFY).
        // The zones are the picture's pixels, the picture drawn unscaled at its
        // scaled place.
        const CDpiScale scale(hwnd());
        const int position = ColorChoiceAt(GET_X_LPARAM(lp) - scale(kSampleOrigin.x) + kSampleOrigin.x,
                                           GET_Y_LPARAM(lp) - scale(kSampleOrigin.y) + kSampleOrigin.y);
        if (position >= 0) Select(position);
        return TRUE;
    }
    }
    return CDialog::DialogProc(msg, wp, lp);
}

// The swatch: a two-line sunken border filled with the selected entry's colour.
void CColorsDlg::OnPaint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd(), &ps);
    RECT r = SwatchRect();
    Draw3dRect(dc, r, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DHILIGHT));
    // Each ring is one pixel thick, so the rectangle shrinks by one on every side between steps:
    // 97 by 95 outside leaves 93 by 91 for the colour.
    InflateRect(&r, -1, -1);
    Draw3dRect(dc, r, GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DLIGHT));
    InflateRect(&r, -1, -1);
    const int index = SelectedTableIndex();
    if (index >= 0) {
        SetBkColor(dc, colors_[size_t(index)]);
        ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
    }
    EndPaint(hwnd(), &ps);
}
