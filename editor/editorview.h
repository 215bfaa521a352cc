// The editor views: one hex control (id 101) over a file, a drive or
// partition, or a process module's memory, with the information panel below
// it (files and drives), the data inspector beside it when shown, the small commands, the position record and the
// change prompt. The menu families' commands are objects of their own that
// the view routes its commands to. CFileEditor, CDriveEditor and CRamEditor
// differ only where their source differs.
#pragma once

#include "bookmarkcommands.h"
#include "checksumcommands.h"
#include "contentview.h"
#include "copycommands.h"
#include "editorhost.h"
#include "findcommands.h"
#include "gotocommands.h"
#include "hexctl.h"
#include "infopanel.h"
#include "inspectorcommands.h"
#include "operationcommands.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What an editor needs from the application around it.
struct EditorServices {
    HexColors colors{};
    uint32_t changedText = 0x0000FF;  // changed bytes' text (HXM_SETCHANGEDCOLOR)
    int bytesPerRow = 0;              // HXM_SETLINEBYTES
    bool columnHeader = false;        // HXM_SETHEADER
    // The editor's unsaved-changes state changed (HasChanges).
    std::function<void(CContentView& view)> changesMarked;
    // Shows a popup drawn like the main menu (owner-drawn, with the toolbar
    // icons) and answers the command chosen, 0 for none.
    std::function<UINT(HMENU popup, HWND owner, POINT screen)> trackMenu;
    // The file editor goes on with another file after Save As: its entry, tab,
    // caption and the recent list follow.
    std::function<void(CContentView& view, const std::wstring& path)> fileRenamed;
    // The Bookmarks menu entries and bookmark toolbar buttons (name i as
    // command 52925 + i): the shown editor puts its names there, and takes
    // them away when hidden; taking away what another editor put there since
    // changes nothing.
    std::function<void(const void* owner, const std::vector<std::wstring>& names)> showBookmarks;
    std::function<void(const void* owner)> withdrawBookmarks;
};

class CEditorView : public CContentView, protected IEditorHost {
public:
    static constexpr int kHexId = 101;

    ~CEditorView() override;
    HWND hex() const { return hex_; }
    EditorVariant variant() const { return variant_; }
    const std::wstring& sourcePath() const { return path_; }
    int32_t sourceIndex() const { return index_; }
    // Null for the memory editor.
    const CInfoPanel* panel() const { return panel_.get(); }
    const CBookmarkTable& bookmarks() const { return bookmarks_.table(); }
    // The data inspector's panel while shown, else null.
    CInspectorPanel* inspector() const { return inspector_.panel(); }

    void OnInitialUpdate() override;
    // Runs the command, then brings the panel's page and selection values up
    // to what the control holds (a command may edit, undo, jump or relayout
    // without a notification).
    bool OnCmdMsg(UINT id, CCmdUI* ui) override;
    // Asks about unsaved changes; false when the view must stay (the user
    // answered Cancel, or a save the user asked for failed).
    bool CanClose() override;
    void CloseCancelled() override { asked_ = false; }
    bool HasChanges() const override { return Modified(); }
    // Writes the changes back to the source; true when all of it was written.
    virtual bool Save() = 0;
    virtual void SaveAs() = 0;

protected:
    CEditorView(ContentKind kind, CDocEntry entry, EditorServices services, EditorVariant variant,
                std::wstring path, int32_t index);
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

    // The first update's work, run once.
    virtual void FirstUpdate() = 0;
    virtual std::wstring ChangePrompt() const = 0;
    // Stores the position record and the bookmarks when the view goes.
    virtual void StoreOnDestroy() {}
    // Where the bookmarks are kept between runs; none for the memory editor,
    // whose bookmarks live as long as the view.
    virtual std::optional<SourceKey> BookmarkKey() const { return std::nullopt; }
    // Writes the bookmark values of the key (a failed write is ignored).
    void StoreBookmarks() const { bookmarks_.Store(); }
    // The first byte of the master file table, for a drive that is an NTFS volume.
    virtual std::optional<uint64_t> MftStart() const { return std::nullopt; }
    virtual void OnShown() {}
    virtual void OnHidden() {}

    // The host of the command families.
    HWND Hex() const override { return hex_; }
    HWND Owner() const override { return hwnd(); }
    EditorVariant Variant() const override { return variant_; }
    const std::wstring& SourcePath() const override { return path_; }
    void SetTop(uint64_t offset) override;
    bool Allows(EnableRule rule) const override;
    void ShowSystemError(DWORD error) const override;
    void SetStatusText(const std::wstring& text) const override;

    void RefreshPage();
    bool Modified() const { return hex_ && Send(HXM_ISMODIFIED) != 0; }
    // The position record of a source key: restored (missing values read 0) and stored.
    void RestorePosition(const SourceKey& key);
    void StorePosition(const SourceKey& key) const;

    std::wstring path_;
    int32_t index_;
    EditorServices services_;
    bool ntfs_ = false;  // the drive is an NTFS volume ("&MFT Record")

private:
    bool OnCreate();
    void OnSize(int w, int h);
    void Relayout();
    void OnNotifyScrolled(WPARAM wp, LPARAM lp);
    void OnContextMenu(POINT screen);
    void MapSmallCommands();
    void MapFontCommands();
    void EnableOnRange(UINT id, std::function<void()> handler);
    // "Save &As File": the selected bytes to a new file.
    void SaveSelectionAsFile();
    BookmarkShelf MakeBookmarkShelf();

    EditorVariant variant_;
    HWND hex_ = nullptr;
    std::unique_ptr<CInfoPanel> panel_;
    bool initialised_ = false;
    bool asked_ = false;  // the change prompt was answered
    // The command families, each with its own state; the view's own table
    // commands first.
    CEditorCommands tableCommands_{*this};
    CFindCommands find_{*this};
    CGotoCommands goto_{*this, [this] { return MftStart(); }};
    COperationCommands operations_{*this};
    CChecksumCommands checksums_{*this};
    CCopyCommands copies_{*this};
    CBookmarkCommands bookmarks_{*this, MakeBookmarkShelf()};
    CInspectorCommands inspector_{*this, [this] { Relayout(); }};
};

// The editor for an entry of kind FileEditor, DriveEditor or RamEditor.
std::unique_ptr<CEditorView> MakeEditorView(ContentKind kind, const CDocEntry& entry, EditorServices services);
