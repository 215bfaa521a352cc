// The upload worker of the bug report view and its log lines.
#include "bugreportupload.h"

#include "inetchannel.h"
#include "uploadloop.h"

namespace {

// Runs one report upload on a worker and turns its progress into text lines for the view.
// RunBugReportUpload enters UploadAndLog, which gives RunUpload a channel and this observer. The
// observer's callbacks append to job.lines under job.lock, and TakeLines empties that list for the
// view. Context and job are held by reference, so both must outlive the upload.
class CLogObserver : public IUploadObserver {
public:
    CLogObserver(const CWorker::Context& context, BugReportUploadJob& job) : context_(context), job_(job) {}

    bool Cancelled() const override { return context_.Stopped(); }

    // Appends a line for the view; nothing once the upload is cancelled.
    void Log(std::wstring text, bool step) {
        if (Cancelled()) return;
        bool first = false;
        {
            std::lock_guard<std::mutex> hold(job_.lock);
            first = job_.lines.empty();
            job_.lines.push_back({std::move(text), step});
        }
        // Only the line that finds the list empty posts, so a burst of lines costs one message and
        // the view has to take all lines each time. Posting waits until the lock is released.
        if (first) context_.Post(WM_BUGREPORT_LINES);
    }

    void OnSent(uint32_t packet) override {
        // The first packet sent shows that the server was reached, so this OK ends the "Connecting
        // to" line before the first packet's own line begins.
        if (!firstSent_) {
            firstSent_ = true;
            Log(L"\tOK\n", true);
        }
        Log(L"Sending packet Id: " + std::to_wstring(packet) + L" ... ", false);
    }
    void OnConfirmed(uint32_t) override { Log(L"\tOK\n", true); }
    void OnRefused(uint32_t, uint32_t, const std::wstring& statusText, int failures) override {
        Log(L"\t", true);
        std::wstring line = statusText;
        if (failures < kUploadAttempts) line += L".  Starting attempt " + std::to_wstring(failures + 1) + L" ....";
        Log(line + L"\n", false);
    }
    void OnNoStatus(uint32_t, int failures) override {
        std::wstring line = L"\tFiled. ";
        if (failures < kUploadAttempts) line += L".  Starting attempt " + std::to_wstring(failures + 1) + L" ....\n";
        Log(line, false);
    }
    void OnChannelError(const std::wstring& message) override {
        Log(L"\tFiled\n", true);
        Log(message, true);
    }

private:
    const CWorker::Context& context_;
    BugReportUploadJob& job_;
    bool firstSent_ = false;
};

void UploadAndLog(const CWorker::Context& context, BugReportUploadJob& job, const UploadPlan& plan,
                  const std::wstring& server) {
    CLogObserver log(context, job);
    log.Log(L"Connecting to " + ReportServerHost(server) + L" ...", true);
    CInternetUploadChannel channel(L"dxrep", server);
    const UploadOutcome outcome = RunUpload(plan, DrawSessionNumber(), channel, log);
    // A stop can arrive after RunUpload's last check, hence the second test. Once it is seen,
    // neither the closing lines nor WM_BUGREPORT_DONE follow.
    if (outcome == UploadOutcome::Cancelled || context.Stopped()) return;
    log.Log(outcome == UploadOutcome::Confirmed ? L"The operation complete successfully.\n" : L"The operation filed.\n",
            true);
    log.Log(L"Thank you.\n", true);
    context.Post(WM_BUGREPORT_DONE, outcome == UploadOutcome::Confirmed);
}

}  // namespace

std::vector<BugReportUploadJob::Line> BugReportUploadJob::TakeLines() {
    std::lock_guard<std::mutex> hold(lock);
    std::vector<Line> taken;
    // Leaving the list empty is what makes the next Log call post WM_BUGREPORT_LINES again.
    taken.swap(lines);
    return taken;
}

void RunBugReportUpload(const CWorker::Context& context, BugReportUploadJob& job, const UploadPlan& plan,
                        const std::wstring& server) {
    // RunUpload handles only UploadChannelError itself; other standard exceptions, such as
    // std::bad_alloc while a line is built, end here.
    try {
        UploadAndLog(context, job, plan, server);
    } catch (const std::exception&) {
        // Out of memory: the view still learns that the upload ended.
        context.Post(WM_BUGREPORT_DONE, 0);
    }
}
