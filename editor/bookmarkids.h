// Resource and control ids of the bookmark dialogs (plain defines: read by the
// resource compiler too).
#pragma once

#define IDD_BOOKMARK_NAME 209
#define IDI_BOOKMARK 210
#define IDD_EDIT_BOOKMARKS 211

#define IDC_BOOKMARK_OFFSET 1000
#define IDC_BOOKMARK_NAME 1115
#define IDC_BOOKMARK_LIST 120
#define IDC_BOOKMARK_RENAME 1118
#define IDC_BOOKMARK_DELETE 1119
#define IDC_BOOKMARK_DELETE_ALL 1120
