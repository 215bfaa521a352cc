// Error texts, window texts and ToolHelp snapshots.
#include "system.h"

#include "handles.h"

#include <tlhelp32.h>

// Wraps system queries into strings and plain lists: message texts for error codes, window
// captions, and the processes and modules found in ToolHelp snapshots. The text functions always
// return a string, with a fallback for an unknown code. The snapshot functions clear the caller's
// list first, then fill it, and return an error code apart from it.
std::wstring SystemErrorText(DWORD code, HMODULE messages) {
    wchar_t* buffer = nullptr;
    // With a module given, its message table is searched before the system's.
    const DWORD from = FORMAT_MESSAGE_FROM_SYSTEM | (messages ? FORMAT_MESSAGE_FROM_HMODULE : 0);
    // No arguments are passed for placeholders such as %1, so IGNORE_INSERTS leaves them in the
    // text. The buffer is allocated by the call and must go back through LocalFree.
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | from | FORMAT_MESSAGE_IGNORE_INSERTS, messages, code, 0,
                             reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    std::wstring text = n && buffer ? std::wstring(buffer, n) : L"Error " + std::to_wstring(code) + L".";
    if (buffer) LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.pop_back();
    return text;
}

std::wstring WindowText(HWND window) {
    if (!window) return {};
    std::wstring text(size_t(GetWindowTextLengthW(window)) + 1, L'\0');
    // The reported length can exceed the real one, so the string is cut to the characters copied.
    text.resize(size_t(GetWindowTextW(window, text.data(), int(text.size()))));
    return text;
}

DWORD OpenableProcesses(std::vector<ProcessEntry>& processes) {
    processes.clear();
    CHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return GetLastError();
    PROCESSENTRY32W entry{};
    // ToolHelp rejects an entry whose dwSize is not set.
    entry.dwSize = sizeof entry;
    if (!Process32FirstW(snapshot.Get(), &entry)) return GetLastError();
    do {
        if (_wcsicmp(entry.szExeFile, L"System") == 0) continue;
        // The open is only a test of access. This continue goes to the loop's condition, so the
        // walk still advances to the next process.
        if (!CHandle(OpenProcess(PROCESS_ALL_ACCESS, FALSE, entry.th32ProcessID))) continue;
        processes.push_back({entry.th32ProcessID, entry.cntThreads, entry.dwFlags, entry.szExeFile});
    } while (Process32NextW(snapshot.Get(), &entry));
    return 0;
}

DWORD ProcessModules(DWORD processId, std::vector<ModuleEntry>& modules) {
    modules.clear();
    CHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32, processId));
    if (!snapshot) return GetLastError();
    MODULEENTRY32W entry{};
    entry.dwSize = sizeof entry;
    // When the first call finds nothing, the list stays empty and the answer is still 0.
    for (BOOL more = Module32FirstW(snapshot.Get(), &entry); more; more = Module32NextW(snapshot.Get(), &entry))
        modules.push_back({reinterpret_cast<uintptr_t>(entry.modBaseAddr), uint32_t(entry.modBaseSize),
                           entry.szModule, entry.szExePath});
    return 0;
}
