// The bookmark entries of the Bookmarks menu and toolbar.
#include "bookmarkentries.h"

#include "commands.h"

#include <commctrl.h>

namespace {

// Rebuilds the bookmark entries of a menu and a toolbar from one list of names. Name i gets the
// command ID_BOOKMARK_FIRST + i in both places, and names that would pass ID_BOOKMARK_LAST get no
// entry. Old entries are told apart by id range in the menu, but by position on the toolbar, where
// whatever stands from kFirstBookmarkButton on counts as a bookmark. Nothing is remembered between
// calls: each one removes the old entries before adding the new.
bool IsBookmarkCommand(UINT id) { return id >= ID_BOOKMARK_FIRST && id <= ID_BOOKMARK_LAST; }

// Menus and toolbar buttons both take "&" as a prefix: doubled, it shows as itself.
std::wstring ShownText(const std::wstring& name) {
    std::wstring text;
    // "R&D" becomes "R&&D", which is drawn as "R&D"; left single, the "&" would vanish and
    // underline the D.
    for (wchar_t c : name) {
        if (c == L'&') text += L'&';
        text += c;
    }
    return text;
}

}  // namespace

HMENU FindBookmarksPopup(HMENU menu) {
    if (!menu) return nullptr;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        // An item that opens a submenu has the id -1 and so cannot match; a plain item has no
        // submenu, so the recursive call gets null and returns at once.
        if (GetMenuItemID(menu, i) == ID_BOOKMARK_ADD) return menu;
        if (HMENU found = FindBookmarksPopup(GetSubMenu(menu, i))) return found;
    }
    return nullptr;
}

void SetBookmarkEntries(HMENU popup, HWND toolbar, const std::vector<std::wstring>& names) {
    if (popup) {
        // Runs from the end, because a deletion moves the later items down one place and an upward
        // loop would skip the one after it.
        for (int i = GetMenuItemCount(popup) - 1; i >= 0; --i)
            if (IsBookmarkCommand(GetMenuItemID(popup, i))) DeleteMenu(popup, UINT(i), MF_BYPOSITION);
        for (size_t i = 0; i < names.size() && ID_BOOKMARK_FIRST + i <= ID_BOOKMARK_LAST; ++i)
            AppendMenuW(popup, MF_STRING, ID_BOOKMARK_FIRST + i, ShownText(names[i]).c_str());
    }
    if (toolbar) {
        SendMessageW(toolbar, WM_SETREDRAW, FALSE, 0);
        // Deletes at the same position each time, since the remaining buttons slide down into it;
        // the loop ends with the fixed buttons left.
        while (SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0) > kFirstBookmarkButton)
            SendMessageW(toolbar, TB_DELETEBUTTON, kFirstBookmarkButton, 0);
        // The fixed buttons keep their own width, not that of the widest name.
        for (int i = 0; i < kFirstBookmarkButton; ++i) {
            TBBUTTONINFOW info{sizeof info};
            info.dwMask = TBIF_BYINDEX | TBIF_STYLE;
            // Separators are left alone, and so are buttons that already size themselves, so later
            // calls send no further change for them.
            if (SendMessageW(toolbar, TB_GETBUTTONINFOW, WPARAM(i), reinterpret_cast<LPARAM>(&info)) < 0 ||
                (info.fsStyle & (BTNS_SEP | BTNS_AUTOSIZE)))
                continue;
            info.fsStyle |= BTNS_AUTOSIZE;
            SendMessageW(toolbar, TB_SETBUTTONINFOW, WPARAM(i), reinterpret_cast<LPARAM>(&info));
        }
        // Filled completely before the buttons take pointers into it: a vector that grew later
        // could move its strings. It must also live until TB_ADDBUTTONSW has returned.
        std::vector<std::wstring> texts;
        for (const std::wstring& name : names) texts.push_back(ShownText(name));
        std::vector<TBBUTTON> buttons;
        for (size_t i = 0; i < names.size() && ID_BOOKMARK_FIRST + i <= ID_BOOKMARK_LAST; ++i) {
            TBBUTTON button{};
            button.iBitmap = I_IMAGENONE;
            button.idCommand = int(ID_BOOKMARK_FIRST + i);
            button.fsState = TBSTATE_ENABLED;
            button.fsStyle = BTNS_BUTTON | BTNS_AUTOSIZE | BTNS_SHOWTEXT;
            button.iString = reinterpret_cast<INT_PTR>(texts[i].c_str());  // copied by the toolbar
            buttons.push_back(button);
        }
        if (!buttons.empty())
            SendMessageW(toolbar, TB_ADDBUTTONSW, buttons.size(), reinterpret_cast<LPARAM>(buttons.data()));
        SendMessageW(toolbar, TB_AUTOSIZE, 0, 0);
        SendMessageW(toolbar, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(toolbar, nullptr, TRUE);
    }
}
