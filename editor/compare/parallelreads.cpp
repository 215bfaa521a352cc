// The second side's reads on a helper thread, handed over by an atomic flag.
#include "parallelreads.h"

#include <chrono>
#include <system_error>

#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__)
#include <immintrin.h>
#define KIV_PAUSE() _mm_pause()
#else
#define KIV_PAUSE() ((void)0)
#endif

CParallelReader::~CParallelReader() {
    if (!thread_.joinable()) return;
    state_.store(kQuit);
    {
        std::lock_guard<std::mutex> hold(lock_);
        wake_.notify_all();
    }
    thread_.join();
}

int CParallelReader::AwaitChange(int from, bool sleep) {
    for (int i = 0; i < 4000; ++i) {
        const int now = state_.load(std::memory_order_acquire);
        if (now != from) return now;
        KIV_PAUSE();
    }
    for (int i = 0;; ++i) {
        const int now = state_.load(std::memory_order_acquire);
        if (now != from) return now;
        if (!sleep || i < 2000) {
            std::this_thread::yield();
            continue;
        }
        // Idle for long (the engine is between passes of the window, or
        // the pass has ended): sleep until woken. The flag and the state are
        // both sequentially consistent, so a request made meanwhile is seen
        // here or wakes the wait; the time limit is only a safety net.
        sleeping_.store(true);
        std::unique_lock<std::mutex> hold(lock_);
        wake_.wait_for(hold, std::chrono::milliseconds(5), [&] { return state_.load() != from; });
        sleeping_.store(false);
    }
}

void CParallelReader::Serve() {
    for (;;) {
        if (AwaitChange(kIdle, true) == kQuit) return;
        answer_ = inner_.Read(request_);
        state_.store(kDone, std::memory_order_release);
        if (AwaitChange(kDone, true) == kQuit) return;
    }
}

void CParallelReader::ReadBoth(const CompareRequest& first, const CompareRequest& second, CompareBytes& firstAnswer,
                               CompareBytes& secondAnswer) {
    if (!thread_.joinable() && !noThread_) {
        try {
            thread_ = std::thread([this] { Serve(); });
        } catch (const std::system_error&) {
            noThread_ = true;
        }
    }
    if (noThread_) {
        firstAnswer = inner_.Read(first);
        secondAnswer = inner_.Read(second);
        return;
    }
    request_ = second;
    state_.store(kRequested);
    if (sleeping_.load()) {
        std::lock_guard<std::mutex> hold(lock_);
        wake_.notify_all();
    }
    firstAnswer = inner_.Read(first);
    AwaitChange(kRequested, false);
    secondAnswer = answer_;
    state_.store(kIdle, std::memory_order_release);
}
