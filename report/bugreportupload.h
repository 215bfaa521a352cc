// The bug report view's upload worker: the protocol on a thread of its own,
// logging each step in the view's words.
#pragma once

#include "uploadpackets.h"
#include "worker.h"

#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

// Posted to the view when the worker has logged lines (wParam, lParam 0).
constexpr UINT WM_BUGREPORT_LINES = WM_APP + 0x181;
// Posted to the view as the worker's last act (wParam 1 when the final
// packet was confirmed). Not posted when the upload was cancelled.
constexpr UINT WM_BUGREPORT_DONE = WM_APP + 0x182;

// The lines the worker logs for the view: the worker appends, the view
// takes; both take the lock.
struct BugReportUploadJob {
    struct Line {
        std::wstring text;
        bool step = false;  // advances the progress bar
    };

    // Moves the logged lines out.
    std::vector<Line> TakeLines();

    std::mutex lock;
    std::vector<Line> lines;
};

// The whole upload to the server the setting names, with the agent name
// "dxrep", on the worker of `context`. Checks the worker's stop before every
// log line and around each request; once it is stopped, returns without
// touching the view again.
void RunBugReportUpload(const CWorker::Context& context, BugReportUploadJob& job, const UploadPlan& plan,
                        const std::wstring& server);
