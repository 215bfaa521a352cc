// A lock for threads that take turns reading one source: a waiter spins while
// the turn is likely to end soon, then sleeps until the holder lets go.
// Portable.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class CTurnLock {
public:
    // How long a waiter spins before it sleeps. A read of a cached block ends
    // well within it, and waking a sleeper is a round trip to the Wine
    // server; a read from a USB stick or a CD takes milliseconds, which a
    // spinning waiter would spend keeping a core busy.
    static constexpr std::chrono::microseconds kSpin{200};

    void lock() {
        if (TryLock()) return;
        const auto until = std::chrono::steady_clock::now() + kSpin;
        for (unsigned spins = 1;; ++spins) {
            if (!held_.load(std::memory_order_relaxed) && TryLock()) return;
            if (spins % 64 == 0) {
                if (std::chrono::steady_clock::now() >= until) break;
                std::this_thread::yield();
            }
        }
        std::unique_lock<std::mutex> guard(mutex_);
        // Counted before the last try: an unlock that comes after that try
        // sees the sleeper and wakes it (both are sequentially consistent).
        sleepers_.fetch_add(1);
        while (!TryLock()) wakeup_.wait(guard);
        sleepers_.fetch_sub(1);
    }

    void unlock() {
        held_.store(false);
        if (sleepers_.load() == 0) return;  // the usual case costs no system call
        std::lock_guard<std::mutex> guard(mutex_);
        wakeup_.notify_one();
    }

private:
    bool TryLock() { return !held_.exchange(true); }

    std::atomic<bool> held_{false};
    std::atomic<unsigned> sleepers_{0};
    std::mutex mutex_;  // guards only the sleeping
    std::condition_variable wakeup_;
};
