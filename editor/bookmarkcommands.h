// The Bookmarks menu: Add Bookmark, Edit Bookmarks and the jumps, over the
// table that the editor shows in the frame's menu and toolbar while it is
// shown and keeps under its source's key.
#pragma once

#include "bookmarkvalues.h"
#include "editorhost.h"
#include "editortext.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Where the table goes: the frame's menu and toolbar, and the registry.
struct BookmarkShelf {
    std::function<void(const std::vector<std::wstring>& names)> show;
    std::function<void()> withdraw;
    // The key the values are kept under; none for the memory editor, whose
    // bookmarks live as long as the view.
    std::function<std::optional<SourceKey>()> key;
};

class CBookmarkCommands : public CEditorCommands {
public:
    CBookmarkCommands(IEditorHost& host, BookmarkShelf shelf);
    const CBookmarkTable& table() const { return table_; }
    // The table is loaded when the view is shown and stored when it is
    // hidden, each once however many of the show and hide messages report it.
    void OnShown();
    void OnHidden();
    // Writes the values under the key (a failed write is ignored).
    void Store() const;

private:
    void Add();
    void Edit();
    void GoTo(UINT command);
    std::optional<SourceKey> Key() const;
    void Load();
    void Show() const;

    BookmarkShelf shelf_;
    CBookmarkTable table_;
    bool loaded_ = false;
    bool shown_ = false;  // the table is in the frame's menu and toolbar
};
