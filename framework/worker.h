// The one worker type: a job on a thread of its own that only posts to its
// window, asks the user through a posted message and an event, and stops
// within one block of work.
#pragma once

#include "handles.h"

#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class CWorker {
public:
    // What the job sees of its worker (on the worker thread).
    class Context {
    public:
        // True once the owner has called Stop: the job polls it between
        // blocks and returns.
        bool Stopped() const { return worker_.stopped_.load(); }
        // Signalled with Stop, for a job that waits on something of its own.
        HANDLE StopEvent() const { return worker_.stopEvent_.Get(); }
        // Posts to the window; nothing once stopped.
        bool Post(UINT message, WPARAM wp = 0, LPARAM lp = 0) const;
        // Posts `message` with wParam = a question number and waits until the
        // window thread answers it (Question, Answer) or the worker is told
        // to stop (no answer then). The text stays with the worker, so a
        // message that comes late never reads freed memory.
        std::optional<LRESULT> Ask(UINT message, std::wstring text) const;

    private:
        friend class CWorker;
        explicit Context(CWorker& worker) : worker_(worker) {}
        CWorker& worker_;
    };
    using Job = std::function<void(Context&)>;

    CWorker();
    // Stops the job and joins its thread.
    ~CWorker();
    CWorker(const CWorker&) = delete;
    CWorker& operator=(const CWorker&) = delete;

    // Runs job on a new thread that posts to window. False when a job is
    // still joinable or no thread could be made.
    [[nodiscard]] bool Start(HWND window, Job job);
    // Tells the job to stop and ends a wait for an answer; does not wait.
    void Stop();
    // Waits for the thread to end (after its job returned); at once when
    // there is none.
    void Join();
    // From Start until Join.
    bool Joinable() const { return thread_.joinable(); }
    bool StopRequested() const { return stopped_.load(); }
    // The last job ended by an exception (out of memory); read after Join.
    bool Failed() const { return failed_; }

    // Window thread: the text of question `serial` while the job waits for
    // its answer (nothing for an answered, abandoned or unknown one).
    std::optional<std::wstring> Question(WPARAM serial) const;
    // Window thread: answers question `serial`; ignored unless it is waiting.
    void Answer(WPARAM serial, LRESULT answer);

private:
    void Run(Job job);

    HWND window_ = nullptr;
    std::atomic<bool> stopped_{false};
    CHandle stopEvent_;
    CHandle answeredEvent_;
    mutable std::mutex lock_;  // guards the question
    WPARAM serial_ = 0;        // of the last question asked
    bool waiting_ = false;
    std::wstring question_;
    LRESULT answer_ = 0;
    bool failed_ = false;
    std::thread thread_;
};
