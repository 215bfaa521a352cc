// The menu bar: a toolbar control in the rebar's first band that shows the
// top-level popups of the main menu as flat buttons and opens them as
// owner-drawn menus, with the mouse and the keyboard (Alt/F10, arrows,
// mnemonics).
#pragma once

#include "odmenu.h"
#include "wnd.h"

#include <commctrl.h>

// The toolbars whose button images the main menu's items carry.
std::vector<MenuImageSource> MainMenuImages();

class CMenuBar : public CWnd {
public:
    CMenuBar();
    ~CMenuBar() override;

    // Creates the bar as a child of `parent` (the rebar) from a menu
    // resource; commands, popup initialisation and item selection go to `frame`.
    [[nodiscard]] bool CreateBar(HWND parent, HWND frame, UINT menuId);
    HMENU Menu() const { return menu_; }
    int ButtonCount() const;
    int HotButton() const { return hot_; }
    bool KeyboardMode() const { return keyboard_; }
    SIZE IdealSize() const;

    // The system key-menu command (Alt or F10): enters or leaves keyboard mode.
    void OnKeyMenu();
    // Opens the popup whose caption has this mnemonic; false when none has.
    bool OpenByMnemonic(wchar_t ch);
    // Re-reads the menu font and re-sizes the buttons.
    void OnSettingChange();
    // Opens the popup of a button and follows switches until it closes.
    void TrackPopup(int index, bool fromKeyboard);

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    void EnterKeyboardMode(int index);
    void LeaveKeyboardMode(bool restoreFocus);
    void SetHot(int index);
    int HitButton(POINT client) const;
    RECT ButtonScreenRect(int index) const;
    LRESULT OnCustomDraw(NMTBCUSTOMDRAW* draw);
    void OnMenuSelect(WPARAM wp, LPARAM lp);
    bool FilterMessage(MSG* msg);
    static LRESULT CALLBACK FilterHook(int code, WPARAM wp, LPARAM lp);

    HMENU menu_ = nullptr;
    HWND frame_ = nullptr;
    COwnerDrawMenu drawn_;
    int hot_ = -1;
    bool keyboard_ = false;
    bool tracking_ = false;
    HWND previousFocus_ = nullptr;
    // While a popup is open:
    HMENU openPopup_ = nullptr;     // the top-level popup of the hot button
    HMENU selectedMenu_ = nullptr;  // the menu that holds the selected item
    bool selectedOpensSubmenu_ = false;
    int pending_ = -1;              // the button whose popup opens next
    bool pendingFromKeyboard_ = false;
    bool escaped_ = false;
    HHOOK hook_ = nullptr;
    static CMenuBar* s_tracking;
};
