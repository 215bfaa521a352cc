// Resource and command ids of the editor (plain defines: read by the resource compiler too).
#pragma once

#include "fwids.h"

#define IDR_MAINFRAME 128
#define IDD_ABOUTBOX 100
#define IDC_ABOUT_ICON 1000
#define IDC_ABOUT_TITLE 1001
#define IDC_ABOUT_VERSION 1002

#define ID_TIP_OF_THE_DAY 104
#define ID_FILE_CLOSE_ALL 32930
