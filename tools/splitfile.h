// The split tool: cuts one file into numbered pieces of a chosen size in a
// chosen folder, copying on a worker thread that logs to a list box.
#pragma once

#include "contentview.h"
#include "split.h"

#include <atomic>
#include <memory>
#include <string>

// The worker asks the view (by a sent message) whether an existing piece may
// be replaced: lParam = the piece's path; answers 1 for yes.
constexpr UINT WM_SPLIT_ASK = WM_APP + 40;
// The worker has ended (posted).
constexpr UINT WM_SPLIT_DONE = WM_APP + 41;

class CSplitFile : public CContentView {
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

    CSplitFile() : CContentView(ContentKind::SplitFile) {}
    ~CSplitFile() override;

    HWND Control(int id) const { return GetDlgItem(hwnd(), id); }
    bool Running() const { return worker_ != nullptr; }
    // True while any split of the program runs.
    static bool AnySplitRunning();

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    struct Job {
        HWND view = nullptr;
        HWND log = nullptr;
        std::wstring source;
        std::wstring folder;
        std::wstring firstName;
        uint64_t pieceSize = 0;
        unsigned serial = 0;  // tells this split's end from an earlier one's
        // Cleared by "Cancel": the worker stops before its next piece.
        std::atomic<bool> running{true};
        // Set when the view goes: the worker stops within a block.
        std::atomic<bool> closing{false};
    };
    static DWORD WINAPI Work(void* job);

    bool OnCreate();
    void OnSize(int cx, int cy);
    void OnPaint();
    void OnCommand(int id);
    void BrowseSource();
    void BrowseFolder();
    void Split();
    // Stops a running worker and waits for it, serving its log lines meanwhile.
    void StopWorker();
    void OnDone();
    unsigned serial_ = 0;

    HFONT font_ = nullptr;
    Job* job_ = nullptr;
    HANDLE worker_ = nullptr;
};
