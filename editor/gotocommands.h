// The Go To and Selection menus' jumps: Go To Offset, Select Bytes, Go To
// Sector, Select Sectors, the MFT record, Move To and Exchange.
#pragma once

#include "editorhost.h"

#include <functional>
#include <optional>

class CGotoCommands : public CEditorCommands {
public:
    // mftStart answers the first byte of the master file table, when the
    // source is an NTFS volume.
    CGotoCommands(IEditorHost& host, std::function<std::optional<uint64_t>()> mftStart);

private:
    void RunSectorDialog(bool selectSectors);
    void MoveOrExchange(bool exchange);

    std::function<std::optional<uint64_t>()> mftStart_;
};
