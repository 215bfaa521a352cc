// The one document: the ordered list of open entries, the current entry, and
// the open, select and close operations that keep the tabs in step.
#pragma once

#include "docentry.h"
#include "docview.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CContentView;

// The update hint after an entry was renamed: tabs take the new names, the
// recent list the current path.
constexpr LPARAM kHintEntryRenamed = -1;
// The update hint after a view's unsaved-changes state changed: the tabs
// take their marks again.
constexpr LPARAM kHintChangesMarked = -2;

class CKivDoc : public CDocument {
public:
    CKivDoc();

    bool OnNewDocument() override;                       // File > New
    bool OnOpenDocument(const std::wstring& path) override;
    void OnCloseDocument() override;                     // File > Close
    void SetPathName(const std::wstring& path, bool addToRecent) override;  // set-path
    void DeleteContents() override;

    void SelectEntry(int index);  // a tab was picked
    // "C&lose All"; false when a view refused to close (it and the views
    // after it stay open).
    bool CloseAll();
    void Exit();                  // "E&xit" and the close box; stops when a view refuses to close
    // A view's entry now names another file (Save As): the entry, its tab,
    // the title and the recent list follow.
    void RenameEntry(CContentView& view, const std::wstring& path);
    // A view's unsaved-changes state changed: its tab and the caption follow.
    void ChangesMarked();
    // The current entry's name, with "*" while its view holds unsaved changes.
    std::wstring FrameTitle() const override;

    std::wstring GetEntryName() const;
    std::wstring GetEntryPath() const;
    int32_t GetEntryNumber() const;
    int32_t GetEntryPart() const;

    size_t EntryCount() const { return entries_.size(); }
    const CDocEntry& Entry(size_t index) const { return *entries_[index]; }
    int CurrentIndex() const { return currentIndex_; }
    const CDocEntry* Current() const { return current_; }

    // Asks for the name of the file that File > New creates (the user has
    // agreed to replace it when it exists); empty on Cancel.
    std::function<std::optional<std::wstring>(HWND owner)> chooseNewFile;

private:
    void RecomputeIndex();
    CDocEntry* FindEntry(const CDocEntry& entry) const;
    // Hides, detaches and destroys a content view.
    void RemoveContentView(CView* view);
    void OpenItem(const std::wstring& pseudoPath);
    HWND Owner() const;

    std::vector<std::unique_ptr<CDocEntry>> entries_;
    CDocEntry* current_ = nullptr;
    int currentIndex_ = -1;
    CDocEntry own_;  // set-path's copies, answered while no entry is current
    bool startupHandled_ = false;  // the framework's first request, new or open, has come
};

// The message File > New shows when the file cannot be created, by errno.
const wchar_t* NewFileErrorText(int error);
