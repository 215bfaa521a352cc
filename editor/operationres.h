// Resource ids of the value, fill and checksum result dialogs (plain defines:
// read by the resource compiler too).
#pragma once

#define IDD_FILL_VALUES 170
#define IDD_OPERATION_VALUE 171
#define IDD_CHECKSUM_RESULT 179

#define IDC_HEX_VALUE 1044        // the value and fill dialogs' hex edit
#define IDC_FILL_RANDOM 1049
#define IDC_OPERATION_TEXT 1053
#define IDC_CHECKSUM_RESULT 1057
#define IDC_CHECKSUM_GO_THERE 1058
#define IDC_CHECKSUM_VALUE 1059
#define IDC_CHECKSUM_COPY_RESULT 1061
#define IDC_CHECKSUM_COPY_VALUE 1062
