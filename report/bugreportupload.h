// The bug report view's upload worker: the protocol on a thread of its own,
// logging each step in the view's words.
#pragma once

#include "uploadpackets.h"

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

// Posted to the view when the worker has logged lines (wParam, lParam 0).
constexpr UINT WM_BUGREPORT_LINES = WM_APP + 0x181;
// Posted to the view as the worker's last act (wParam 1 when the final
// packet was confirmed). Not posted when the upload was cancelled.
constexpr UINT WM_BUGREPORT_DONE = WM_APP + 0x182;

// What the view and its worker share. The view writes the cancel flag, the
// worker appends lines; both take the lock for the lines.
struct BugReportUploadJob {
    struct Line {
        std::wstring text;
        bool step = false;  // advances the progress bar
    };

    explicit BugReportUploadJob(HWND view) : view(view) {}
    // Moves the logged lines out.
    std::vector<Line> TakeLines();

    const HWND view;
    std::atomic<bool> cancel{false};
    std::mutex lock;
    std::vector<Line> lines;
};

// The whole upload to the server the setting names, with the agent name
// "dxrep". Checks the cancel flag before every log line and around each
// request; once it is set, returns without touching the view again.
void RunBugReportUpload(BugReportUploadJob& job, UploadPlan plan, std::wstring server);
