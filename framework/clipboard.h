// Hands a global memory block to the system clipboard, which then owns it.
#pragma once

#include <windows.h>

class CClipboardSource {
public:
    ~CClipboardSource();
    // Takes ownership of a block allocated with GlobalAlloc(GMEM_MOVEABLE).
    void CacheGlobalData(UINT format, HGLOBAL block);
    // Empties the clipboard and puts the block on it; on success the system
    // owns the block. Returns the Win32 error code (0 on success).
    [[nodiscard]] DWORD SetClipboard(HWND owner);

private:
    UINT format_ = 0;
    HGLOBAL block_ = nullptr;
};
