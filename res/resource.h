// Resource and command ids of the editor (plain defines: read by the resource compiler too).
#pragma once

#include "fwids.h"

#define IDR_MAINFRAME 128
#define IDD_ABOUTBOX 100
#define IDC_ABOUT_ICON 1000
#define IDC_ABOUT_TITLE 1001
#define IDC_ABOUT_VERSION 1002

#define IDR_TREE_MENU 199

// Toolbars (a TOOLBAR and a BITMAP resource each). The frame shows the first
// seven; the checksum strip only lends its images to menus; the tree's and the
// bars popup's strips give their context menus icons.
#define IDR_NAVIGATION 212
#define IDR_SEARCH_BAR 176
#define IDR_SELECTION_BAR 174
#define IDR_FONTS_BAR 172
#define IDR_OPERATIONS_BAR 173
#define IDR_BOOKMARKS_BAR 207
#define IDR_CHECKSUMS_BAR 197
#define IDR_TREE_BAR 200
#define IDR_BARS 133
#define IDR_GO_THERE 187

#define IDD_TIP 103
#define IDC_TIP_STARTUP 1001
#define IDC_TIP_NEXT 1002
#define IDC_TIP_TEXT 1004
#define IDC_TIP_FRAME 1021
#define IDB_TIP_BULB 196

#define IDD_COLORS 189
#define IDC_COLORS_LIST 1078
#define IDC_COLORS_CHANGE 1082
#define IDC_COLORS_SAMPLE 1084
#define IDC_COLORS_DEFAULTS 1085
#define IDB_COLORS_SAMPLE 188

#define ID_TIP_OF_THE_DAY 104
#define ID_TREE_OPEN_FILE 32905
#define ID_TREE_DELETE 32906
#define ID_TREE_OPEN_DRIVE 32908
#define ID_TREE_OPEN_DEVICE 32909
#define ID_TREE_OPEN_PROCESS 32910
#define ID_TREE_EXPAND 32911
#define ID_TREE_COLLAPSE 32912
#define ID_TREE_PROPERTIES 32913
#define ID_TREE_ANALYSIS 32929
#define ID_FILE_CLOSE_ALL 32930

#define ID_VIEW_TREE 32798
#define ID_VIEW_ROW_FIT 32970
#define ID_VIEW_ROW_8 32971
#define ID_VIEW_ROW_16 32972
#define ID_VIEW_ROW_32 32973
#define ID_VIEW_COLUMN_HEADER 32974
#define ID_VIEW_DATA_INSPECTOR 32975
#define ID_VIEW_STATUS_BAR 59393
#define ID_TOOLS_CALCULATOR 32783
#define ID_TOOLS_ANALYSIS 32784
#define ID_HELP_WEB 32845
#define ID_HELP_TOPICS 32846
#define ID_TOOLS_PROPERTIES 32848
#define ID_TOOLS_SPLIT 32858
#define ID_TOOLS_CUSTOMIZE 32868
#define ID_HELP_FORUM 32890
#define ID_TOOLS_UNIFY 32891
#define ID_TOOLS_COMPARE 32976
#define ID_TREE_COMPARE 32990
#define ID_FILE_COMPARE 32991
#define ID_HELP_BUG_REPORT 32915
