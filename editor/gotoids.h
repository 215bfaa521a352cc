// Ids of the go-to, selection and Move Data dialogs and their resources
// (plain defines: read by the resource compiler too).
#pragma once

#include "dialogids.h"

#define IDD_GOTO_OFFSET 155
#define IDD_GOTO_SECTOR 157
#define IDD_SELECT_DATA 160
#define IDD_SELECT_SECTORS 162
#define IDD_MOVE_DATA 180

// The dialogs' icons: Go To Offset's own, the others the program's.
#define IDI_GOTO_OFFSET 205
#define IDI_SELECT 128

// Go To Offset
#define IDC_GOTO_VALUE 1000
#define IDC_ORIGIN_BEGINNING 1001
#define IDC_ORIGIN_END 1002
#define IDC_ORIGIN_DOWN 1003
#define IDC_ORIGIN_UP 1039

// The "Values" unit radios
#define IDC_UNIT_BYTES 1097
#define IDC_UNIT_WORDS 1040
#define IDC_UNIT_DWORDS 1041
#define IDC_UNIT_QWORDS 1098

// Select Data
#define IDC_SELECT_FROM 1026
#define IDC_SELECT_TO 1027

// The sector dialogs' addressing radios
#define IDC_ADDRESS_LOGICAL 1051
#define IDC_ADDRESS_PHYSICAL 1002

// Go To Sector
#define IDC_SECTOR_LOGICAL 1008
#define IDC_SECTOR_CYLINDER 1009
#define IDC_SECTOR_TRACK 1010
#define IDC_SECTOR_SECTOR 1011

// Select Sectors: From and To
#define IDC_FROM_LOGICAL 1106
#define IDC_FROM_CYLINDER 1107
#define IDC_FROM_TRACK 1108
#define IDC_FROM_SECTOR 1109
#define IDC_TO_LOGICAL 1012
#define IDC_TO_CYLINDER 1018
#define IDC_TO_TRACK 1019
#define IDC_TO_SECTOR 1020

// The labels of the sector fields, enabled and disabled with them.
#define IDC_LABEL_LOGICAL 1200
#define IDC_LABEL_CYLINDER 1201
#define IDC_LABEL_TRACK 1202
#define IDC_LABEL_SECTOR 1203
#define IDC_LABEL_FROM_LOGICAL 1204
#define IDC_LABEL_FROM_CYLINDER 1205
#define IDC_LABEL_FROM_TRACK 1206
#define IDC_LABEL_FROM_SECTOR 1207
#define IDC_LABEL_TO_LOGICAL 1208
#define IDC_LABEL_TO_CYLINDER 1209
#define IDC_LABEL_TO_TRACK 1210
#define IDC_LABEL_TO_SECTOR 1211

// Move Data
#define IDC_MOVE_TEXT 1064
#define IDC_MOVE_OFFSET 1000
