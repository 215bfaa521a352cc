// The same-offset engine on several threads: each reads and compares blocks
// of its own, so that a block is compared while it is still in the cache of
// the core that read it; the calling thread stitches the runs together in
// order and alone talks to the sink.
#include "compare.h"
#include "comparekernel.h"
#include "comparewindow.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__) || defined(_M_IX86)
#include <immintrin.h>
#define KIV_PAUSE() _mm_pause()
#else
#define KIV_PAUSE() ((void)0)
#endif

namespace {

// Blocks a thread may have compared ahead of the stitching.
constexpr uint64_t kAhead = 4;
// A waiting thread spins, then yields, before it sleeps: the block it waits
// for is usually about done, and a sleep and its wake-up cost more than a
// block's read.
constexpr int kSpins = 2000;
constexpr int kYields = 50;

// One block's outcome: its runs of differing bytes (from, to) within it, or
// the read that failed, or no memory for its runs.
struct BlockResult {
    std::vector<std::pair<size_t, size_t>> runs;
    bool outOfMemory = false;
    bool failed = false;
    uint32_t error = 0;
    int failedSide = kCompareFirst;
    uint64_t failedOffset = 0;
};

struct Lane {
    CCompareReader* reader = nullptr;
    std::unique_ptr<uint8_t[]> buffers[2];
    BlockResult results[kAhead];
    std::atomic<uint64_t> produced{0};  // blocks of this lane compared
    std::atomic<uint64_t> consumed{0};  // of those, stitched
    std::atomic<int> sleepers{0};
    std::mutex lock;
    std::condition_variable changed;
    std::thread thread;
};

template <typename Done>
void Wait(Lane& lane, Done done) {
    for (int i = 0; i < kSpins; ++i) {
        if (done()) return;
        KIV_PAUSE();
    }
    for (int i = 0; i < kYields; ++i) {
        if (done()) return;
        std::this_thread::yield();
    }
    lane.sleepers.fetch_add(1);
    {
        std::unique_lock<std::mutex> hold(lane.lock);
        lane.changed.wait(hold, done);
    }
    lane.sleepers.fetch_sub(1);
}

// After a change of the counters (each stored in sequential order, like the
// count of sleepers, so that a sleeper is either seen here or sees the change).
void Wake(Lane& lane) {
    if (lane.sleepers.load() == 0) return;
    { std::lock_guard<std::mutex> hold(lane.lock); }
    lane.changed.notify_all();
}

// Block k, the lane's j-th: read on both sides and scanned for runs.
void CompareBlock(Lane& lane, uint64_t j, uint64_t k, uint64_t pa, uint64_t pb, uint64_t common, size_t block) {
    BlockResult& result = lane.results[j % kAhead];
    result.runs.clear();
    result.failed = result.outOfMemory = false;
    const uint64_t at = k * block;
    const size_t n = size_t(std::min<uint64_t>(block, common - at));
    const uint8_t* bytes[2] = {nullptr, nullptr};
    const uint64_t offsets[2] = {pa + at, pb + at};
    // The first side's failure is the one told, as when both are read at once.
    for (int side = 0; side < 2 && !result.failed; ++side) {
        const CompareBytes answer = lane.reader->Read({side, offsets[side], n, lane.buffers[side].get()});
        bytes[side] = answer.data;
        if (answer.bytes >= n && answer.data) continue;
        result.failed = true;
        result.error = answer.error ? answer.error : kCompareErrorHandleEof;
        result.failedSide = side;
        result.failedOffset = offsets[side] + std::min(answer.bytes, n);
    }
    try {
        for (size_t i = 0; !result.failed && i < n;) {
            i += FirstMismatch(bytes[0] + i, bytes[1] + i, n - i);
            if (i == n) break;
            const size_t from = i;
            i += FirstMatch(bytes[0] + i, bytes[1] + i, n - i);
            result.runs.emplace_back(from, i);
        }
    } catch (const std::bad_alloc&) {
        // Told on the stitching thread, which throws it as the one-thread engine would.
        result.outOfMemory = result.failed = true;
    }
}

// What a helper thread does: its lane's blocks in order, while the stitching
// has room for them.
void CompareBlocks(Lane& lane, size_t index, size_t lanes, uint64_t blocks, uint64_t pa, uint64_t pb,
                   uint64_t common, size_t block, const std::atomic<bool>& quit) {
    for (uint64_t j = 0;; ++j) {
        const uint64_t k = j * lanes + index;
        if (k >= blocks) return;
        Wait(lane, [&] { return quit.load() || j - lane.consumed.load() < kAhead; });
        if (quit.load()) return;
        CompareBlock(lane, j, k, pa, pb, common, block);
        lane.produced.store(j + 1);
        Wake(lane);
        if (lane.results[j % kAhead].failed) return;  // nothing after it is wanted
    }
}

}  // namespace

CompareResult CompareAlignedParallel(const std::vector<CCompareReader*>& readers, const CompareOptions& options,
                                     uint64_t first, uint64_t second, CCompareSink& sink) {
    const size_t block = std::max<size_t>(options.blockSize, 1);
    CCompareReader& reader = *readers.front();
    const uint64_t sizeA = reader.Size(kCompareFirst), sizeB = reader.Size(kCompareSecond);
    const uint64_t pa0 = std::min(first, sizeA), pb0 = std::min(second, sizeB);
    const uint64_t common = std::min(sizeA - pa0, sizeB - pb0);
    const uint64_t blocks = common / block + (common % block ? 1 : 0);
    const size_t count = readers.size();
    // Threads pay off only over a few blocks each.
    if (count < 2 || blocks < 4 * count) return CompareAligned(reader, options, first, second, sink);

    // However this ends (a result, a stop, an exception from the sink), the
    // threads are told to quit and joined first.
    struct CLanes {
        std::vector<std::unique_ptr<Lane>> lanes;
        std::atomic<bool> quit{false};
        void Finish() {
            quit.store(true);
            for (auto& lane : lanes) Wake(*lane);
            for (auto& lane : lanes)
                if (lane->thread.joinable()) lane->thread.join();
        }
        ~CLanes() { Finish(); }
    } all;
    std::vector<std::unique_ptr<Lane>>& lanes = all.lanes;
    for (size_t i = 0; i < count; ++i) {
        auto lane = std::make_unique<Lane>();
        lane->reader = readers[i];
        for (auto& buffer : lane->buffers) buffer = std::make_unique_for_overwrite<uint8_t[]>(block);
        lanes.push_back(std::move(lane));
    }
    try {
        // The first lane's blocks are this thread's own.
        for (size_t i = 1; i < count; ++i) {
            Lane& lane = *lanes[i];
            std::atomic<bool>& quit = all.quit;
            lane.thread = std::thread([&lane, i, count, blocks, pa0, pb0, common, block, &quit] {
                CompareBlocks(lane, i, count, blocks, pa0, pb0, common, block, quit);
            });
        }
    } catch (const std::system_error&) {
        all.Finish();
        return CompareAligned(reader, options, first, second, sink);
    }

    uint64_t pa = pa0, pb = pb0;
    bool inRun = false;
    uint64_t runA = 0, runB = 0;
    const auto standing = [&](CompareStatus status) {
        return inRun ? CompareOutcome(status, runA, runB) : CompareOutcome(status, pa, pb);
    };
    const auto report = [&](uint64_t from, uint64_t length, uint64_t otherFrom) {
        return sink.Difference({from, length, otherFrom, length, CompareKind::Changed});
    };
    std::optional<CompareResult> ended;
    for (uint64_t k = 0; k < blocks && !ended; ++k) {
        if (options.stop && options.stop->load(std::memory_order_relaxed)) {
            ended = standing(CompareStatus::Stopped);
            break;
        }
        Lane& lane = *lanes[k % count];
        const uint64_t j = k / count;
        if (k % count == 0) CompareBlock(lane, j, k, pa0, pb0, common, block);
        else Wait(lane, [&] { return lane.produced.load() > j; });
        const BlockResult& result = lane.results[j % kAhead];
        if (result.outOfMemory) throw std::bad_alloc();
        if (result.failed) {
            CompareResult failed = standing(CompareStatus::ReadFailed);
            failed.error = result.error;
            failed.failedSide = result.failedSide;
            failed.failedOffset = result.failedOffset;
            ended = failed;
            break;
        }
        const size_t n = size_t(std::min<uint64_t>(block, common - k * block));
        size_t next = 0;
        if (inRun) {
            // The run left open at the last block's end goes on here, or ended there.
            const bool goesOn = !result.runs.empty() && result.runs[0].first == 0;
            const size_t end = goesOn ? result.runs[0].second : 0;
            if (!goesOn || end < n) {
                inRun = false;
                if (!report(runA, pa + end - runA, runB)) ended = CompareOutcome(CompareStatus::Stopped, pa + end, pb + end);
            }
            next = goesOn ? 1 : 0;
        }
        for (size_t r = next; r < result.runs.size() && !ended; ++r) {
            const auto [from, to] = result.runs[r];
            if (to == n) {
                inRun = true;
                runA = pa + from;
                runB = pb + from;
            } else if (!report(pa + from, to - from, pb + from)) {
                ended = CompareOutcome(CompareStatus::Stopped, pa + to, pb + to);
            }
        }
        if (ended) break;
        lane.consumed.store(j + 1);
        Wake(lane);
        pa += n;
        pb += n;
        if (!sink.Progress(pa, pb)) ended = standing(CompareStatus::Stopped);
    }
    all.Finish();
    if (ended) return *ended;
    // The tails, as the one-thread engine gives them.
    const uint64_t endA = pa0 + common, endB = pb0 + common;
    if (inRun && !report(runA, pa - runA, runB)) return CompareOutcome(CompareStatus::Stopped, pa, pb);
    if (endA < sizeA && !sink.Difference({endA, sizeA - endA, endB, 0, CompareKind::OnlyInFirst}))
        return CompareOutcome(CompareStatus::Stopped, sizeA, endB);
    if (endB < sizeB && !sink.Difference({endA, 0, endB, sizeB - endB, CompareKind::OnlyInSecond}))
        return CompareOutcome(CompareStatus::Stopped, endA, sizeB);
    return CompareOutcome(CompareStatus::Done, sizeA, sizeB);
}
