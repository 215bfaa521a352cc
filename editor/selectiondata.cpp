// Reading the selection through the control, and the commands' messages.
#include "selectiondata.h"

#include "app.h"

#include <algorithm>
#include <new>
#include <string>

// Asks the control for its selection and bytes by message and keeps no state here, so a range is
// only as current as the last call.
bool SelectedRange(HWND hex, uint64_t& start, uint64_t& count) {
    HexSelection selection{};
    SendMessageW(hex, HXM_GETSEL, 0, reinterpret_cast<LPARAM>(&selection));
    if (selection.mode != 3) return false;
    start = std::min(selection.start, selection.end);
    // Both ends are inclusive: 7 dragged back to 4 gives start 4, count 4.
    count = std::max(selection.start, selection.end) - start + 1;
    return true;
}

DWORD ReadHexData(HWND hex, uint64_t offset, void* data, uint64_t count) {
    HexDataBlock block{count, HexSourceKind::Memory, 0, offset, data};
    if (SendMessageW(hex, HXM_READ, 0, reinterpret_cast<LPARAM>(&block)) != 0)
        return block.reserved ? block.reserved : DWORD(ERROR_READ_FAULT);
    // The control lowers count when the data ends early, so a short read fails too.
    return block.count == count ? 0 : DWORD(ERROR_HANDLE_EOF);
}

std::unique_ptr<uint8_t[]> AllocateBytes(uint64_t count) {
    if (count > SIZE_MAX) return nullptr;
    // Zero still allocates one byte, so null always means failure.
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[size_t(count ? count : 1)]);
}

void ShowEditorMessage(HWND owner, const char* text) {
    const std::string narrow(text);
    // Widens char by char, which is right for ASCII only.
    FwMessageBox(owner, std::wstring(narrow.begin(), narrow.end()));
}
