// The editors' bookmarks: Add Bookmark, Edit Bookmarks and the jumps, the
// table shown in the frame's Bookmarks menu and toolbar while the view is
// shown, and its registry values ("bk%d.nm", "bk%d.of") under the source's key.
#include "editorview.h"

#include "app.h"
#include "bookmarkdialogs.h"
#include "commands.h"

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

void CEditorView::MapBookmarkCommands() {
    MapTableCommand(ID_BOOKMARK_ADD, [this] { AddBookmark(); });
    MapTableCommand(ID_BOOKMARK_EDIT, [this] { EditBookmarks(); });
    for (UINT id = ID_BOOKMARK_FIRST; id <= ID_BOOKMARK_LAST; ++id)
        MapTableCommand(id, [this, id] { GoToBookmark(id); });
}

void CEditorView::AddBookmark() {
    if (bookmarks_.Count() >= kMaxBookmarks) {
        FwMessageBox(hwnd(), Widen(BookmarkMessageText(BookmarkStatus::Full)));
        return;
    }
    // The control's own selection: the caret moved by keys or a quiet jump
    // is where the user sees the start.
    const uint64_t offset = Selection().start;
    CBookmarkNameDlg dialog(hwnd(), offset, bookmarks_.NextDefaultName());
    if (dialog.DoModal() != IDOK) return;
    if (bookmarks_.Add(offset, dialog.name()) != BookmarkStatus::Ok) return;
    ShowBookmarks();
}

void CEditorView::EditBookmarks() {
    CEditBookmarksDlg dialog(hwnd(), bookmarks_.Items());
    if (dialog.DoModal() != IDOK) return;
    bookmarks_.Assign(dialog.rows());
    ShowBookmarks();
}

void CEditorView::GoToBookmark(UINT command) {
    size_t index = 0;
    if (!bookmarks_.IndexOfCommand(command, index)) return;
    const uint64_t offset = bookmarks_[index].offset;
    // Quiet: the panel keeps the selection it showed.
    HexSelection caret{3, 0, offset, offset};
    Send(HXM_SETSEL, 1, reinterpret_cast<LPARAM>(&caret));
    // A bookmark past the end of data that has since shrunk lands on the last byte.
    SetTop(Selection().start);
}

void CEditorView::ShowBookmarks() const {
    if (!services_.showBookmarks) return;
    std::vector<std::wstring> names;
    names.reserve(bookmarks_.Count());
    for (const Bookmark& b : bookmarks_.Items()) names.push_back(b.name);
    services_.showBookmarks(this, names);
}

void CEditorView::OnBookmarksShown() {
    if (bookmarksShown_) return;
    bookmarksShown_ = true;
    LoadBookmarks();
    ShowBookmarks();
}

void CEditorView::OnBookmarksHidden() {
    if (!bookmarksShown_) return;
    bookmarksShown_ = false;
    StoreBookmarks();
    if (services_.withdrawBookmarks) services_.withdrawBookmarks(this);
}

void CEditorView::LoadBookmarks() {
    const std::optional<SourceKey> source = BookmarkKey();
    if (!source) return;  // the memory editor keeps its table
    bookmarks_.Clear();
    bookmarksLoaded_ = true;
    const CProfile& profile = CFwApp::Get()->Profile();
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, profile.SectionKey(source->section).c_str(), 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return;
    const std::vector<uint8_t> names = ReadValue(key, BookmarkValueName(source->index, L"nm"));
    const std::vector<uint8_t> offsets = ReadValue(key, BookmarkValueName(source->index, L"of"));
    RegCloseKey(key);
    bookmarks_ = DecodeBookmarks(names.data(), names.size(), offsets.data(), offsets.size());
}

void CEditorView::StoreBookmarks() const {
    const std::optional<SourceKey> source = BookmarkKey();
    // Never over values this view has not read: they are not its table yet.
    if (!source || !bookmarksLoaded_) return;
    const CProfile& profile = CFwApp::Get()->Profile();
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, profile.SectionKey(source->section).c_str(), 0, nullptr, 0, KEY_WRITE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    const std::vector<uint8_t> names = EncodeBookmarkNames(bookmarks_);
    const std::vector<uint8_t> offsets = EncodeBookmarkOffsets(bookmarks_);
    const BYTE none = 0;  // an empty table writes two empty values
    RegSetValueExW(key, BookmarkValueName(source->index, L"nm").c_str(), 0, REG_MULTI_SZ,
                   names.empty() ? &none : names.data(), DWORD(names.size()));
    RegSetValueExW(key, BookmarkValueName(source->index, L"of").c_str(), 0, REG_BINARY,
                   offsets.empty() ? &none : offsets.data(), DWORD(offsets.size()));
    RegCloseKey(key);
}
