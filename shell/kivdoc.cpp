// The document's entry list: opening, re-selecting, closing, Close All, Exit
// and File > New.
#include "kivdoc.h"

#include "app.h"
#include "contentview.h"
#include "resource.h"

#include <commdlg.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace {

// Keeps the list of open entries, the current entry and its index, and tells the views when any of
// them changes. An open request is parsed, matched against the list, and either selects an
// existing tab or appends an entry and returns true so that the framework makes its view. The hint
// given to UpdateAllViews tells the tab view what to do: 0 selects the current tab, a positive
// value removes tab hint - 1, and the negative constants refresh captions. Closing asks the
// content views first, then removes view, tab and entry in that order.
std::optional<std::wstring> AskNewFileName(HWND owner) {
    std::vector<wchar_t> file(768, L'\0');
    std::vector<wchar_t> title(768, L'\0');
    OPENFILENAMEW ofn{sizeof ofn};
    ofn.hwndOwner = owner;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = DWORD(file.size());
    ofn.lpstrFileTitle = title.data();
    ofn.nMaxFileTitle = DWORD(title.size());
    ofn.lpstrTitle = L"Create New File";
    // An existing file would be emptied: the dialog asks before it is chosen.
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    if (!GetSaveFileNameW(&ofn)) return std::nullopt;
    return std::wstring(file.data());
}

}  // namespace

// Only a full disk has its own text; every other errno shares the general one.
const wchar_t* NewFileErrorText(int error) {
    return error == ENOSPC ? L"Not enought free space" : L"Unknown error was detected";
}

CKivDoc::CKivDoc() : chooseNewFile(&AskNewFileName) {
    MapCommand(ID_FILE_CLOSE, [this] { OnCloseDocument(); });
    MapCommand(ID_FILE_CLOSE_ALL, [this] { CloseAll(); });
    MapCommand(ID_APP_EXIT, [this] { Exit(); });
    // Close needs a content view to act on; Close All an open entry.
    MapUpdate(ID_FILE_CLOSE, [this](CCmdUI& ui) {
        CFrameWnd* frame = GetFrame();
        // With the tree or the tab view active the cast fails and Close is disabled.
        ui.Enable(frame && dynamic_cast<CContentView*>(frame->GetActiveView()) != nullptr);
    });
    MapUpdate(ID_FILE_CLOSE_ALL, [this](CCmdUI& ui) { ui.Enable(!entries_.empty()); });
}

HWND CKivDoc::Owner() const { return GetFrame() ? GetFrame()->hwnd() : nullptr; }

// Must follow each change to entries_ or current_. Entries are compared by address, which stays
// valid when the vector grows because each is held by a unique_ptr. The index is -1 when nothing
// is current.
void CKivDoc::RecomputeIndex() {
    currentIndex_ = -1;
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].get() == current_) currentIndex_ = int(i);
}

CDocEntry* CKivDoc::FindEntry(const CDocEntry& entry) const {
    for (const auto& open : entries_)
        if (SameEntry(*open, entry)) return open.get();
    return nullptr;
}

void CKivDoc::SetPathName(const std::wstring& path, bool) {
    // The framework's own recent-file list is not used: the tree keeps its own.
    CDocument::SetPathName(path, false);
    // The copies in own_ let the getters still answer after the last entry has closed. Number and
    // part are refreshed only while an entry is current.
    own_.path = path;
    if (current_) {
        own_.name = current_->name;
        own_.number = current_->number;
        own_.part = current_->part;
    }
}

std::wstring CKivDoc::GetEntryName() const { return current_ ? current_->name : own_.name; }
std::wstring CKivDoc::GetEntryPath() const { return current_ ? current_->path : own_.path; }
int32_t CKivDoc::GetEntryNumber() const { return current_ ? current_->number : own_.number; }
int32_t CKivDoc::GetEntryPart() const { return current_ ? current_->part : own_.part; }

// True asks the framework for a new view; false means the request was refused or was met by
// selecting an open tab.
bool CKivDoc::OnOpenDocument(const std::wstring& pseudoPath) {
    // An item on the command line takes the place of the framework's
    // start-up request: every later File > New is the user's.
    startupHandled_ = true;
    if (pseudoPath.empty()) return false;
    CDocEntry entry = ParseEntry(pseudoPath);
    // A request without a path is completed with the help of the current entry, so it is refused
    // when that cannot be done.
    if (entry.path.empty() && !CompleteEntry(entry, current_)) return false;
    // Every entry needs a view under its tab: a kind nobody can show is refused.
    if (ChooseContentKind(entry) == ContentKind::None) {
        FwMessageBox(Owner(), L"Cannot open \"" + pseudoPath + L"\": no view can show an item named \"" +
                                  entry.name + L"\".");
        return false;
    }

    if (CDocEntry* open = FindEntry(entry)) {
        // Already open: only its tab is selected; failure keeps the framework
        // from creating another view.
        current_ = open;
        RecomputeIndex();
        SetTitle(entry.name);
        SetPathName(open->path, false);
        // Hint 0 makes the tab view select the tab at CurrentIndex.
        UpdateAllViews(nullptr, 0);
        return false;
    }
    // Tested after the search above, so an item that is already open can still be selected when
    // the list is full.
    if (entries_.size() >= kMaxOpenEntries) {
        FwMessageBox(Owner(), L"Too many items are open: at most " + std::to_wstring(kMaxOpenEntries) +
                                  L" can be open at once. Close some of them and try again.");
        return false;
    }

    // Kept so that refuse can put everything back if the file turns out not to open.
    CDocEntry* previous = current_;
    const std::wstring previousTitle = GetTitle();
    const std::wstring previousPath = GetPathName();
    // The title is taken before the entry is moved into the list, which leaves its strings
    // unspecified.
    SetTitle(entry.name);
    entries_.push_back(std::make_unique<CDocEntry>(std::move(entry)));
    current_ = entries_.back().get();
    RecomputeIndex();

    // Undoes the append. pop_back destroys the entry current_ points to, so current_ must go back
    // to the previous one before the index, title and path are set again.
    auto refuse = [&] {
        entries_.pop_back();
        current_ = previous;
        RecomputeIndex();
        SetTitle(previous ? previous->name : previousTitle);
        SetPathName(previous ? previous->path : previousPath, false);
        return false;
    };
    if (StartsWithNoCase(current_->name, L"FILE")) {
        SetPathName(current_->path, true);
        if (!CheckFileOpens(current_->path)) return refuse();
        SetPathName(current_->path, false);
    } else if (StartsWithNoCase(current_->name, L"MRU")) {
        // A recent file moved or deleted since is reported, never made anew.
        if (GetFileAttributesW(current_->path.c_str()) == INVALID_FILE_ATTRIBUTES) {
            // Read at once, before another system call can overwrite it.
            const DWORD error = GetLastError();
            FwMessageBox(Owner(), L"Cannot open \"" + current_->path + L"\".\n" + SystemErrorText(error));
            return refuse();
        }
    }
    return true;
}

void CKivDoc::SelectEntry(int index) {
    // A tab index of -1 or one past the list is ignored.
    if (index < 0 || size_t(index) >= entries_.size()) return;
    const CDocEntry& picked = *entries_[size_t(index)];
    current_ = FindEntry(picked);
    RecomputeIndex();
    SetTitle(picked.name);
    SetPathName(picked.path, false);
    UpdateAllViews(nullptr, 0);
}

// The view leaves the document's list before its window goes, so later updates do not reach it.
// The object itself belongs to the tab control, which frees it when the tab is removed.
void CKivDoc::RemoveContentView(CView* view) {
    view->ShowWindow(SW_HIDE);
    RemoveView(view);
    view->DestroyWindow();
}

void CKivDoc::OnCloseDocument() {
    if (entries_.empty()) {
        CDocument::OnCloseDocument();  // only reached from Exit: ends the program
        return;
    }
    CFrameWnd* frame = GetFrame();
    auto* view = frame ? dynamic_cast<CContentView*>(frame->GetActiveView()) : nullptr;
    if (!view) return;  // the tree or the tab view is active
    if (currentIndex_ < 0) {
        // Should not happen; the entry the tabs show first becomes current again.
        FwMessageBox(Owner(), L"Document index < 0");
        current_ = entries_.front().get();
        RecomputeIndex();
        SetTitle(current_->name);
        SetPathName(current_->path, false);
        UpdateAllViews(nullptr, 0);
        return;
    }
    // Asked before anything changes, so a refusal leaves the view, tab and entry as they were.
    if (!view->CanClose()) return;
    RemoveContentView(view);
    const int i = currentIndex_;
    // The index is sent plus one because 0 already means a plain refresh: closing entry 2 sends 3,
    // and the tab view removes tab 2.
    UpdateAllViews(nullptr, LPARAM(i) + 1);
    entries_.erase(entries_.begin() + i);
    // The entry that moves into the gap becomes current, or the new last one. Of three entries,
    // closing 1 selects the former 2; closing 2 gives min(2, 1) = 1.
    current_ = entries_.empty() ? nullptr : entries_[std::min(size_t(i), entries_.size() - 1)].get();
    RecomputeIndex();
    if (current_) {
        SetTitle(current_->name);
        SetPathName(current_->path, false);
    }
    UpdateAllViews(nullptr, 0);
}

bool CKivDoc::CloseAll() {
    // A copy, since RemoveContentView changes the document's own list during the loop.
    std::vector<CView*> views = Views();
    for (CView* view : views) {
        auto* content = dynamic_cast<CContentView*>(view);
        if (!content) continue;
        if (!content->CanClose()) {
            // This view and those after it stay; the one shown first becomes current.
            current_ = entries_.empty() ? nullptr : entries_.front().get();
            RecomputeIndex();
            if (current_) {
                SetTitle(current_->name);
                SetPathName(current_->path, false);
            }
            UpdateAllViews(nullptr, 0);
            return false;
        }
        RemoveContentView(view);
        // Hint 1 removes tab 0, and the first entry goes with it, so tabs and entries shrink
        // together from the front.
        UpdateAllViews(nullptr, 1);
        if (!entries_.empty()) entries_.erase(entries_.begin());
    }
    entries_.clear();
    current_ = nullptr;
    currentIndex_ = -1;
    return true;
}

// The entry is found through the view's present one, so this must run before the view takes the
// new name. An unknown view changes nothing.
void CKivDoc::RenameEntry(CContentView& view, const std::wstring& path) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const auto& entry) { return SameEntry(*entry, view.entry()); });
    if (it == entries_.end()) return;
    CDocEntry renamed = ParseEntry(path);
    // Only name and path come from the new file; number and part carry over.
    renamed.number = (*it)->number;
    renamed.part = (*it)->part;
    **it = renamed;
    // List and view must hold the same entry, since FrameTitle and later renames match them with
    // SameEntry.
    view.SetEntry(renamed);
    // The entry was overwritten in place, so current_ still points to it. Renaming a background
    // entry leaves the title alone.
    if (current_ == it->get()) {
        SetTitle(renamed.name);
        SetPathName(renamed.path, false);
        if (CFrameWnd* frame = GetFrame()) frame->UpdateFrameTitle();
    }
    UpdateAllViews(nullptr, kHintEntryRenamed);
}

void CKivDoc::ChangesMarked() {
    UpdateAllViews(nullptr, kHintChangesMarked);
    if (CFrameWnd* frame = GetFrame()) frame->UpdateFrameTitle();
}

std::wstring CKivDoc::FrameTitle() const {
    if (!current_) return GetTitle();
    for (CView* view : Views()) {
        auto* content = dynamic_cast<CContentView*>(view);
        // The star is added to the returned text and not stored in the title, so it disappears
        // once the view reports no changes.
        if (content && SameEntry(content->entry(), *current_) && content->HasChanges()) return GetTitle() + L"*";
    }
    return GetTitle();
}

void CKivDoc::DeleteContents() {
    entries_.clear();
    current_ = nullptr;
    currentIndex_ = -1;
}

// Works in two passes: all content views are asked before the first is removed, so a refusal
// leaves every tab open. CloseAll, in contrast, closes views as it goes.
void CKivDoc::Exit() {
    std::vector<CView*> views = Views();
    std::vector<CContentView*> agreed;
    for (CView* view : views) {
        auto* content = dynamic_cast<CContentView*>(view);
        if (!content) continue;
        if (!content->CanClose()) {
            // Views that had already agreed are told that the exit is off.
            for (CContentView* other : agreed) other->CloseCancelled();
            return;
        }
        agreed.push_back(content);
    }
    for (CView* view : views) {
        if (!dynamic_cast<CContentView*>(view)) continue;
        view->ShowWindow(SW_HIDE);
        RemoveView(view);
    }
    // The list must be empty by now: OnCloseDocument ends the program only then, and otherwise
    // closes a single entry.
    DeleteContents();
    if (CFwApp* app = CFwApp::Get(); app && app->DocTemplate())
        app->DocTemplate()->CloseAllDocuments();
    else
        CDocument::OnCloseDocument();
}

bool CKivDoc::OnNewDocument() {
    if (!startupHandled_) {
        // The framework's own request at start-up: an empty list.
        startupHandled_ = true;
        return CDocument::OnNewDocument();
    }
    std::optional<std::wstring> chosen = chooseNewFile(Owner());
    if (!chosen || chosen->empty()) return false;
    // Creates the file or empties an existing one, then closes it at once so that the normal open
    // below starts from a file of zero bytes.
    int fd = _wopen(chosen->c_str(), _O_CREAT | _O_TRUNC | _O_WRONLY | _O_BINARY, _S_IWRITE);
    if (fd < 0)
        FwMessageBox(Owner(), NewFileErrorText(errno), MB_OK | MB_ICONEXCLAMATION);
    else
        _close(fd);
    OpenItem(*chosen);
    return false;  // the open above did the work; the framework changes nothing
}

// Goes through the template, not straight to OnOpenDocument, so that the framework can act on the
// result and add the view.
void CKivDoc::OpenItem(const std::wstring& pseudoPath) {
    if (CFwApp* app = CFwApp::Get(); app && app->DocTemplate())
        app->DocTemplate()->OpenDocumentFile(pseudoPath.c_str(), true);
}
