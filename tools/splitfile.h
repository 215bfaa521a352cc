// The split tool: cuts one file into numbered pieces of a chosen size in a
// chosen folder, copying on a worker thread that logs to a list box.
#pragma once

#include "formview.h"
#include "split.h"
#include "worker.h"

#include <atomic>
#include <memory>
#include <string>

// The worker's questions to the view (posted; wParam = the worker's question
// number): whether an existing piece may be replaced (the question's text is
// the piece's path; answered 1 for yes), and a line to log (answered once it
// is shown, so that the log keeps pace with the pieces).
constexpr UINT WM_SPLIT_ASK = WM_APP + 40;
constexpr UINT WM_SPLIT_LOG = WM_APP + 42;
// The worker has ended (posted; wParam = the split's serial).
constexpr UINT WM_SPLIT_DONE = WM_APP + 41;

class CSplitFile : public CFormView {
public:
    static constexpr int kSourceBox = 112;
    static constexpr int kSourceBrowse = 110;
    static constexpr int kFolderBox = 113;
    static constexpr int kFolderBrowse = 111;
    static constexpr int kNameBox = 114;
    static constexpr int kUnitBox = 115;
    static constexpr int kSizeBox = 116;
    static constexpr int kLogBox = 117;
    static constexpr int kSplitButton = IDOK;
    static constexpr int kCancelButton = IDCANCEL;

    CSplitFile();
    ~CSplitFile() override;

    bool Running() const { return worker_.Joinable(); }
    // True while any split of the program runs.
    static bool AnySplitRunning();

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    struct Job {
        std::wstring source;
        std::wstring folder;
        std::wstring firstName;
        uint64_t pieceSize = 0;
        unsigned serial = 0;  // tells this split's end from an earlier one's
        // Cleared by "Cancel": the worker stops before its next piece. A
        // closing view stops the worker itself, within a block.
        std::atomic<bool> running{true};
    };
    static void Work(CWorker::Context& context, const Job& job);

    bool OnCreateForm() override;
    void OnButton(int id) override;
    void OnCancel() override;
    void OnDestroyForm() override { StopWorker(); }
    void BrowseSource();
    void BrowseFolder();
    void Split();
    // Stops a running worker and waits for it.
    void StopWorker();
    void OnDone();
    void OnLogLine(WPARAM question);
    void OnAsk(WPARAM question);
    unsigned serial_ = 0;

    std::unique_ptr<Job> job_;
    CWorker worker_;
    // Cleared when the view goes: a question's box may outlive the view.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
