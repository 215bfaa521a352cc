// Owner-drawn popup menus: every item drawn by the program in the system's
// menu font, with the toolbar image of its command, check marks and submenu
// arrows in "Marlett". Serves the menu bar's popups and the context menus.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <deque>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

struct MenuImageSource {
    UINT toolbarId;
    COLORREF transparent;  // the bitmap's background, drawn transparent
};

class COwnerDrawMenu {
public:
    explicit COwnerDrawMenu(const std::vector<MenuImageSource>& sources);
    COwnerDrawMenu(const COwnerDrawMenu&) = delete;
    COwnerDrawMenu& operator=(const COwnerDrawMenu&) = delete;

    // Takes the sources' images drawn for a menu shown at `dpi` (96 until
    // told; tracking tells it the DPI of the menu's owner window).
    void UseDpi(int dpi);
    // Turns every item of the menu and its submenus that is not owner-drawn
    // yet into an owner-drawn one.
    void Prepare(HMENU menu);
    // WM_MEASUREITEM and WM_DRAWITEM of a menu; false when not one of ours.
    bool Measure(MEASUREITEMSTRUCT* measure);
    bool Draw(const DRAWITEMSTRUCT* draw);
    bool HasImage(UINT command) const { return images_.count(command) != 0; }

private:
    struct Item {
        std::wstring text;
        std::wstring accelerator;
        UINT command = 0;
        bool separator = false;
        bool popup = false;
    };
    struct Image {
        HIMAGELIST normal;
        HIMAGELIST disabled;
        int index;
    };

    std::vector<MenuImageSource> sources_;
    std::unordered_map<UINT, Image> images_;
    std::deque<Item> items_;  // stable addresses: the menus carry pointers to them
    int imageWidth_ = 16;
    int imageHeight_ = 16;
};

// a and b mixed, percentOfA of a: the light fills of selected items and buttons.
COLORREF BlendColours(COLORREF a, COLORREF b, int percentOfA);

// The menu font (the system's, from the non-client metrics) and its bold form.
HFONT MenuFont();
HFONT MenuFontBold();
// Reads the system's menu font again (after a setting change).
void RefreshMenuFont();
// The menus' fonts and lengths follow the frame's DPI (one frame, so one DPI
// for every menu); SetMenuDpi makes the fonts anew when it changes.
void SetMenuDpi(int dpi);
int MenuDpi();

struct MenuTrackOptions {
    UINT flags = TPM_LEFTALIGN | TPM_RIGHTBUTTON;
    const RECT* exclude = nullptr;  // screen rectangle the popup must not cover
    // Receives the popups' WM_INITMENUPOPUP (to run the update handlers) and
    // WM_MENUSELECT (the last one, with 0xFFFF, when the menu closes).
    HWND notify = nullptr;
    // Sees every WM_MENUSELECT before it is forwarded.
    std::function<void(WPARAM, LPARAM)> onSelect;
};

// Shows a popup drawn by `menu` at a screen point and returns the chosen
// command (0 when none). The popup's messages go to a hidden window made for
// the call as a child of `parent`.
UINT TrackOwnerDrawnMenu(COwnerDrawMenu& menu, HMENU popup, HWND parent, POINT screen,
                         const MenuTrackOptions& options = {});
