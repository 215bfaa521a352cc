// The compare set-up form and the compare view: two read-only hex panes
// scrolled together over the list of differences that a worker fills.
#pragma once

#include "compareitem.h"
#include "formview.h"
#include "handles.h"
#include "hexdefs.h"
#include "worker.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The worker's messages to the view: differences or progress to take (a
// batch), and the pass has ended.
constexpr UINT WM_COMPARE_BATCH = 1130;
constexpr UINT WM_COMPARE_DONE = 1131;
// A search for the next or previous difference has ended.
constexpr UINT WM_COMPARE_FOUND = 1132;

// Rows the list keeps; the count goes on past it.
constexpr size_t kCompareListRows = 100000;

// One pass, shared by the view and its worker.
struct CompareJob {
    std::atomic<bool> stop{false};
    std::mutex lock;                          // guards pending and the fields below it
    std::vector<CompareDifference> pending;   // found, not yet taken by the view
    uint64_t listed = 0;                      // differences ever put in pending
    std::optional<std::pair<uint64_t, uint64_t>> unsynchronised;
    CompareResult result;
    bool outOfMemory = false;
    std::atomic<uint64_t> count{0};           // every difference found
    std::atomic<uint64_t> done[2] = {};       // bytes compared of each side
};

// One search for the next or previous difference, on demand.
struct CompareFindJob {
    std::atomic<bool> stop{false};
    CompareFound found;
    bool outOfMemory = false;
};

// Opens items by pseudo-path, and lists the open tabs' items.
struct CompareServices {
    std::function<void(const std::wstring& pseudoPath)> open;
    std::function<std::vector<std::wstring>()> openItems;
    // Opens an item's editor with the caret at an offset.
    std::function<void(const std::wstring& pseudoPath, uint64_t offset)> openAt;
    // The hex control of an open tab that shows the item with unsaved edits
    // (null when there is none): the item is compared as that tab shows it.
    std::function<HWND(const std::wstring& pseudoPath)> editedControl;
};

class CCompareSetup : public CFormView {
public:
    static constexpr int kFirstBox = 301, kFirstBrowse = 302, kSecondBox = 303, kSecondBrowse = 304;
    static constexpr int kSameButton = 305, kResyncButton = 306;
    static constexpr int kFirstStart = 307, kSecondStart = 308, kLengthBox = 309, kCompareButton = 310;

    // firstItem: the item a tree's or tab's "Compare..." chose (empty for none).
    explicit CCompareSetup(CompareServices services, std::wstring firstItem = {});
    ~CCompareSetup() override;
    // What the form asks for now; nothing (and the reason) when a field is wrong.
    std::optional<CompareItem> Chosen(std::wstring& reason) const;

private:
    bool OnCreateForm() override;
    void OnButton(int id) override;
    void Browse(int box);

    CompareServices services_;
    std::wstring firstItem_;
};

// The panes' colours and the differing bytes' text colour.
struct CompareViewColors {
    std::optional<HexColors> panes;  // the control's own when none
    uint32_t different = 0xC000C0;
};

class CCompareView : public CFormView {
public:
    static constexpr int kStatus = 320, kProgress = 321, kPrevious = 322, kNext = 323, kStop = 324;
    static constexpr int kFirstPane = 325, kSecondPane = 326, kList = 327;
    static constexpr int kCopyList = 328, kSaveReport = 329, kOpenEditor = 330;

    CCompareView(const CDocEntry& entry, CompareViewColors colors = {}, CompareServices services = {});
    ~CCompareView() override;

    void OnInitialUpdate() override;

    bool Running() const { return worker_.Joinable(); }
    bool Finished() const { return finished_; }
    uint64_t Count() const { return job_ ? job_->count.load() : 0; }
    const std::vector<CompareDifference>& Differences() const { return rows_; }
    const CompareJob* Job() const { return job_.get(); }
    // Expires once the view and its worker have both let the pass go.
    std::weak_ptr<const CompareJob> SharedJob() const { return job_; }
    HWND Pane(int side) const { return Control(side == kCompareFirst ? kFirstPane : kSecondPane); }
    HWND List() const { return Control(kList); }
    std::wstring StatusText() const { return Text(kStatus); }
    // Tells the pass and a search to stop (the Stop button); they end within one block.
    void StopPass();
    // F6 / Shift+F6: selects the next (previous) difference from the caret of
    // the pane with the focus (else the first), in both panes; beyond the
    // differences listed it is searched for on a worker.
    void GoToDifference(bool next);
    bool Searching() const { return findWorker_.Joinable(); }
    const std::optional<CompareDifference>& Shown() const { return shown_; }
    // Go To > Go To Offset...: the dialog for the pane with the focus (else
    // the first); that pane selects the byte and shows it, the other follows.
    void GoToOffset();
    // The list as text, one line per difference kept ("first second length kind").
    std::wstring ListText() const;
    // Writes the list as text (UTF-8) to path; 0 or the system's error code.
    DWORD SaveReport(const std::wstring& path) const;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    bool OnCreateForm() override;
    void OnButton(int id) override;
    void OnDestroyForm() override;
    void StartPass();
    void TakeBatch();
    void OnDone();
    void ShowStatus();
    void OnScrolled();
    // A pane's caret or selection changed: the other's caret follows it.
    void OnCaret();
    // Puts the other pane's caret at the offset corresponding to `side`'s
    // selection, on its page.
    void FollowCaret(int side, const HexSelection& selection);
    // Scrolls pane `side` to the top the other's top corresponds to, or as
    // little further as puts its caret on the page.
    void ShowCaret(int side);
    int FocusedSide() const;  // the pane with the focus, else the first
    uint64_t PaneSize(int side) const;
    // Home / End: the focused pane's first or last page, the other following.
    void ScrollFocusedPane(bool toEnd);
    // Gives each pane the differing ranges of its page.
    void ColourPages();
    std::vector<HexSelection> PageDifferences(int side) const;
    void OnFound();
    void CopyList();
    void ChooseReport();
    void OpenInEditor();
    void ShowDifference(const CompareDifference& difference);
    uint64_t CaretOffset() const;  // in the first source
    LRESULT OnNotify(NMHDR* header);
    // The offset of the other side that corresponds to `offset` of `side`.
    uint64_t Corresponding(int side, uint64_t offset) const;
    void EditedControls(HWND edited[2]) const;
    // What a failed read says (a tab closed under the pass says so).
    std::wstring ReadFailure(const CompareResult& result) const;

    std::optional<CompareItem> item_;
    CompareViewColors colors_;
    CompareServices services_;
    std::wstring error_;   // what kept the pass from starting or ended it
    std::wstring paneNotes_;  // what the panes could not show as compared
    bool fromTab_[2] = {false, false};  // the side is read from a tab's edited data
    uint64_t editorBase_[2] = {0, 0};   // added to a side's offsets for its editor
    bool started_ = false;
    bool finished_ = false;
    uint64_t size_[2] = {0, 0};    // of each side's range
    uint64_t origin_[2] = {0, 0};  // where each range starts in its pane (a partition's in its drive)
    uint64_t tops_[2] = {0, 0};  // the panes' tops as last made to agree
    HexSelection carets_[2] = {};  // the panes' selections as last made to agree
    ULONGLONG startTicks_ = 0, endTicks_ = 0;
    std::vector<CompareDifference> rows_;  // absolute offsets
    std::shared_ptr<CompareJob> job_;
    CWorker worker_;
    std::shared_ptr<CompareFindJob> find_;
    std::wstring findStatus_;
    std::optional<CompareDifference> shown_;  // the difference F6 went to last
    uint64_t shownStart_[2] = {0, 0};         // the panes' carets it left
    CWorker findWorker_;
    // Set when each worker's job has ended (it sends nothing more).
    CHandle passEnded_;
    CHandle findEnded_;
};
