// Prints what a user reads in the windows of this desktop that have a given
// caption: the caption, then the text of each child control (list box items
// one by one), one per line, in UTF-8. The journeys read message boxes and
// logs with it. Usage: wintext CAPTION   (exit code 1 when no window has it)
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

void Print(const std::wstring& text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(size_t(n > 0 ? n : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), bytes.data(), n, nullptr, nullptr);
    std::printf("%s\n", bytes.c_str());
}

std::wstring TextOf(HWND window) {
    // WM_GETTEXT reaches windows of other processes, unlike GetWindowText.
    const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(size_t(length > 0 ? length : 0) + 1, L'\0');
    const LRESULT got = SendMessageW(window, WM_GETTEXT, WPARAM(text.size()), reinterpret_cast<LPARAM>(text.data()));
    text.resize(size_t(got > 0 ? got : 0));
    return text;
}

BOOL CALLBACK PrintChild(HWND child, LPARAM) {
    wchar_t kind[32] = {};
    GetClassNameW(child, kind, 32);
    if (_wcsicmp(kind, L"ListBox") == 0) {
        const LRESULT count = SendMessageW(child, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            const LRESULT length = SendMessageW(child, LB_GETTEXTLEN, WPARAM(i), 0);
            std::wstring item(size_t(length > 0 ? length : 0) + 1, L'\0');
            SendMessageW(child, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(item.data()));
            item.resize(size_t(length > 0 ? length : 0));
            Print(item);
        }
        return TRUE;
    }
    const std::wstring text = TextOf(child);
    if (!text.empty() && IsWindowVisible(child)) Print(text);
    return TRUE;
}

}  // namespace

struct Search {
    std::wstring caption;
    std::vector<HWND> found;
};

BOOL CALLBACK Match(HWND window, LPARAM out) {
    auto* search = reinterpret_cast<Search*>(out);
    if (IsWindowVisible(window) && TextOf(window) == search->caption) search->found.push_back(window);
    return TRUE;
}

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc != 2) {
        std::fprintf(stderr, "usage: wintext CAPTION\n");
        return 2;
    }
    Search search{argv[1], {}};
    LocalFree(argv);
    EnumWindows(&Match, reinterpret_cast<LPARAM>(&search));
    for (HWND window : search.found) {
        Print(TextOf(window));
        EnumChildWindows(window, &PrintChild, 0);
    }
    return search.found.empty() ? 1 : 0;
}
