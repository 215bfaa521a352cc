// The frame's bookmark entries: the items after "&Edit Bookmarks" in the
// Bookmarks popup of the main menu and the buttons after the first four of
// the bookmarks toolbar, naming the shown editor's bookmarks (bookmark i is
// the command 52925 + i).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The popup of a menu (searched through its submenus) that holds "&Add
// Bookmark"; null when there is none.
HMENU FindBookmarksPopup(HMENU menu);

// Replaces the entries of both with one per name: a menu item and a button
// with the name as its text (an "&" in a name shows as itself).
void SetBookmarkEntries(HMENU popup, HWND toolbar, const std::vector<std::wstring>& names);

// The first bookmark button's position on the toolbar.
constexpr int kFirstBookmarkButton = 4;
