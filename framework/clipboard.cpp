// Clipboard hand-over.
#include "clipboard.h"

// Holds one global memory block from CacheGlobalData until SetClipboard hands it over, and frees
// it if that never succeeds or another block replaces it.
CClipboardSource::~CClipboardSource() {
    if (block_) GlobalFree(block_);
}

void CClipboardSource::CacheGlobalData(UINT format, HGLOBAL block) {
    if (block_) GlobalFree(block_);
    format_ = format;
    block_ = block;
}

DWORD CClipboardSource::SetClipboard(HWND owner) {
    if (!block_) return ERROR_INVALID_PARAMETER;
    // Another program may hold the clipboard for a moment.
    BOOL opened = FALSE;
    // Ten tries with 20 ms pauses, so the calling thread can block for about 200 ms.
    for (int attempt = 0; attempt < 10 && !(opened = OpenClipboard(owner)); ++attempt) Sleep(20);
    if (!opened) return GetLastError() ? GetLastError() : ERROR_ACCESS_DENIED;
    DWORD error = ERROR_SUCCESS;
    // SetClipboardData takes the block only on success; after a failure block_ stays set for
    // another try or the destructor.
    if (!EmptyClipboard() || !SetClipboardData(format_, block_))
        error = GetLastError() ? GetLastError() : ERROR_ACCESS_DENIED;
    else
        block_ = nullptr;  // the system owns it now
    CloseClipboard();
    return error;
}
