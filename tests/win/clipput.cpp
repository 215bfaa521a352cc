// kiv_clip_put TEXT: puts TEXT on the system clipboard as Unicode text, as
// another program would, and ends. The clipboard tests' other process.
#include <windows.h>

#include <shellapi.h>

#include <cstring>
#include <cwchar>

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 2) return 2;
    const size_t size = (wcslen(argv[1]) + 1) * sizeof(wchar_t);
    HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!text) return 1;
    memcpy(GlobalLock(text), argv[1], size);
    GlobalUnlock(text);
    if (!OpenClipboard(nullptr)) return 1;
    EmptyClipboard();
    const bool put = SetClipboardData(CF_UNICODETEXT, text) != nullptr;
    CloseClipboard();
    LocalFree(argv);
    return put ? 0 : 1;
}
