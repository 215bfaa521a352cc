// Registration of the hex control's window class and the shared clipboard.
#include "hexcontrol.h"

#include <cstdlib>
#include <cwchar>

namespace {
// Keeps one clipboard block for the whole process and registers the window class of the hex
// control. HexRegisterClass creates the block on first use and HexUnregisterClass frees it, so
// pointers from HexSharedClipboard are valid only between the two. The source reference is held
// beside the block and released with it.
HexPathBlock* g_clipboard = nullptr;
HexSourceRef g_clipboardSource;

void FreeClipboard() {
    g_clipboardSource.reset();
    if (!g_clipboard) return;
    // The data comes from calloc and the block from new, so each needs its own release; code that
    // replaces the data must stay with the C allocator.
    free(g_clipboard->block.data);
    delete g_clipboard;
    g_clipboard = nullptr;
}
}  // namespace

HexPathBlock* HexSharedClipboard() { return g_clipboard; }

HexSourceRef& HexClipboardSource() { return g_clipboardSource; }

DWORD HexRegisterClass(DWORD platform) {
    if (platform != 1 && platform != 2 && platform != 4) return 0;
    if (!g_clipboard) {
        // An empty clipboard holds a one-byte buffer that copies grow.
        void* buffer = calloc(1, 1);
        if (!buffer) return ERROR_NOT_ENOUGH_MEMORY;
        g_clipboard = new HexPathBlock{};
        g_clipboard->block.kind = HexSourceKind::Memory;
        g_clipboard->block.data = buffer;
    }
    WNDCLASSEXW wc{sizeof wc};
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC | CS_GLOBALCLASS;
    wc.lpfnWndProc = &HexWndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kHexClassName;
    if (RegisterClassExW(&wc)) return 0;
    DWORD error = GetLastError();
    // A repeated registration counts as success, and the clipboard's content survives it.
    return error == ERROR_CLASS_ALREADY_EXISTS ? 0 : error;
}

void HexUnregisterClass() {
    UnregisterClassW(kHexClassName, GetModuleHandleW(nullptr));
    FreeClipboard();
}

bool HexIsOpenedFile(HWND hex, const wchar_t* path) {
    wchar_t name[32] = {};
    // The class is checked first, because only a window of this class is taken to keep a
    // CHexControl pointer in its user data.
    if (!path || !GetClassNameW(hex, name, 32) || wcscmp(name, kHexClassName) != 0) return false;
    const auto* control = reinterpret_cast<const CHexControl*>(GetWindowLongPtrW(hex, GWLP_USERDATA));
    const HexSourceRef& source = control ? control->OpenedSource() : HexSourceRef();
    return source && source->kind() == HexSourceKind::File && SourceReadsPath(*source, path);
}
