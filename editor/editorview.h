// The editor views: one hex control (id 101) over a file, a drive or
// partition, or a process module's memory, with the information panel below
// it (files and drives), the small commands, the command table, the position
// record and the change prompt. CFileEditor, CDriveEditor and CRamEditor
// differ only where their source differs.
#pragma once

#include "bookmarkvalues.h"
#include "commandtable.h"
#include "contentview.h"
#include "copyformats.h"
#include "hexctl.h"
#include "infopanel.h"
#include "patterns.h"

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

struct FindOptions;
struct ReplaceOptions;
struct SearchOutcome;
struct HexSearch;
enum class ProgressMode;

class CEditorView : public CContentView {
public:
    static constexpr int kHexId = 101;

    ~CEditorView() override;
    HWND hex() const { return hex_; }
    EditorVariant variant() const { return variant_; }
    const std::wstring& sourcePath() const { return path_; }
    int32_t sourceIndex() const { return index_; }
    // Null for the memory editor.
    const CInfoPanel* panel() const { return panel_.get(); }
    const CBookmarkTable& bookmarks() const { return bookmarks_; }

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
    void StoreBookmarks() const;
    virtual void OnShown() {}
    virtual void OnHidden() {}

    // Maps a command of the command table with its enabling rule, if this
    // editor takes it.
    void MapTableCommand(UINT id, std::function<void()> handler);
    LRESULT Send(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const { return SendMessageW(hex_, msg, wp, lp); }
    HexSelection Selection() const;
    uint64_t Top() const;
    uint64_t DataSize() const;
    // HXM_SETTOP, with the panel's page values brought up to date.
    void SetTop(uint64_t offset);
    void RefreshPage();
    bool Modified() const { return hex_ && Send(HXM_ISMODIFIED) != 0; }
    // The system's text for an error code, in an error box.
    void ShowSystemError(DWORD error) const;
    // The position record of a source key: restored (missing values read 0) and stored.
    void RestorePosition(const SourceKey& key);
    void StorePosition(const SourceKey& key) const;

    std::wstring path_;
    int32_t index_;
    EditorServices services_;
    bool ntfs_ = false;               // the drive is an NTFS volume ("&MFT Record")
    bool patternRemembered_ = false;  // Find Next has a pattern

private:
    bool OnCreate();
    void OnSize(int w, int h);
    void OnNotifyScrolled(WPARAM wp, LPARAM lp);
    void OnContextMenu(POINT screen);
    void MapSmallCommands();
    void MapFontCommands();
    void EnableOnRange(UINT id, std::function<void()> handler);
    // "Save &As File": the selected bytes to a new file.
    void SaveSelectionAsFile();
    void MapCopyFormats();
    // The Operations and Selection menus' data operations (operationcommands.cpp).
    void MapOperationCommands();
    // The Checksum menu (checksumcommands.cpp).
    void MapChecksumCommands();

    // ---- find and replace (findcommands.cpp)
    void MapFindCommands();
    void Find(SearchType type);
    void FindNext();
    void Replace(SearchType type);
    // The dialog's view of the data: size, top, selection and the selected
    // bytes when they are few.
    void PrepareSearch(FindOptions& options, SearchType type) const;
    // The control's request for the dialog's answer; false when there is
    // nothing to search (a "Selection" of one byte).
    bool BuildRequest(const FindOptions& options, HexSearch& request);
    SearchOutcome RunSearch(ProgressMode mode, HexSearch* request = nullptr, HexDataBlock* replacement = nullptr);
    // Selects count bytes from start and scrolls there.
    void SelectRange(uint64_t start, uint64_t count);
    void ForgetPattern();

    // Go to, selection, Move To and Exchange (gotocommands.cpp).
    void MapGotoCommands();
    void SelectAndShow(uint64_t start, uint64_t end);
    void RunSectorDialog(bool selectSectors);
    void MoveOrExchange(bool exchange);
    // A copy format of the selection on the system clipboard.
    void CopyAs(CopyFormat format);
    void CopyDump(CopyFormat format);
    // Hands a global block of ANSI text to the clipboard.
    void PutOnClipboard(HGLOBAL text);
    // The bookmark commands, and the table loaded on show and stored on hide
    // (each once, however many of the show and hide messages report it).
    void MapBookmarkCommands();
    void AddBookmark();
    void EditBookmarks();
    void GoToBookmark(UINT command);
    void LoadBookmarks();
    void OnBookmarksShown();
    void OnBookmarksHidden();
    void ShowBookmarks() const;

    EditorVariant variant_;
    HWND hex_ = nullptr;
    std::unique_ptr<CInfoPanel> panel_;
    CBookmarkTable bookmarks_;
    bool bookmarksLoaded_ = false;
    bool bookmarksShown_ = false;  // the table is in the frame's menu and toolbar
    bool initialised_ = false;
    bool asked_ = false;  // the change prompt was answered
    uint64_t findLength_ = 0;  // the pattern Find Next repeats (0: none)
    std::vector<uint8_t> findPattern_;
    std::wstring searchSource_;
    std::unique_ptr<ReplaceOptions> replaceOptions_;
};

// The editor for an entry of kind FileEditor, DriveEditor or RamEditor.
std::unique_ptr<CEditorView> MakeEditorView(ContentKind kind, const CDocEntry& entry, EditorServices services);
