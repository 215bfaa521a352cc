// Loading the HTML Help viewer and calling it.
#include "htmlhelp.h"

namespace {
// Finds the HTML Help viewer's entry point once, keeps the answer in function statics, and passes
// each help call to it, or to the hook when one is set.
HtmlHelpHook g_hook;
}

HtmlHelpEntry LoadHtmlHelp() {
    static bool tried = false;
    static HtmlHelpEntry entry = nullptr;
    if (tried) return entry;
    tried = true;
    wchar_t path[261] = {};
    // RegQueryValueW counts in bytes: 522 less 2 leaves 520, so the last of the 261 characters
    // stays zero and ends the string.
    LONG size = sizeof path - sizeof(wchar_t);
    HMODULE module = nullptr;
    if (RegQueryValueW(HKEY_CLASSES_ROOT, L"CLSID\\{ADB880A6-D8FF-11CF-9377-00AA003B7A11}\\InprocServer32", path,
                       &size) == ERROR_SUCCESS &&
        path[0])
        module = LoadLibraryW(path);
    if (!module) module = LoadLibraryW(L"hhctrl.ocx");
    // The paths are UTF-16: the wide entry, never the ANSI one (ordinal 14).
    if (module) entry = reinterpret_cast<HtmlHelpEntry>(reinterpret_cast<void*>(GetProcAddress(module, "HtmlHelpW")));
    return entry;
}

void ShowHtmlHelp(HWND owner, const std::wstring& file, UINT command, DWORD_PTR data) {
    HtmlHelpEntry entry = LoadHtmlHelp();
    if (!entry) return;
    // A hook is reached only after a successful load, so it receives a real entry.
    if (g_hook) g_hook(entry, owner, file, command, data);
    else entry(owner, file.c_str(), command, data);
}

void SetHtmlHelpHook(HtmlHelpHook hook) { g_hook = std::move(hook); }
