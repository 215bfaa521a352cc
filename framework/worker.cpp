// The worker thread, its stop and the questions it asks its window.
#include "worker.h"

#include <exception>
#include <system_error>

// Runs one job at a time on its own thread and lets it put questions to a window thread. Ask
// stores the text, posts a serial number and waits; the window thread fetches the text with
// Question and replies with Answer. The mutex guards this exchange, and both events are
// manual-reset, so a signal sent before the wait begins is not lost. After a job ends, Join is
// needed before the next Start.
CWorker::CWorker()
    : stopEvent_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      answeredEvent_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

CWorker::~CWorker() {
    // Stop comes first, as it ends a pending Ask; a thread still joinable at its destruction would
    // terminate the program.
    Stop();
    Join();
}

bool CWorker::Start(HWND window, Job job) {
    if (thread_.joinable() || !stopEvent_ || !answeredEvent_) return false;
    window_ = window;
    stopped_ = false;
    failed_ = false;
    ResetEvent(stopEvent_.Get());
    try {
        thread_ = std::thread(&CWorker::Run, this, std::move(job));
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void CWorker::Run(Job job) {
    Context context(*this);
    try {
        job(context);
    } catch (const std::exception&) {
        // The owner reads it after the join; nothing may escape a thread.
        failed_ = true;
    }
}

void CWorker::Stop() {
    // The flag is set before the event, so a job woken by the event already sees Stopped.
    stopped_ = true;
    if (stopEvent_) SetEvent(stopEvent_.Get());
}

void CWorker::Join() {
    if (thread_.joinable()) thread_.join();
}

std::optional<std::wstring> CWorker::Question(WPARAM serial) const {
    std::lock_guard<std::mutex> hold(lock_);
    if (!waiting_ || serial != serial_) return std::nullopt;
    return question_;
}

void CWorker::Answer(WPARAM serial, LRESULT answer) {
    std::lock_guard<std::mutex> hold(lock_);
    // Drops late replies: if question 3 was abandoned and 4 is waiting, an answer to 3 does not
    // match and changes nothing.
    if (!waiting_ || serial != serial_) return;
    answer_ = answer;
    waiting_ = false;
    SetEvent(answeredEvent_.Get());
}

bool CWorker::Context::Post(UINT message, WPARAM wp, LPARAM lp) const {
    return !Stopped() && PostMessageW(worker_.window_, message, wp, lp);
}

std::optional<LRESULT> CWorker::Context::Ask(UINT message, std::wstring text) const {
    CWorker& w = worker_;
    WPARAM serial = 0;
    {
        std::lock_guard<std::mutex> hold(w.lock_);
        if (Stopped()) return std::nullopt;
        serial = ++w.serial_;
        w.question_ = std::move(text);
        w.waiting_ = true;
        // The event stays set from the previous answer; without the reset this wait would end at
        // once.
        ResetEvent(w.answeredEvent_.Get());
    }
    bool answered = false;
    if (PostMessageW(w.window_, message, serial, 0)) {
        const HANDLE events[] = {w.answeredEvent_.Get(), w.stopEvent_.Get()};
        // When both events are set, the lower index is reported, so an answer wins over a stop.
        answered = WaitForMultipleObjects(2, events, FALSE, INFINITE) == WAIT_OBJECT_0;
    }
    std::lock_guard<std::mutex> hold(w.lock_);
    // Answered means Answer took it: it cleared waiting_ under the lock.
    answered = answered && !w.waiting_;
    // Closes the question after a stop or a failed post too, so that Question and Answer ignore
    // its serial from now on.
    w.waiting_ = false;
    if (!answered) return std::nullopt;
    return w.answer_;
}
