// Pattern scanning: a two-byte candidate filter (vectorised with SSE2, or
// AVX2 where the processor has it) in front of a full comparison, so random
// data is crossed at memory speed; case folding goes through tables. The
// block-by-block search reads and scans two blocks at once on two threads.
#include "hexsearch.h"

#include "hexscan_avx2.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstring>
#include <cwctype>
#include <functional>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define KIV_HAVE_SSE2 1
#endif

const HexFoldTables& HexFoldTables::Default() {
    static const HexFoldTables tables = [] {
        HexFoldTables t;
        for (int i = 0; i < 256; ++i) t.ansi[i] = uint8_t(i >= 'a' && i <= 'z' ? i - 32 : i);
        t.wide.resize(65536);
        for (uint32_t c = 0; c < 65536; ++c) t.wide[c] = uint16_t(std::towupper(wint_t(c)) & 0xFFFF);
        return t;
    }();
    return tables;
}

namespace {

// Every byte whose folded value equals that of b.
std::vector<uint8_t> AnsiVariants(const uint8_t fold[256], uint8_t b) {
    std::vector<uint8_t> variants;
    for (int i = 0; i < 256; ++i)
        if (fold[i] == fold[b]) variants.push_back(uint8_t(i));
    return variants;
}

#ifdef KIV_HAVE_SSE2
inline __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// Positions in 16 bytes whose byte is one of NF values.
template <int NF>
inline __m128i AnyOf(__m128i bytes, const __m128i (&values)[4]) {
    __m128i m = _mm_cmpeq_epi8(bytes, values[0]);
    for (int k = 1; k < NF; ++k) m = _mm_or_si128(m, _mm_cmpeq_epi8(bytes, values[k]));
    return m;
}

// The candidate filter 64 bytes at a time, with the variant counts known to
// the compiler, so the values stay in registers and random data passes with
// one branch per 64 bytes. Calls check(at) for each candidate in order;
// check answers true to stop. Returns where it stopped or the first position
// it did not reach.
template <int NF, int NS, typename Check>
size_t FilterBlocks(const uint8_t* data, size_t size, size_t i, size_t secondOffset, const __m128i (&firsts)[4],
                    const __m128i (&seconds)[4], Check check) {
    while (i + secondOffset + 64 <= size) {
        const uint8_t* a = data + i;
        const uint8_t* b = a + secondOffset;
        const __m128i m0 = _mm_and_si128(AnyOf<NF>(Load(a), firsts), AnyOf<NS>(Load(b), seconds));
        const __m128i m1 = _mm_and_si128(AnyOf<NF>(Load(a + 16), firsts), AnyOf<NS>(Load(b + 16), seconds));
        const __m128i m2 = _mm_and_si128(AnyOf<NF>(Load(a + 32), firsts), AnyOf<NS>(Load(b + 32), seconds));
        const __m128i m3 = _mm_and_si128(AnyOf<NF>(Load(a + 48), firsts), AnyOf<NS>(Load(b + 48), seconds));
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(m0, m1), _mm_or_si128(m2, m3)))) {
            uint64_t mask = uint64_t(unsigned(_mm_movemask_epi8(m0))) | uint64_t(unsigned(_mm_movemask_epi8(m1))) << 16 |
                            uint64_t(unsigned(_mm_movemask_epi8(m2))) << 32 |
                            uint64_t(unsigned(_mm_movemask_epi8(m3))) << 48;
            while (mask) {
                const size_t at = i + size_t(std::countr_zero(mask));
                if (check(at)) return at;
                mask &= mask - 1;
            }
        }
        i += 64;
    }
    return i;
}
#endif

}  // namespace

CPatternScanner::CPatternScanner(const uint8_t* pattern, size_t length, uint32_t mode, const HexFoldTables& folds)
    : pattern_(pattern, pattern + length), mode_(mode), folds_(folds) {
    if (length == 0 || !(mode & 1 || mode == 2 || mode == 6) || (mode == 6 && length < 2)) {
        never_ = true;
        return;
    }
    if (mode & 1) {
        first_ = {pattern_[0]};
        second_ = {pattern_[length - 1]};
        secondOffset_ = length - 1;
    } else if (mode == 2) {
        first_ = AnsiVariants(folds.ansi, pattern_[0]);
        // A zero byte ends the comparison: bytes behind it need not match.
        const size_t last = size_t(std::find(pattern_.begin(), pattern_.end(), 0) - pattern_.begin());
        secondOffset_ = last < length ? last : length - 1;
        second_ = AnsiVariants(folds.ansi, pattern_[secondOffset_]);
    } else {
        // UTF-16: the first code unit's low and high bytes, for every unit that folds like it.
        const uint16_t unit = uint16_t(pattern_[0] | pattern_[1] << 8);
        const uint16_t folded = folds.wide[unit];
        for (uint32_t c = 0; c < 65536; ++c) {
            if (folds.wide[c] != folded) continue;
            if (std::find(first_.begin(), first_.end(), uint8_t(c)) == first_.end()) first_.push_back(uint8_t(c));
            if (std::find(second_.begin(), second_.end(), uint8_t(c >> 8)) == second_.end())
                second_.push_back(uint8_t(c >> 8));
        }
        secondOffset_ = 1;
    }
}

bool CPatternScanner::Matches(const uint8_t* at) const {
    const size_t n = pattern_.size();
    if (mode_ & 1) return std::memcmp(at, pattern_.data(), n) == 0;
    if (mode_ == 2) {
        for (size_t k = 0; k < n; ++k) {
            if (folds_.ansi[at[k]] != folds_.ansi[pattern_[k]]) return false;
            if (pattern_[k] == 0) return true;  // both zero: equal from here on
        }
        return true;
    }
    for (size_t k = 0; k + 1 < n; k += 2) {
        const uint16_t a = uint16_t(at[k] | at[k + 1] << 8), b = uint16_t(pattern_[k] | pattern_[k + 1] << 8);
        if (folds_.wide[a] != folds_.wide[b]) return false;
    }
    return true;
}

size_t CPatternScanner::Find(const uint8_t* data, size_t size, size_t from) const {
    const size_t n = pattern_.size();
    if (never_ || size < n) return SIZE_MAX;
    const size_t lastStart = size - n;
    size_t i = from;
#ifdef KIV_HAVE_SSE2
    if (first_.size() <= 4 && second_.size() <= 4) {
        __m128i firsts[4], seconds[4];
        for (size_t k = 0; k < 4; ++k) {
            firsts[k] = _mm_set1_epi8(char(first_[std::min(k, first_.size() - 1)]));
            seconds[k] = _mm_set1_epi8(char(second_[std::min(k, second_.size() - 1)]));
        }
        const int nf = int(first_.size()), ns = int(second_.size());
        size_t found = SIZE_MAX;
        auto check = [&](size_t at) {
            if (at > lastStart) return true;  // nothing further can fit
            if (!Matches(data + at)) return false;
            found = at;
            return true;
        };
        size_t stop = SIZE_MAX;
        if (nf <= 2 && ns <= 2 && HexFilterAvx2Available()) {
            auto call = [](void* context, size_t at) { return (*static_cast<decltype(check)*>(context))(at); };
            stop = HexFilterAvx2(data, size, i, secondOffset_, first_.data(), nf, second_.data(), ns, call, &check);
            if (found != SIZE_MAX || stop > lastStart) return found;
            i = stop;  // the rest, shorter than 128 bytes, below
            stop = SIZE_MAX;
        }
        if (nf == 1 && ns == 1)
            stop = FilterBlocks<1, 1>(data, size, i, secondOffset_, firsts, seconds, check);
        else if (nf <= 2 && ns <= 2)
            stop = FilterBlocks<2, 2>(data, size, i, secondOffset_, firsts, seconds, check);  // padded with repeats
        if (stop != SIZE_MAX) {
            if (found != SIZE_MAX || stop > lastStart) return found;
            i = stop;
        }
        while (i + secondOffset_ + 16 <= size) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + secondOffset_));
            __m128i ma = _mm_cmpeq_epi8(a, firsts[0]), mb = _mm_cmpeq_epi8(b, seconds[0]);
            for (int k = 1; k < nf; ++k) ma = _mm_or_si128(ma, _mm_cmpeq_epi8(a, firsts[k]));
            for (int k = 1; k < ns; ++k) mb = _mm_or_si128(mb, _mm_cmpeq_epi8(b, seconds[k]));
            unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(ma, mb)));
            while (mask) {
                const size_t at = i + size_t(std::countr_zero(mask));
                if (at > lastStart) return SIZE_MAX;
                if (Matches(data + at)) return at;
                mask &= mask - 1;
            }
            i += 16;
        }
    }
#endif
    bool isFirst[256] = {}, isSecond[256] = {};
    for (uint8_t b : first_) isFirst[b] = true;
    for (uint8_t b : second_) isSecond[b] = true;
    for (; i <= lastStart; ++i)
        if (isFirst[data[i]] && isSecond[data[i + secondOffset_]] && Matches(data + i)) return i;
    return SIZE_MAX;
}

namespace {

// Hands progress on when the percent moves or a moment has passed since the
// last report: a report for every block (thousands a second, each a message
// to the host's window) costs as much as scanning the block, and the host
// shows only the percent. A cancel still comes within a tenth of a second.
class CProgressGate {
public:
    explicit CProgressGate(const std::function<bool(uint64_t)>& progress) : progress_(progress) {}
    bool operator()(uint64_t percent) {
        const auto now = std::chrono::steady_clock::now();
        if (reported_ && percent == last_ && now - at_ < std::chrono::milliseconds(100)) return false;
        reported_ = true;
        last_ = percent;
        at_ = now;
        return progress_(percent);
    }

private:
    const std::function<bool(uint64_t)>& progress_;
    bool reported_ = false;
    uint64_t last_ = 0;
    std::chrono::steady_clock::time_point at_;
};

// What one block held: the read's result and the first match in it.
struct BlockResult {
    HexReadResult got;
    size_t at = SIZE_MAX;
};

// Reads and scans one block on a second thread while the caller does the
// block before it: each core scans what it has just read, still in its own
// cache. The hand-over spins instead of waiting on kernel objects: a block
// takes a fraction of a millisecond.
class CBlockWorker {
public:
    using Job = std::function<BlockResult(uint64_t start, uint8_t* buffer)>;
    explicit CBlockWorker(Job job) : job_(std::move(job)) {}
    ~CBlockWorker() {
        if (!worker_.joinable()) return;
        state_.store(kStop, std::memory_order_release);
        state_.notify_one();
        worker_.join();
    }

    // Starts a block; false when no second thread can be had.
    bool Start(uint64_t start, uint8_t* buffer) {
        if (!worker_.joinable()) {
            try {
                worker_ = std::thread([this] { Run(); });
            } catch (const std::system_error&) {
                return false;
            }
        }
        start_ = start;
        buffer_ = buffer;
        state_.store(kRequested, std::memory_order_release);
        state_.notify_one();
        return true;
    }

    // The block's result. A block the worker has not begun (its core busy
    // with another program) is taken back and done here, so the search never
    // waits for a core that is not there.
    BlockResult Wait() {
        int expected = kRequested;
        if (state_.compare_exchange_strong(expected, kIdle, std::memory_order_acq_rel)) return job_(start_, buffer_);
        for (unsigned spins = 0; state_.load(std::memory_order_acquire) != kDone; ++spins) Pause(spins);
        state_.store(kIdle, std::memory_order_relaxed);
        return result_;
    }

private:
    enum : int { kIdle, kRequested, kRunning, kDone, kStop };
    // A short wait spins on the processor; a longer one gives the core away.
    static void Pause(unsigned spins) {
#ifdef KIV_HAVE_SSE2
        if (spins < 2048) {
            _mm_pause();
            return;
        }
#endif
        std::this_thread::yield();
    }
    void Run() {
        for (unsigned spins = 0;; ++spins) {
            const int state = state_.load(std::memory_order_acquire);
            if (state == kStop) return;
            int expected = kRequested;
            if (state == kRequested &&
                state_.compare_exchange_strong(expected, kRunning, std::memory_order_acq_rel)) {
                result_ = job_(start_, buffer_);
                state_.store(kDone, std::memory_order_release);
                spins = 0;
            } else if (spins < 2048) {
                Pause(spins);
            } else {
                // Idle for longer than a block takes: sleep until the next
                // request, leaving the core to the caller and to others.
                state_.wait(state, std::memory_order_acquire);
            }
        }
    }

    Job job_;
    std::thread worker_;
    std::atomic<int> state_{kIdle};
    uint64_t start_ = 0;
    uint8_t* buffer_ = nullptr;
    BlockResult result_;
};

}  // namespace

std::optional<uint64_t> SearchStep(const CHexData& data, const CPatternScanner& scanner, uint64_t from, uint64_t to,
                                   uint64_t& position, const std::function<bool(uint64_t)>& progress,
                                   uint32_t* readError, bool* cancelled) {
    const uint64_t sector = data.sectorSize() ? data.sectorSize() : 512;
    const uint64_t blockSize = 1000 * sector;
    const uint64_t length = scanner.length();
    CProgressGate report(progress);
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[size_t(blockSize)]);
    if (!block) return std::nullopt;
    // Matches lie wholly inside [from, to): a range shorter than the pattern has none.
    if (position > to || to - position < length) return std::nullopt;
    uint64_t blockStart = position / sector * sector;
    auto percentDone = [&] {
        const uint64_t span = to > from ? to - from : 1;
        const uint64_t done = position > from ? position - from : 0;
        // 64-bit percent without overflow for any range.
        return done > UINT64_MAX / 100 ? done / (span / 100 ? span / 100 : 1) : done * 100 / span;
    };
    auto readAndScan = [&](uint64_t start, uint8_t* buffer, size_t scanFrom) {
        BlockResult r;
        r.got = data.Read(start, buffer, blockSize);
        const size_t inRange = size_t(std::min<uint64_t>(r.got.bytes, to - start));
        r.at = scanner.Find(buffer, inRange, scanFrom);
        return r;
    };
    auto cancel = [&] {
        if (cancelled) *cancelled = true;
        return std::nullopt;
    };
    if (report(percentDone())) return cancel();
    // The first block of a step is done alone: a Find Next that matches there
    // starts no thread. After it the blocks go in pairs, the second on the
    // worker. The data does not change during a step (the host's progress
    // window is modal), so a block may be read before its progress report.
    BlockResult r = readAndScan(blockStart, block.get(), size_t(position - blockStart));
    std::unique_ptr<uint8_t[]> other;
    CBlockWorker worker([&](uint64_t start, uint8_t* buffer) { return readAndScan(start, buffer, 0); });
    std::optional<BlockResult> pending;  // the worker's block, the one after the current
    for (;;) {
        // An unreadable stretch (a bad sector) is passed over: the rest may still hold a match.
        if (!r.got.ok() && readError && !*readError) *readError = r.got.error;
        if (r.at != SIZE_MAX) {
            position = blockStart + r.at + length;
            return blockStart + r.at;
        }
        const uint64_t nextStart = blockStart + blockSize - sector;
        if (nextStart + length > to || (r.got.bytes == 0 && nextStart >= data.size())) break;
        blockStart = nextStart;
        position = blockStart;  // a cancel leaves this block to the next step
        if (report(percentDone())) return cancel();
        if (pending) {
            r = *pending;
            pending.reset();
            continue;
        }
        const uint64_t following = blockStart + blockSize - sector;
        bool paired = false;
        if (following + length <= to && following < data.size()) {
            if (!other) other.reset(new (std::nothrow) uint8_t[size_t(blockSize)]);
            paired = other && worker.Start(following, other.get());
        }
        r = readAndScan(blockStart, block.get(), 0);
        if (paired) pending = worker.Wait();
    }
    return std::nullopt;
}

std::vector<uint64_t> SearchRest(const CHexData& data, const CPatternScanner& scanner, uint64_t from, uint64_t to,
                                 uint64_t& position, const std::function<bool(uint64_t)>& progress,
                                 uint32_t* readError, bool* cancelled) {
    std::vector<uint64_t> matches;
    const uint64_t sector = data.sectorSize() ? data.sectorSize() : 512;
    const uint64_t blockSize = 1000 * sector;
    const uint64_t length = scanner.length();
    if (length == 0 || position > to || to - position < length) return matches;
    std::vector<uint8_t> block(static_cast<size_t>(blockSize));
    CProgressGate report(progress);
    const uint64_t span = to > from ? to - from : 1;
    for (uint64_t blockStart = position / sector * sector; blockStart + length <= to;
         blockStart += blockSize - sector) {
        const uint64_t done = position > from ? position - from : 0;
        const uint64_t percent = done > UINT64_MAX / 100 ? done / (span / 100 ? span / 100 : 1) : done * 100 / span;
        if (report(percent)) {
            if (cancelled) *cancelled = true;
            return matches;
        }
        const HexReadResult got = data.Read(blockStart, block.data(), blockSize);
        if (!got.ok() && readError && !*readError) *readError = got.error;
        const size_t inRange = size_t(std::min<uint64_t>(got.bytes, to - blockStart));
        // Blocks overlap by a sector: a match there was found in the block before.
        size_t at = size_t(position > blockStart ? position - blockStart : 0);
        while ((at = scanner.Find(block.data(), inRange, at)) != SIZE_MAX) {
            matches.push_back(blockStart + at);
            at += size_t(length);
            position = blockStart + at;
        }
        if (position < blockStart + blockSize - sector) position = blockStart + blockSize - sector;
        if (got.bytes == 0 && blockStart + blockSize - sector >= data.size()) break;
    }
    return matches;
}
