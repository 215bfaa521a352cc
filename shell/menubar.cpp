// The menu bar's buttons, popups, keyboard mode and popup switching.
#include "menubar.h"

#include "handles.h"

#include "resource.h"

#include <cwctype>
#include <string>

// Turns the top-level entries of a menu into toolbar buttons and opens their popups one at a time.
// Clicks, arrow keys and mnemonics all end in TrackPopup, which runs the menu modally and posts
// the chosen command to the frame. While a popup is open, a message hook sees input first:
// FilterMessage stores the next button in pending_ and ends the menu, and TrackPopup's loop then
// opens that one. Painting, filtering and keyboard mode share hot_, the index of the lit button.
// CreateBar has to succeed before a popup can open. The hook procedure receives no object pointer,
// so it finds its bar through s_tracking.
CMenuBar* CMenuBar::s_tracking = nullptr;

std::vector<MenuImageSource> MainMenuImages() {
    std::vector<MenuImageSource> sources;
    for (UINT id : {UINT(IDR_MAINFRAME), UINT(IDR_NAVIGATION), UINT(IDR_SELECTION_BAR), UINT(IDR_OPERATIONS_BAR),
                    UINT(IDR_SEARCH_BAR), UINT(IDR_FONTS_BAR), UINT(IDR_CHECKSUMS_BAR), UINT(IDR_BOOKMARKS_BAR)})
        sources.push_back({id, RGB(192, 192, 192)});
    return sources;
}

namespace {

// Text beyond 127 characters is cut off; an entry that can't be read gives an empty string,
// because the buffer starts zeroed.
std::wstring Caption(HMENU menu, int index) {
    wchar_t text[128] = {};
    GetMenuStringW(menu, UINT(index), text, 128, MF_BYPOSITION);
    return text;
}

// The character after the first single "&", or 0.
wchar_t Mnemonic(const std::wstring& caption) {
    // Stopping one short of the end keeps caption[i + 1] in range, so a trailing "&" is ignored
    // and an empty caption gives 0.
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != L'&') continue;
        // A doubled "&" is a literal ampersand, and both characters are skipped: "R&&D &Tools"
        // passes over indexes 1 and 2, then returns the T after index 5.
        if (caption[i + 1] == L'&') {
            ++i;
            continue;
        }
        return caption[i + 1];
    }
    return 0;
}

}  // namespace

CMenuBar::CMenuBar() : drawn_(MainMenuImages()) {}

CMenuBar::~CMenuBar() {
    // The window goes first, since its drawing still reads captions from menu_. The menu belongs
    // to no window, so it has to be destroyed here.
    DestroyWindow();
    if (menu_) DestroyMenu(menu_);
}

// The parent holds the toolbar window, while the frame receives commands, menu selections and
// context menu requests. On false, whatever was already loaded or created is left to the
// destructor.
bool CMenuBar::CreateBar(HWND parent, HWND frame, UINT menuId) {
    HINSTANCE module = GetModuleHandleW(nullptr);
    frame_ = frame;
    menu_ = LoadMenuW(module, MAKEINTRESOURCEW(menuId));
    if (!menu_) return false;
    HWND bar = CreateWindowExW(0, TOOLBARCLASSNAMEW, L"",
                               WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | TBSTYLE_FLAT | TBSTYLE_LIST |
                                   TBSTYLE_TRANSPARENT | CCS_NODIVIDER | CCS_NORESIZE | CCS_NOPARENTALIGN,
                               0, 0, 0, 0, parent, nullptr, module, nullptr);
    if (!bar || !Subclass(bar)) return false;
    // The toolbar must know the structure size before any button is added.
    SendMessageW(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    // Its notifications (the drawing of the buttons) come back to the bar itself.
    SendMessageW(bar, TB_SETPARENT, reinterpret_cast<WPARAM>(bar), 0);
    SendMessageW(bar, TB_SETBITMAPSIZE, 0, MAKELONG(0, 0));
    SendMessageW(bar, WM_SETFONT, reinterpret_cast<WPARAM>(MenuFont()), FALSE);
    const int count = GetMenuItemCount(menu_);
    for (int i = 0; i < count; ++i) {
        const std::wstring caption = Caption(menu_, i);
        TBBUTTON button{};
        button.iBitmap = I_IMAGENONE;
        // Command ids are the menu index plus one, so the first popup is command 1. Messages that
        // take a command id use i + 1; those that take a position use i.
        button.idCommand = i + 1;
        button.fsState = TBSTATE_ENABLED;
        button.fsStyle = BTNS_BUTTON | BTNS_AUTOSIZE | BTNS_SHOWTEXT;
        button.iString = reinterpret_cast<INT_PTR>(caption.c_str());
        if (!SendMessageW(bar, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&button))) return false;
    }
    SendMessageW(bar, TB_AUTOSIZE, 0, 0);
    return true;
}

int CMenuBar::ButtonCount() const {
    return hwnd() ? int(SendMessageW(hwnd(), TB_BUTTONCOUNT, 0, 0)) : 0;
}

SIZE CMenuBar::IdealSize() const {
    SIZE size{};
    SendMessageW(hwnd(), TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&size));
    return size;
}

// The toolbar answers with a negative number for a point on no button; every such result becomes
// -1.
int CMenuBar::HitButton(POINT client) const {
    const int index = int(SendMessageW(hwnd(), TB_HITTEST, 0, reinterpret_cast<LPARAM>(&client)));
    return index >= 0 && index < ButtonCount() ? index : -1;
}

RECT CMenuBar::ButtonScreenRect(int index) const {
    RECT r{};
    SendMessageW(hwnd(), TB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&r));
    // Two points are mapped at once, turning the rectangle's corners from client to screen
    // coordinates.
    MapWindowPoints(hwnd(), nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// An index of -1 lights no button. The whole bar is repainted because the old and the new button
// both change.
void CMenuBar::SetHot(int index) {
    hot_ = index;
    InvalidateRect(hwnd(), nullptr, TRUE);
}

void CMenuBar::EnterKeyboardMode(int index) {
    if (!keyboard_) {
        HWND focus = GetFocus();
        // If the bar already has the focus, the earlier window is kept; otherwise leaving the mode
        // would hand the focus back to the bar itself.
        previousFocus_ = focus == hwnd() ? previousFocus_ : focus;
    }
    keyboard_ = true;
    SetFocus(hwnd());
    SetHot(index);
}

void CMenuBar::LeaveKeyboardMode(bool restoreFocus) {
    const bool had = keyboard_;
    // Cleared before the focus moves, so the WM_KILLFOCUS that SetFocus causes finds the mode
    // already off.
    keyboard_ = false;
    SetHot(-1);
    HWND back = previousFocus_;
    previousFocus_ = nullptr;
    // Focus moves only if the bar still holds it, so a window that has taken it since keeps it. If
    // the remembered window is gone, the frame gets the focus.
    if (had && restoreFocus && GetFocus() == hwnd()) SetFocus(back && IsWindow(back) ? back : frame_);
}

void CMenuBar::OnKeyMenu() {
    if (keyboard_ && GetFocus() == hwnd()) LeaveKeyboardMode(true);
    else EnterKeyboardMode(0);
}

bool CMenuBar::OpenByMnemonic(wchar_t ch) {
    const wchar_t wanted = wchar_t(towupper(ch));
    for (int i = 0; i < ButtonCount(); ++i) {
        const wchar_t mnemonic = Mnemonic(Caption(menu_, i));
        // A caption without a mnemonic yields 0 and is passed over, so it can't match any
        // character.
        if (mnemonic && wchar_t(towupper(mnemonic)) == wanted) {
            TrackPopup(i, true);
            return true;
        }
    }
    return false;
}

void CMenuBar::OnSettingChange() {
    SendMessageW(hwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(MenuFont()), FALSE);
    // Autosized buttons are measured again when their text is set again.
    for (int i = 0; i < ButtonCount(); ++i) {
        const std::wstring caption = Caption(menu_, i);
        TBBUTTONINFOW info{sizeof info};
        info.dwMask = TBIF_TEXT;
        info.pszText = const_cast<wchar_t*>(caption.c_str());
        SendMessageW(hwnd(), TB_SETBUTTONINFOW, WPARAM(i + 1), reinterpret_cast<LPARAM>(&info));
    }
    SendMessageW(hwnd(), TB_AUTOSIZE, 0, 0);
    InvalidateRect(hwnd(), nullptr, TRUE);
}

// Returns only when the last popup has closed. A nested call or an index out of range does
// nothing.
void CMenuBar::TrackPopup(int index, bool fromKeyboard) {
    if (tracking_ || index < 0 || index >= ButtonCount()) return;
    tracking_ = true;
    pending_ = index;
    pendingFromKeyboard_ = fromKeyboard;
    UINT command = 0;
    // Each pass shows one popup. With popup 1 open and the mouse moved to button 3, the filter
    // sets pending_ to 3 and ends the menu without a command, so the next pass opens 3. A chosen
    // command, or pending_ still at -1, ends the loop.
    while (pending_ >= 0 && !command) {
        const int i = pending_;
        const bool keyboard = pendingFromKeyboard_;
        pending_ = -1;
        escaped_ = false;
        // The filter compares against hot_, so it must name this popup before tracking starts.
        SetHot(i);
        SendMessageW(hwnd(), TB_PRESSBUTTON, WPARAM(i + 1), TRUE);
        UpdateWindow(hwnd());
        openPopup_ = GetSubMenu(menu_, i);
        selectedMenu_ = openPopup_;
        selectedOpensSubmenu_ = false;
        // The frame learns which popup opens, as for a system menu bar.
        SendMessageW(frame_, WM_MENUSELECT, MAKEWPARAM(i, MF_POPUP), reinterpret_cast<LPARAM>(menu_));
        RECT button = ButtonScreenRect(i);
        // A popup opened from the keyboard starts with its first item highlighted.
        if (keyboard) PostMessageW(hwnd(), WM_KEYDOWN, VK_DOWN, 0);
        MenuTrackOptions options;
        options.flags = TPM_LEFTALIGN | TPM_TOPALIGN | TPM_VERTICAL | TPM_RIGHTBUTTON;
        options.exclude = &button;
        options.notify = frame_;
        options.onSelect = [this](WPARAM wp, LPARAM lp) { OnMenuSelect(wp, lp); };
        s_tracking = this;
        hook_ = SetWindowsHookExW(WH_MSGFILTER, &CMenuBar::FilterHook, nullptr, GetCurrentThreadId());
        command = TrackOwnerDrawnMenu(drawn_, openPopup_, hwnd(), POINT{button.left, button.bottom}, options);
        if (hook_) UnhookWindowsHookEx(hook_);
        hook_ = nullptr;
        s_tracking = nullptr;
        openPopup_ = nullptr;
        if (!hwnd()) return;  // the command closed the program
        SendMessageW(hwnd(), TB_PRESSBUTTON, WPARAM(i + 1), FALSE);
    }
    // Cleared before the mode changes below, so the repaint no longer draws the button as pressed.
    tracking_ = false;
    if (command) {
        // Focus returns to its former window before the posted command is handled, so the command
        // doesn't find it on the bar.
        LeaveKeyboardMode(true);
        PostMessageW(frame_, WM_COMMAND, command, 0);
    } else if (escaped_) {
        EnterKeyboardMode(hot_);  // Escape in a top-level popup leaves the bar in keyboard mode
    } else {
        LeaveKeyboardMode(true);
    }
}

void CMenuBar::OnMenuSelect(WPARAM wp, LPARAM lp) {
    if (HIWORD(wp) == 0xFFFF && lp == 0) return;  // the menu is closing
    // This is the menu holding the highlighted item. Comparing it with openPopup_ tells the filter
    // whether the user is in the top-level popup or in a submenu.
    selectedMenu_ = reinterpret_cast<HMENU>(lp);
    selectedOpensSubmenu_ = (HIWORD(wp) & MF_POPUP) != 0;
}

// True means the message is used up and the menu never sees it. Switching only records the target
// and ends the menu; TrackPopup opens the next one after the current one has returned.
bool CMenuBar::FilterMessage(MSG* msg) {
    const int count = ButtonCount();
    switch (msg->message) {
    case WM_MOUSEMOVE: {
        POINT p = msg->pt;
        ScreenToClient(hwnd(), &p);
        const int button = HitButton(p);
        if (button >= 0 && button != hot_) {
            pending_ = button;
            pendingFromKeyboard_ = false;
            EndMenu();
            return true;
        }
        break;
    }
    case WM_LBUTTONDOWN: {
        POINT p = msg->pt;
        ScreenToClient(hwnd(), &p);
        // A click on the open popup's own button closes it. Swallowing the click and leaving
        // pending_ at -1 keeps it from opening again.
        if (HitButton(p) == hot_) {
            pending_ = -1;
            EndMenu();
            return true;
        }
        break;
    }
    case WM_KEYDOWN:
        // Inside a submenu, Left is passed on so that the menu closes just that submenu.
        if (msg->wParam == VK_LEFT && selectedMenu_ == openPopup_) {
            // Adding count - 1 steps back without going negative: with 5 buttons, 0 becomes (0 +
            // 4) % 5 = 4.
            pending_ = (hot_ + count - 1) % count;
            pendingFromKeyboard_ = true;
            EndMenu();
            return true;
        }
        // On an item with a submenu, Right is left to the menu, which opens it.
        if (msg->wParam == VK_RIGHT && !selectedOpensSubmenu_) {
            pending_ = (hot_ + 1) % count;
            pendingFromKeyboard_ = true;
            EndMenu();
            return true;
        }
        // Only noted, not swallowed: the menu still closes itself, and TrackPopup then reads the
        // flag.
        if (msg->wParam == VK_ESCAPE && selectedMenu_ == openPopup_) escaped_ = true;
        break;
    }
    return false;
}

LRESULT CALLBACK CMenuBar::FilterHook(int code, WPARAM wp, LPARAM lp) {
    // A message the bar fails to filter goes on to the menu as if unfiltered.
    const bool used = CallGuarded(
        [&] {
            return LRESULT(code == MSGF_MENU && s_tracking && s_tracking->FilterMessage(reinterpret_cast<MSG*>(lp)));
        },
        FALSE);
    return used ? 1 : CallNextHookEx(nullptr, code, wp, lp);
}

LRESULT CMenuBar::OnCustomDraw(NMTBCUSTOMDRAW* draw) {
    if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (draw->nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
    // The item is identified by its command id, which has to be turned back into the menu index
    // that hot_ and Caption use.
    const int i = int(SendMessageW(hwnd(), TB_COMMANDTOINDEX, draw->nmcd.dwItemSpec, 0));
    HDC dc = draw->nmcd.hdc;
    RECT r = draw->nmcd.rc;
    const bool pressed = tracking_ && i == hot_;
    // The mouse's own hot state counts only when neither a popup nor the keyboard drives the bar,
    // so two buttons are never lit together.
    const bool hot = pressed || (keyboard_ && i == hot_) ||
                     (!tracking_ && !keyboard_ && (draw->nmcd.uItemState & CDIS_HOT));
    if (hot) {
        const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
        SetBkColor(dc, BlendColours(highlight, GetSysColor(COLOR_WINDOW), pressed ? 45 : 25));
        // With no characters to draw, the opaque option just fills the rectangle with the
        // background colour.
        ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
        CBrushHandle frame(CreateSolidBrush(highlight));
        FrameRect(dc, &r, frame.Get());
    }
    const std::wstring caption = Caption(menu_, i);
    CSelectObject font(dc, MenuFont());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_MENUTEXT));
    // Mnemonics are underlined while the keyboard drives the bar.
    DrawTextW(dc, caption.c_str(), int(caption.size()), &r,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | (keyboard_ || tracking_ ? 0 : DT_HIDEPREFIX));
    return CDRF_SKIPDEFAULT;
}

LRESULT CMenuBar::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lp);
        if (header->hwndFrom == hwnd() && header->code == UINT(NM_CUSTOMDRAW))
            return OnCustomDraw(reinterpret_cast<NMTBCUSTOMDRAW*>(lp));
        if (header->hwndFrom == hwnd()) return 0;
        break;
    }
    case WM_LBUTTONDOWN:
    // The second press of a quick pair arrives as a double click and is treated like any other
    // press.
    case WM_LBUTTONDBLCLK: {
        const int button = HitButton(POINT{short(LOWORD(lp)), short(HIWORD(lp))});
        if (button >= 0) {
            TrackPopup(button, false);
            return 0;
        }
        break;
    }
    case WM_RBUTTONDOWN: {
        // Right clicks on any bar show the frame's bars popup.
        POINT p{short(LOWORD(lp)), short(HIWORD(lp))};
        ClientToScreen(hwnd(), &p);
        SendMessageW(frame_, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd()), MAKELPARAM(p.x, p.y));
        return 0;
    }
    case WM_KEYDOWN:
        if (!keyboard_) break;
        switch (wp) {
        case VK_LEFT:
            SetHot((hot_ + ButtonCount() - 1) % ButtonCount());
            return 0;
        case VK_RIGHT:
            SetHot((hot_ + 1) % ButtonCount());
            return 0;
        case VK_RETURN:
        case VK_UP:
        case VK_DOWN:
            TrackPopup(hot_, true);
            return 0;
        case VK_ESCAPE:
            LeaveKeyboardMode(true);
            return 0;
        }
        break;
    case WM_CHAR:
        // Control characters such as Enter and Escape are left out here, since WM_KEYDOWN has
        // already acted on those keys; without this they would beep as unknown mnemonics.
        if (keyboard_ && wp > L' ') {
            if (!OpenByMnemonic(wchar_t(wp))) MessageBeep(0);
            return 0;
        }
        break;
    case WM_GETDLGCODE:
        return DLGC_WANTALLKEYS;
    case WM_KILLFOCUS:
        // Another window took the focus, so the mode ends without giving it back. During tracking
        // the state is left alone, because TrackPopup settles it when the popup closes.
        if (keyboard_ && !tracking_) {
            keyboard_ = false;
            previousFocus_ = nullptr;
            SetHot(-1);
        }
        break;
    }
    return CWnd::WindowProc(msg, wp, lp);
}
