// Both sides read at once: the second side's reads on a thread of their own
// that lives as long as the reader, handed each request through an atomic
// flag rather than a kernel object, so that a hand-over per block costs far
// less than the block's read. Portable.
#pragma once

#include "compare.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class CParallelReader : public CCompareReader {
public:
    // inner's reads of different sides must be safe on different threads.
    explicit CParallelReader(CCompareReader& inner) : inner_(inner) {}
    ~CParallelReader() override;
    CParallelReader(const CParallelReader&) = delete;
    CParallelReader& operator=(const CParallelReader&) = delete;

    uint64_t Size(int side) const override { return inner_.Size(side); }
    CompareBytes Read(const CompareRequest& request) override { return inner_.Read(request); }
    // The second request on the helper thread while this one reads the
    // first; both in turn here when no thread could be had.
    void ReadBoth(const CompareRequest& first, const CompareRequest& second, CompareBytes& firstAnswer,
                  CompareBytes& secondAnswer) override;

private:
    enum State : int { kIdle, kRequested, kDone, kQuit };
    void Serve();
    // Waits until state_ is no longer `from`: spins a little (a block's
    // compare is short), then yields, then (the helper only) sleeps.
    int AwaitChange(int from, bool sleep);

    CCompareReader& inner_;
    std::thread thread_;
    bool noThread_ = false;
    std::atomic<int> state_{kIdle};
    std::atomic<bool> sleeping_{false};
    std::mutex lock_;
    std::condition_variable wake_;
    CompareRequest request_;
    CompareBytes answer_;
};
