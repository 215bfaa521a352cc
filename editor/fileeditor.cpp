// The file editor: a file by path, or a new empty document; the position
// record per recent-list place; Save and Save As through a new file.
#include "editors.h"

#include "saving.h"

CFileEditor::CFileEditor(CDocEntry entry, EditorServices services)
    : CEditorView(ContentKind::FileEditor, entry, std::move(services), EditorVariant::File, entry.path,
                  StartsWith(entry.name, L"MRU:") ? entry.number : 0) {}

void CFileEditor::FirstUpdate() {
    if (!path_.empty()) {
        if (const LRESULT error = Send(HXM_OPEN, 0, reinterpret_cast<LPARAM>(path_.c_str()))) {
            ShowSystemError(DWORD(error));
            return;
        }
    }
    panel()->CheckRadixButton();
    RestorePosition(FileSourceKey(index_));
    if (path_.empty()) {
        uint8_t zero = 0;
        HexDataBlock block{};
        block.kind = HexSourceKind::Heap;
        block.count = 0;
        block.data = &zero;
        Send(HXM_OPENMEMORY, 0, reinterpret_cast<LPARAM>(&block));
    }
    RefreshPage();
}

std::wstring CFileEditor::ChangePrompt() const { return FileChangePrompt(path_); }

void CFileEditor::StoreOnDestroy() {
    StorePosition(FileSourceKey(index_));
    StoreBookmarks();
}

std::optional<SourceKey> CFileEditor::BookmarkKey() const { return FileSourceKey(index_); }

bool CFileEditor::Save() {
    if (path_.empty()) {  // a new document gets its name first
        SaveAs();
        return !Modified();
    }
    return SaveFile(hwnd(), hex(), path_);
}

void CFileEditor::SaveAs() {
    const std::wstring chosen = AskSaveAsPath(hwnd(), path_);
    if (chosen.empty() || !SaveFile(hwnd(), hex(), chosen)) return;
    if (chosen == path_) return;
    path_ = chosen;
    if (services_.fileRenamed) services_.fileRenamed(*this, chosen);
}
