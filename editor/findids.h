// Ids of the Find, Replace and search progress dialogs (plain defines: read
// by the resource compiler too).
#pragma once

#define IDD_FIND 132
#define IDD_REPLACE 182
#define IDD_SEARCH_PROGRESS 158
#define IDI_FIND 203

#define IDC_FIND_DATA 1029
#define IDC_FIND_SIGN 1112
#define IDC_REPLACE_DATA 1066
#define IDC_REPLACE_SIGN 1113
#define IDC_WHERE_SELECTION 1101
#define IDC_WHERE_WHOLE 1102
#define IDC_WHERE_RANGE 1103
#define IDC_WHERE_UP 1104
#define IDC_WHERE_DOWN 1105
#define IDC_RANGE_FROM 1026
#define IDC_RANGE_TO 1027
#define IDC_RANGE_FROM_LABEL 1201
#define IDC_RANGE_TO_LABEL 1202
#define IDC_MATCH_CASE 1024
#define IDC_UNICODE 1031
#define IDC_LITTLE_ENDIAN 1088
#define IDC_BIG_ENDIAN 1089
#define IDC_REPLACE_FIND_NEXT 1067
#define IDC_REPLACE_ONE 1068
#define IDC_REPLACE_ALL 1069
#define IDC_SEARCH_PROGRESS_BAR 1023
