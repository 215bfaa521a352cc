// The editors' bookmarks: Add Bookmark, Edit Bookmarks and the jumps, the
// table shown in the frame's Bookmarks menu and toolbar while the view is
// shown, and its registry values ("bk%d.nm", "bk%d.of") under the source's key.
#include "bookmarkcommands.h"

#include "app.h"
#include "bookmarkdialogs.h"
#include "commands.h"
#include "handles.h"

#include <cstring>

namespace {

std::wstring BookmarkValueName(int32_t index, const wchar_t* suffix) {
    return L"bk" + std::to_wstring(index) + L"." + suffix;
}

std::wstring Widen(const char* text) { return std::wstring(text, text + strlen(text)); }

// A value of any type, read by first asking its size; nothing when missing.
std::vector<uint8_t> ReadValue(HKEY key, const std::wstring& name) {
    DWORD size = 0;
    if (RegQueryValueExW(key, name.c_str(), nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) return {};
    std::vector<uint8_t> bytes(size);
    if (size && RegQueryValueExW(key, name.c_str(), nullptr, nullptr, bytes.data(), &size) != ERROR_SUCCESS)
        return {};
    bytes.resize(size);
    return bytes;
}

}  // namespace

CBookmarkCommands::CBookmarkCommands(IEditorHost& host, BookmarkShelf shelf)
    : CEditorCommands(host), shelf_(std::move(shelf)) {
    MapTableCommand(ID_BOOKMARK_ADD, [this] { Add(); });
    MapTableCommand(ID_BOOKMARK_EDIT, [this] { Edit(); });
    for (UINT id = ID_BOOKMARK_FIRST; id <= ID_BOOKMARK_LAST; ++id)
        MapTableCommand(id, [this, id] { GoTo(id); });
}

void CBookmarkCommands::Add() {
    if (table_.Count() >= kMaxBookmarks) {
        FwMessageBox(host_.Owner(), Widen(BookmarkMessageText(BookmarkStatus::Full)));
        return;
    }
    // The control's own selection: the caret moved by keys or a quiet jump
    // is where the user sees the start.
    const uint64_t offset = host_.Selection().start;
    CBookmarkNameDlg dialog(host_.Owner(), offset, table_.NextDefaultName());
    if (dialog.DoModal() != IDOK) return;
    if (table_.Add(offset, dialog.name()) != BookmarkStatus::Ok) return;
    Show();
}

void CBookmarkCommands::Edit() {
    CEditBookmarksDlg dialog(host_.Owner(), table_.Items());
    if (dialog.DoModal() != IDOK) return;
    table_.Assign(dialog.rows());
    Show();
}

void CBookmarkCommands::GoTo(UINT command) {
    size_t index = 0;
    if (!table_.IndexOfCommand(command, index)) return;
    const uint64_t offset = table_[index].offset;
    // Quiet: the panel keeps the selection it showed.
    HexSelection caret{3, 0, offset, offset};
    host_.Send(HXM_SETSEL, 1, reinterpret_cast<LPARAM>(&caret));
    // A bookmark past the end of data that has since shrunk lands on the last byte.
    host_.SetTop(host_.Selection().start);
}

void CBookmarkCommands::Show() const {
    if (!shelf_.show) return;
    std::vector<std::wstring> names;
    names.reserve(table_.Count());
    for (const Bookmark& b : table_.Items()) names.push_back(b.name);
    shelf_.show(names);
}

void CBookmarkCommands::OnShown() {
    if (shown_) return;
    shown_ = true;
    Load();
    Show();
}

void CBookmarkCommands::OnHidden() {
    if (!shown_) return;
    shown_ = false;
    Store();
    if (shelf_.withdraw) shelf_.withdraw();
}

std::optional<SourceKey> CBookmarkCommands::Key() const { return shelf_.key ? shelf_.key() : std::nullopt; }

void CBookmarkCommands::Load() {
    const std::optional<SourceKey> source = Key();
    if (!source) return;  // the memory editor keeps its table
    table_.Clear();
    loaded_ = true;
    const CProfile& profile = CFwApp::Get()->Profile();
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, profile.SectionKey(source->section).c_str(), 0, KEY_READ, &opened) !=
        ERROR_SUCCESS)
        return;
    const CRegKey key(opened);
    const std::vector<uint8_t> names = ReadValue(key.Get(), BookmarkValueName(source->index, L"nm"));
    const std::vector<uint8_t> offsets = ReadValue(key.Get(), BookmarkValueName(source->index, L"of"));
    table_ = DecodeBookmarks(names.data(), names.size(), offsets.data(), offsets.size());
}

void CBookmarkCommands::Store() const {
    const std::optional<SourceKey> source = Key();
    // Never over values this view has not read: they are not its table yet.
    if (!source || !loaded_) return;
    const CProfile& profile = CFwApp::Get()->Profile();
    HKEY created = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, profile.SectionKey(source->section).c_str(), 0, nullptr, 0, KEY_WRITE,
                        nullptr, &created, nullptr) != ERROR_SUCCESS)
        return;
    const CRegKey key(created);
    const std::vector<uint8_t> names = EncodeBookmarkNames(table_);
    const std::vector<uint8_t> offsets = EncodeBookmarkOffsets(table_);
    const BYTE none = 0;  // an empty table writes two empty values
    RegSetValueExW(key.Get(), BookmarkValueName(source->index, L"nm").c_str(), 0, REG_MULTI_SZ,
                   names.empty() ? &none : names.data(), DWORD(names.size()));
    RegSetValueExW(key.Get(), BookmarkValueName(source->index, L"of").c_str(), 0, REG_BINARY,
                   offsets.empty() ? &none : offsets.data(), DWORD(offsets.size()));
}
