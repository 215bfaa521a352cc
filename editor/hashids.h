// Resource ids of the Hashes window (plain defines: read by the resource
// compiler too). Row i of the window (0 to 6, the algorithms in their order)
// uses the ids of its column plus i.
#pragma once

#define IDD_HASHES 240

#define IDC_HASH_SCOPE 1300
#define IDC_HASH_TICK 1310         // + row: the algorithm's check box
#define IDC_HASH_VALUE 1320        // + row: its digest (read-only edit)
#define IDC_HASH_MARK 1330         // + row: the "Compare with" mark
#define IDC_HASH_COPY 1340         // + row: "Copy"
#define IDC_HASH_UPPER 1350
#define IDC_HASH_COMPARE 1351
#define IDC_HASH_COMPARE_RESULT 1352
#define IDC_HASH_PROGRESS 1353
#define IDC_HASH_STATUS 1354
#define IDC_HASH_COPY_ALL 1355
#define IDC_HASH_START 1356
#define IDC_HASH_STOP 1357
