// Ids shared by the editors' dialogs and their resources (plain defines: read
// by the resource compiler too).
#pragma once

// The number system radios of every dialog that takes offsets.
#define IDC_SYSTEM_HEX 1099
#define IDC_SYSTEM_DECIMAL 1100

// "What's this?" on a dialog control, and the help texts it shows.
#define IDR_WHATS_THIS 192
#define ID_WHATS_THIS 32960
#define IDS_HELP_MATCH_CASE 61460
#define IDS_HELP_UNICODE 61461
#define IDS_HELP_WHOLE_FILE 61462
#define IDS_HELP_SELECTION 61463
#define IDS_HELP_SPECIFIED_RANGE 61464
#define IDS_HELP_RANGE_DECIMAL 61465
#define IDS_HELP_RANGE_HEX 61466
#define IDS_HELP_BEGINNING 61467
#define IDS_HELP_END 61468
#define IDS_HELP_DOWN_FROM_TOP 61469
#define IDS_HELP_UP_FROM_TOP 61470
#define IDS_HELP_BYTES 61471
#define IDS_HELP_WORDS 61472
#define IDS_HELP_DWORDS 61473
#define IDS_HELP_QWORDS 61474
#define IDS_HELP_OFFSET_HEX 61475
#define IDS_HELP_OFFSET_DECIMAL 61476
#define IDS_HELP_LITTLE_ENDIAN 61477
#define IDS_HELP_BIG_ENDIAN 61478
#define IDS_HELP_LOGICAL 61479
#define IDS_HELP_PHYSICAL 61480
#define IDS_HELP_DOWN_FROM_SELECTION 61481
#define IDS_HELP_UP_FROM_SELECTION 61482
