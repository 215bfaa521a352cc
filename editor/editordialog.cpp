// Number fields and "What's this?" for the editors' dialogs.
#include "editordialog.h"

#include "dpi.h"
#include "handles.h"
#include "system.h"

#include <algorithm>

#include <windowsx.h>

namespace {

void (*g_beepForTests)() = nullptr;

// Both sizes are in unscaled pixels. ShowHelpPopup measures with them and WM_PAINT insets by the
// margin, so both must scale them the same way or the text wraps differently from its measurement.
constexpr int kPopupWidth = 300;
constexpr int kPopupMargin = 6;

LRESULT CALLBACK HelpPopupProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_PAINT: {
        CPaintDC paint(hwnd);
        const HDC dc = paint.Get();
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(dc, &r, GetSysColorBrush(COLOR_INFOBK));
        const int margin = ScaleToDpi(kPopupMargin, WindowDpi(hwnd));
        InflateRect(&r, -margin, -margin);
        const std::wstring text = WindowText(hwnd);
        const CFontHandle scaled = CreateGuiFont(WindowDpi(hwnd));
        // The font is declared before the selection, so the selection is undone first and the font
        // is never destroyed while still in the device context.
        CSelectObject font(dc, scaled ? static_cast<HGDIOBJ>(scaled.Get()) : GetStockObject(DEFAULT_GUI_FONT));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
        DrawTextW(dc, text.c_str(), -1, &r, DT_WORDBREAK | DT_NOPREFIX);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        DestroyWindow(hwnd);
        return 0;
    case WM_CAPTURECHANGED:
        // lp is the window gaining the capture. Once another window has it, clicks outside the
        // pop-up no longer arrive here, so the pop-up closes.
        if (reinterpret_cast<HWND>(lp) != hwnd) DestroyWindow(hwnd);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

void SetNumberFieldBeepForTests(void (*beep)()) { g_beepForTests = beep; }

HWND ShowHelpPopup(HWND owner, const std::wstring& text, POINT screen) {
    // Registration runs once for the process; a failure is remembered too, and each later call
    // returns null.
    static const ATOM atom = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = HelpPopupProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kHelpPopupClass;
        return RegisterClassW(&wc);
    }();
    if (!atom) return nullptr;
    // The text's height at a fixed width decides the pop-up's size.
    const CDpiScale s(owner);
    RECT r{0, 0, s(kPopupWidth - 2 * kPopupMargin), 0};
    {
        CWindowDC dc(owner);
        const CFontHandle scaled = CreateGuiFont(s.Dpi());
        CSelectObject font(dc.Get(), scaled ? static_cast<HGDIOBJ>(scaled.Get()) : GetStockObject(DEFAULT_GUI_FONT));
        // DT_CALCRECT draws nothing and sets r.bottom to the wrapped height. Font and the other
        // flags match WM_PAINT, otherwise lines could be cut off.
        DrawTextW(dc.Get(), text.c_str(), -1, &r, DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
    }
    // The window text carries the help text to WM_PAINT. The extra 2 covers the one-pixel border
    // on both sides: at scale 1, a text of 288 x 39 needs 288 + 12 + 2 = 302 by 39 + 12 + 2 = 53.
    HWND popup = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kHelpPopupClass, text.c_str(), WS_POPUP | WS_BORDER,
                                 screen.x, screen.y, r.right + 2 * s(kPopupMargin) + 2,
                                 r.bottom + 2 * s(kPopupMargin) + 2, owner, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!popup) return nullptr;
    // Shown without activation, so the dialog stays the active window; the capture then brings
    // clicks on the dialog to the pop-up.
    ShowWindow(popup, SW_SHOWNA);
    SetCapture(popup);
    return popup;
}

// Only stores the values. The edits get their style and limit in ApplyTypingRules, so SetSystem
// has to run afterwards.
void CEditorDialog::SetNumberFields(std::vector<int> ids, size_t hexChars, size_t decimalChars) {
    numberFields_ = std::move(ids);
    hexChars_ = hexChars;
    decimalChars_ = decimalChars;
}

std::string CEditorDialog::ItemText(int id) const {
    const std::wstring wide = WindowText(GetDlgItem(hwnd(), id));
    std::string text;
    // One byte for each wide character keeps the length, so a caret index from the edit also fits
    // this text.
    for (wchar_t c : wide) text.push_back(c < 256 ? char(c) : '?');
    return text;
}

void CEditorDialog::SetItemText(int id, std::string_view text) {
    const std::wstring wide(text.begin(), text.end());
    // Setting the text sends EN_CHANGE before the call returns, and the flag makes
    // OnNumberFieldChanged ignore it. The former value is restored so that a nested call does not
    // clear it early.
    const bool was = rewriting_;
    rewriting_ = true;
    SetDlgItemTextW(hwnd(), id, wide.c_str());
    rewriting_ = was;
}

void CEditorDialog::SetSystem(NumberSystem system, bool rewrite) {
    const NumberSystem from = system_;
    system_ = system;
    CheckRadioButton(hwnd(), IDC_SYSTEM_HEX, IDC_SYSTEM_DECIMAL,
                     system == NumberSystem::Hex ? IDC_SYSTEM_HEX : IDC_SYSTEM_DECIMAL);
    ApplyTypingRules();
    // With an unchanged system the texts are already in the right notation, and converting them
    // again is skipped.
    if (!rewrite || from == system) return;
    for (int id : numberFields_) SetItemText(id, ConvertNumberField(ItemText(id), from, system));
}

void CEditorDialog::ApplyTypingRules() const {
    for (int id : numberFields_) {
        HWND edit = GetDlgItem(hwnd(), id);
        if (!edit) continue;
        LONG_PTR style = GetWindowLongPtrW(edit, GWL_STYLE);
        style = system_ == NumberSystem::Decimal ? style | ES_NUMBER : style & ~LONG_PTR(ES_NUMBER);
        SetWindowLongPtrW(edit, GWL_STYLE, style);
        // Zero lifts the edit's limit to its maximum. In hex the extra characters must get in, so
        // that OnNumberFieldChanged can cut them and beep.
        const size_t limit = system_ == NumberSystem::Hex ? 0 : decimalChars_;
        SendMessageW(edit, EM_SETLIMITTEXT, WPARAM(limit), 0);
    }
}

void CEditorDialog::OnNumberFieldChanged(int id) {
    if (rewriting_ || system_ != NumberSystem::Hex) return;
    HWND edit = GetDlgItem(hwnd(), id);
    DWORD caret = 0;
    // Right after typing the selection is empty, so its start is the caret, just behind the new
    // character.
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&caret), 0);
    const std::string text = ItemText(id);
    const HexTyping typed = FilterHexTyping(text, caret, hexChars_);
    // Replacing the text resets the caret, so it is written only when the filter changed
    // something, and the caret is then put back.
    if (typed.text != text) {
        SetItemText(id, typed.text);
        SendMessageW(edit, EM_SETSEL, typed.caret, typed.caret);
    }
    if (!typed.beep) return;
    if (g_beepForTests)
        g_beepForTests();
    else
        MessageBeep(MB_OK);
}

bool CEditorDialog::OnCommand(UINT id, UINT code, HWND) {
    if (code == BN_CLICKED && (id == IDC_SYSTEM_HEX || id == IDC_SYSTEM_DECIMAL)) {
        SetSystem(id == IDC_SYSTEM_HEX ? NumberSystem::Hex : NumberSystem::Decimal, true);
        return true;
    }
    if (code == EN_CHANGE && std::find(numberFields_.begin(), numberFields_.end(), int(id)) != numberFields_.end()) {
        OnNumberFieldChanged(int(id));
        return true;
    }
    return false;
}

void CEditorDialog::OnContextMenu(HWND clicked, POINT screen) {
    // Both coordinates are -1 when the menu was opened from the keyboard; the mouse position
    // stands in.
    if (screen.x == -1 && screen.y == -1) GetCursorPos(&screen);
    // A disabled control or a group box passes the click to the dialog:
    // find the control under the mouse then.
    if (clicked == hwnd()) {
        POINT client = screen;
        ScreenToClient(hwnd(), &client);
        // Disabled children are not skipped here. A point over no child gives the dialog itself or
        // null, and both end as control 0 below.
        clicked = ChildWindowFromPointEx(hwnd(), client, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
    }
    HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_WHATS_THIS));
    if (!menu) return;
    // TPM_RETURNCMD returns the chosen id, or 0 when cancelled, instead of posting WM_COMMAND, so
    // the menu can be destroyed at once.
    const UINT chosen = UINT(TrackPopupMenu(GetSubMenu(menu, 0), TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y,
                                            0, hwnd(), nullptr));
    DestroyMenu(menu);
    if (chosen != ID_WHATS_THIS) return;
    std::wstring text = kNoHelpTopic;
    const int control = clicked && clicked != hwnd() ? GetDlgCtrlID(clicked) : 0;
    for (const auto& [id, stringId] : helpTexts_) {
        if (id != control) continue;
        const wchar_t* loaded = nullptr;
        // With a buffer size of 0, LoadStringW stores a pointer to the resource itself. That text
        // need not end in a zero, hence the copy by length; a missing string gives 0 and keeps the
        // default text.
        const int length = LoadStringW(GetModuleHandleW(nullptr), stringId, reinterpret_cast<LPWSTR>(&loaded), 0);
        if (length > 0) text.assign(loaded, size_t(length));
    }
    ShowHelpPopup(hwnd(), text, screen);
}

INT_PTR CEditorDialog::DialogProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_CONTEXTMENU) {
        // The coordinates are signed: a monitor left of or above the primary one has negative
        // positions.
        OnContextMenu(reinterpret_cast<HWND>(wp), POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        return TRUE;
    }
    return CDialog::DialogProc(msg, wp, lp);
}
