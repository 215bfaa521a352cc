// Tree items to pseudo-paths, the recent-files list and the first tree width.
#include "treepaths.h"

#include "docentry.h"

#include <algorithm>
#include <cwctype>

namespace {

// C atoi on the text from `at` (0 when it is shorter).
int NumberAt(const std::wstring& text, size_t at) {
    // The text can end before the number does. "Partition" alone is 9 characters, so reading from
    // index 10 lands here instead of past the end.
    if (at >= text.size()) return 0;
    size_t i = at;
    while (i < text.size() && std::iswspace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    long long value = 0;
    // The bound on `value` stops the loop after nine significant digits, so the result is at most
    // 999999999 and fits an int. "1234567890" gives 123456789.
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9' && value < 100000000; ++i) value = value * 10 + (text[i] - L'0');
    return int(negative ? -value : value);
}

// Tree texts count drives from 1 and device names count from 0: d = 1 gives PhysicalDrive0.
std::wstring Drive(int d) { return L"\\\\.\\PhysicalDrive" + std::to_wstring(d - 1); }

// Equal lengths are checked first, so one index serves both strings in the loop.
bool EqualNoCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(a[i]) != std::towlower(b[i])) return false;
    return true;
}

}  // namespace

// Each result is a display part followed by backslash-separated fields: two numbers, then the
// device, file or module name. A number that does not apply is written as -1.
std::wstring TreePseudoPath(const TreeItem& item, TreeAction action) {
    const std::wstring& t = item.text;
    const wchar_t* kind = action == TreeAction::Properties ? L"PROPERTIES: " : L"ANALYSIS: ";
    if (StartsWith(t, L"Partition")) {
        // "Hard Drive " is 11 characters and "Partition " is 10, so these indexes are where the
        // numbers start. Parent "Hard Drive 1" with "Partition 2" gives d = 1, p = 2 and the
        // number fields 0 and 2.
        const int d = NumberAt(item.parentText, 11), p = NumberAt(t, 10);
        const std::wstring fields = L"\\" + std::to_wstring(d - 1) + L"\\" + std::to_wstring(p) + L"\\" + Drive(d);
        if (action == TreeAction::Open)
            return L"\\\\.\\HDD: " + std::to_wstring(d) + L" PART: " + std::to_wstring(p) + fields;
        // This form has no blank after "HDD:" and "PART:", while the Open form has one. Code that
        // matches these strings must expect both.
        return L"\\\\.\\" + std::wstring(kind) + L"HDD:" + std::to_wstring(d) + L" PART:" + std::to_wstring(p) + fields;
    }
    if (StartsWith(t, L"Hard Drive")) {
        const int d = NumberAt(t, 11);
        const std::wstring rest = std::to_wstring(d) + L"\\" + std::to_wstring(d - 1) + L"\\-1\\" + Drive(d);
        return action == TreeAction::Open ? L"\\\\.\\HDD: " + rest : L"\\\\.\\" + std::wstring(kind) + L"HDD: " + rest;
    }
    // Only the letter and colon are kept, so a volume label after them does not reach the path.
    if (t.size() >= 2 && t[1] == L':') {
        const std::wstring drive = t.substr(0, 2);
        const std::wstring rest = L"DISK: " + drive + L"\\-1\\-1\\\\\\.\\" + drive;
        return action == TreeAction::Open ? L"\\\\.\\" + rest : L"\\\\.\\" + std::wstring(kind) + rest;
    }
    if (item.isRecentFile) {
        const std::wstring rest = t + L"\\" + std::to_wstring(item.recentPosition) + L"\\-1\\" + item.recentPath;
        return action == TreeAction::Open ? L"\\\\.\\MRU: " + rest : L"\\\\.\\" + std::wstring(kind) + rest;
    }
    if (item.isModule && action == TreeAction::Open) {
        const std::wstring pid = std::to_wstring(item.processId);
        return L"\\\\.\\PID: " + pid + L"/" + t + L"\\" + pid + L"\\-1\\" + t;
    }
    return L"";
}

bool CRecentList::Contains(const std::wstring& path) const {
    for (const std::wstring& p : paths_)
        if (EqualNoCase(p, path)) return true;
    return false;
}

namespace {
// "C:\dir\name" or "\\server\share\name": a path that names one file
// wherever the program runs (a bare name would depend on the current folder).
bool AbsoluteFilePath(const std::wstring& path) {
    auto slash = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    if (path.size() >= 3 && std::iswalpha(path[0]) && path[1] == L':' && slash(path[2])) return true;
    // A dot or question mark after two slashes marks a device path, which is how pseudo-paths stay
    // out of the list.
    return path.size() >= 3 && slash(path[0]) && slash(path[1]) && !slash(path[2]) && path[2] != L'.' &&
           path[2] != L'?';
}
}  // namespace

int FirstTreeWidth(int namesWidth, int windowWidth, int minimum) {
    // The window's third wins over the minimum: names 120, minimum 200 and window 450 give 150.
    // The inner max with 0 keeps a negative window width from giving a negative result.
    return std::min(std::max(namesWidth, minimum), std::max(windowWidth / 3, 0));
}

bool CRecentList::Add(const std::wstring& path) {
    // False means the list is unchanged. A path already listed keeps its place and is not moved to
    // the end.
    if (!AbsoluteFilePath(path) || Contains(path)) return false;
    paths_.push_back(path);
    return true;
}

void CRecentList::Remove(size_t index) {
    // An index past the end is ignored. After a removal the later entries move down by one, so
    // indexes held by a caller shift.
    if (index < paths_.size()) paths_.erase(paths_.begin() + long(index));
}
