// The editor's information panel: its controls, their places and the values.
#include "infopanel.h"

#include "dpi.h"
#include "system.h"

namespace {

// Builds the panel's texts and buttons as child windows without a size, places them from the
// bottom edge of the client area, and writes the numbers it is handed as text. Create has to
// succeed first, because the other methods work on the window handles it stores. Each On... method
// keeps its raw numbers before it writes its three fields in the current radix. That lets a change
// of radix rewrite all nine fields by passing the kept numbers through the same methods again.
HWND MakeChild(HWND parent, const wchar_t* className, const wchar_t* text, DWORD style, int id = 0) {
    return CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                           reinterpret_cast<HMENU>(INT_PTR(id)), GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

// The child windows go with the view; only the font is ours.
CInfoPanel::~CInfoPanel() = default;

bool CInfoPanel::Create(HWND parent) {
    const wchar_t* const groups[] = {L"page", L"selection", L"mouse", L"interpretation"};
    const wchar_t* const labels[] = {L"offset:", L"sector:", L"length:", L"start :", L"end   :",
                                     L"length:", L"start:",  L"word :",  L"dword:"};
    const wchar_t* const radios[] = {L"bin", L"oct", L"dec", L"hex"};
    for (size_t i = 0; i < groups_.size(); ++i) groups_[i] = MakeChild(parent, L"BUTTON", groups[i], BS_GROUPBOX);
    for (size_t i = 0; i < labels_.size(); ++i) {
        labels_[i] = MakeChild(parent, L"STATIC", labels[i], SS_LEFT | SS_NOPREFIX);
        values_[i] = MakeChild(parent, L"STATIC", L"", SS_LEFT | SS_NOPREFIX);
    }
    for (size_t i = 0; i < radios_.size(); ++i)
        radios_[i] = MakeChild(parent, L"BUTTON", radios[i], BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP : 0),
                               kFirstRadixButton + int(i));
    for (const auto* set : {&groups_, &radios_})
        for (HWND child : *set)
            if (!child) return false;
    for (const auto* set : {&labels_, &values_})
        for (HWND child : *set)
            if (!child) return false;
    ApplyDpi();
    return true;
}

void CInfoPanel::ApplyDpi() {
    // The boxes hold seven characters of 7 pixels at 96 DPI; a scaled font's
    // characters round wider, so the height steps down until they fit.
    const int dpi = WindowDpi(groups_[0]);
    for (int height = ScaleToDpi(14, dpi);; --height) {
        font_ = CreateScaledFont(height, FW_DONTCARE, L"Courier New", kBaseDpi);
        if (height <= 14 || !font_) break;
        CWindowDC dc(groups_[0]);
        CSelectObject chosen(dc.Get(), font_.Get());
        SIZE seven{};
        if (!GetTextExtentPoint32W(dc.Get(), L"offset:", 7, &seven) || seven.cx <= ScaleToDpi(49, dpi)) break;
    }
    for (const auto* set : {&groups_, &radios_})
        for (HWND child : *set) SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
    for (const auto* set : {&labels_, &values_})
        for (HWND child : *set) SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
}

void CInfoPanel::Layout(int w, int h, bool driveEditor) {
    const CDpiScale s(groups_[0]);
    const int q = w / 4;
    const int groupX = s(driveEditor ? 3 : 1);
    for (int k = 0; k < 4; ++k) MoveWindow(groups_[k], groupX + k * q, h - s(53), q - s(3), s(52), TRUE);
    const int rows[] = {h - s(40), h - s(29), h - s(18)};
    const int valueX[] = {s(58), q + s(58), 2 * q + s(52)};
    for (int k = 0; k < 3; ++k)
        for (int row = 0; row < 3; ++row) {
            MoveWindow(labels_[k * 3 + row], s(9) + k * q, rows[row], s(49), s(12), TRUE);
            MoveWindow(values_[k * 3 + row], valueX[k], rows[row], q - s(61), s(12), TRUE);
        }
    MoveWindow(radios_[0], 3 * q + s(15), h - s(36), s(49), s(12), TRUE);
    MoveWindow(radios_[1], 3 * q + s(15), h - s(20), s(49), s(12), TRUE);
    MoveWindow(radios_[2], 3 * q + s(64), h - s(36), s(49), s(12), TRUE);
    MoveWindow(radios_[3], 3 * q + s(64), h - s(20), s(49), s(12), TRUE);
}

void CInfoPanel::SetText(Value value, const std::wstring& text) const { SetWindowTextW(values_[value], text.c_str()); }

std::wstring CInfoPanel::Text(Value value) const { return WindowText(values_[value]); }

void CInfoPanel::OnScrolled(uint16_t pageBytes, uint64_t top) {
    pageBytes_ = pageBytes;
    top_ = top;
    SetText(PageOffset, PanelSigned(int64_t(top_), radix_));
    // Without a sectorText callback the field gets a fixed text.
    SetText(PageSector, sectorText ? sectorText(top_, radix_) : L"n\\a");
    SetText(PageLength, PanelUnsigned(pageBytes_, radix_));
}

void CInfoPanel::OnSelection(const HexSelection& selection) {
    selection_ = selection;
    SetText(SelStart, PanelSigned(int64_t(selection_.start), radix_));
    SetText(SelEnd, PanelSigned(int64_t(selection_.end), radix_));
    SetText(SelLength, PanelSigned(SelectionLength(selection_), radix_));
}

void CInfoPanel::OnHover(uint64_t offset, uint16_t word, uint32_t dword) {
    hovered_ = offset;
    word_ = word;
    dword_ = dword;
    SetText(MouseOffset, PanelSigned(int64_t(hovered_), radix_));
    SetText(MouseWord, PanelUnsigned(word_, radix_));
    SetText(MouseDword, PanelUnsigned(dword_, radix_));
}

void CInfoPanel::SetRadix(PanelRadix radix) {
    radix_ = radix;
    Show();
}

void CInfoPanel::Show() {
    OnScrolled(pageBytes_, top_);
    OnSelection(selection_);
    OnHover(hovered_, word_, dword_);
}

void CInfoPanel::CheckRadixButton() const {
    // The radix is used as an offset from the first id, so the PanelRadix values must run from 0
    // to 3 in the order of the buttons.
    CheckRadioButton(GetParent(radios_[0]), kFirstRadixButton, kFirstRadixButton + 3,
                     kFirstRadixButton + int(radix_));
}
