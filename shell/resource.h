// Resource and command ids of the editor (plain defines: read by the resource compiler too).
#pragma once

#include "fwids.h"

#define IDR_MAINFRAME 128
#define IDD_ABOUTBOX 100
#define IDC_ABOUT_ICON 1000
#define IDC_ABOUT_TITLE 1001
#define IDC_ABOUT_VERSION 1002

#define IDR_TREE_MENU 199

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
