// The engine with insertions and deletions: same offsets while the sources
// agree, and at each difference a search of the next window of both sides
// for the nearest pair of positions where an anchor of equal bytes begins.
#include "compare.h"
#include "comparekernel.h"
#include "comparewindow.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kNone = UINT32_MAX;
// Table positions are 32-bit.
constexpr size_t kLargestWindow = size_t(1) << 30;

uint64_t Load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

uint64_t AnchorHash(const uint8_t* p, size_t length) {
    constexpr uint64_t kMultiplier = 0xFF51AFD7ED558CCDull;
    uint64_t h = 0x9E3779B97F4A7C15ull ^ length;
    size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        h = (h ^ Load64(p + i)) * kMultiplier;
        h ^= h >> 31;
    }
    for (; i < length; ++i) h = (h ^ p[i]) * kMultiplier;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 29);
}

// For each anchor hash met in one side's window, the first position it was
// met at. The table grows with what a search looks at, and only the slots a
// search used are cleared after it, so a search costs what it looked at,
// not the window.
class CAnchorTable {
public:
    CAnchorTable() : slots_(1024), mask_(1023) {}

    // The side's bytes from the difference on, and the anchor length: what
    // growing needs to place the positions again.
    void Begin(const uint8_t* data, size_t anchor) {
        data_ = data;
        anchor_ = anchor;
    }

    void Insert(uint64_t hash, uint32_t position) {
        if (2 * (used_.size() + 1) > slots_.size()) Grow();
        Place(hash, position);
    }

    uint32_t Find(uint64_t hash) const {
        const uint32_t check = uint32_t(hash >> 32);
        for (size_t s = size_t(hash) & mask_;; s = (s + 1) & mask_) {
            const Slot& slot = slots_[s];
            if (slot.position == 0) return kNone;
            if (slot.check == check) return slot.position - 1;
        }
    }

    void Clear() {
        for (uint32_t s : used_) slots_[s] = Slot{};
        used_.clear();
    }

private:
    struct Slot {
        uint32_t check = 0;
        uint32_t position = 0;  // plus one; 0 is empty
    };

    void Place(uint64_t hash, uint32_t position) {
        const uint32_t check = uint32_t(hash >> 32);
        for (size_t s = size_t(hash) & mask_;; s = (s + 1) & mask_) {
            Slot& slot = slots_[s];
            if (slot.position == 0) {
                slot = {check, position + 1};
                used_.push_back(uint32_t(s));
                return;
            }
            if (slot.check == check) return;  // the first position stays
        }
    }

    void Grow() {
        std::vector<uint32_t> positions;
        positions.reserve(used_.size());
        for (uint32_t s : used_) positions.push_back(slots_[s].position - 1);
        slots_.assign(slots_.size() * 2, Slot{});
        mask_ = slots_.size() - 1;
        used_.clear();
        // In the order they were met, so each hash keeps its first position.
        std::sort(positions.begin(), positions.end());
        for (uint32_t position : positions) Place(AnchorHash(data_ + position, anchor_), position);
    }

    std::vector<Slot> slots_;
    size_t mask_;
    std::vector<uint32_t> used_;
    const uint8_t* data_ = nullptr;
    size_t anchor_ = 1;
};

struct SyncPoint {
    uint64_t first = 0;  // bytes passed over on each side
    uint64_t second = 0;
};

struct SideView {
    const uint8_t* data;
    uint64_t rest;   // bytes to the source's end
    size_t usable;   // held from data on: min(rest, window + anchor)
};

// The pair (i, j), i, j <= window, with the smallest max(i, j) and then
// i + j, where `anchor` equal bytes begin at a + i and b + j, or where the
// rests from there are equal and shorter than the anchor (both ends).
std::optional<SyncPoint> FindSync(const SideView& a, const SideView& b, size_t window, size_t anchor,
                                  CAnchorTable& tableA, CAnchorTable& tableB) {
    std::optional<SyncPoint> end;
    uint64_t endStep = 0;
    if (a.rest <= a.usable && b.rest <= b.usable) {
        const uint64_t most = std::min<uint64_t>({anchor - 1, a.rest, b.rest});
        uint64_t common = 0;
        while (common < most && a.data[a.rest - 1 - common] == b.data[b.rest - 1 - common]) ++common;
        end = SyncPoint{a.rest - common, b.rest - common};
        endStep = std::max(end->first, end->second);
        if (endStep > window) end.reset();
    }
    tableA.Begin(a.data, anchor);
    tableB.Begin(b.data, anchor);
    std::optional<SyncPoint> best;
    const auto consider = [&](uint64_t i, uint64_t j) {
        if (!best || i + j < best->first + best->second) best = SyncPoint{i, j};
    };
    for (size_t t = 0; t <= window; ++t) {
        const bool anchorA = t + anchor <= a.usable;
        const bool anchorB = t + anchor <= b.usable;
        if (!anchorA && !anchorB && !(end && t <= endStep)) break;
        uint64_t hashA = 0, hashB = 0;
        if (anchorA) tableA.Insert(hashA = AnchorHash(a.data + t, anchor), uint32_t(t));
        if (anchorB) tableB.Insert(hashB = AnchorHash(b.data + t, anchor), uint32_t(t));
        if (anchorA) {
            const uint32_t j = tableB.Find(hashA);
            if (j != kNone && std::memcmp(a.data + t, b.data + j, anchor) == 0) consider(t, j);
        }
        if (anchorB) {
            const uint32_t i = tableA.Find(hashB);
            if (i != kNone && std::memcmp(a.data + i, b.data + t, anchor) == 0) consider(i, t);
        }
        if (end && t == endStep) consider(end->first, end->second);
        if (best) break;
    }
    tableA.Clear();
    tableB.Clear();
    return best;
}

CompareResult Failed(uint64_t first, uint64_t second, uint32_t error, int side, uint64_t offset) {
    CompareResult result = CompareOutcome(CompareStatus::ReadFailed, first, second);
    result.error = error;
    result.failedSide = side;
    result.failedOffset = offset;
    return result;
}

class CFirstDifference : public CCompareSink {
public:
    bool Difference(const CompareDifference& difference) override {
        found = difference;
        return false;
    }
    std::optional<CompareDifference> found;
};

}  // namespace

CompareResult CompareWithResync(CCompareReader& reader, const CompareOptions& options, uint64_t first,
                                uint64_t second, CCompareSink& sink) {
    const size_t block = std::max<size_t>(options.blockSize, 1);
    const size_t window = std::min(options.window, kLargestWindow);
    const size_t anchor = std::max<size_t>(options.anchor, 1);
    const size_t reach = window + anchor;
    // Twice the reach, so that a look-ahead is filled at most once per
    // reach compared.
    CCompareWindow a(reader, kCompareFirst, block, 2 * reach);
    CCompareWindow b(reader, kCompareSecond, block, 2 * reach);
    CAnchorTable tableA, tableB;
    uint64_t pa = std::min(first, a.size());
    uint64_t pb = std::min(second, b.size());
    for (;;) {
        if (options.stop && options.stop->load(std::memory_order_relaxed))
            return CompareOutcome(CompareStatus::Stopped, pa, pb);
        if (pa == a.size() || pb == b.size()) break;
        int failedSide = kCompareFirst;
        uint64_t failedOffset = 0;
        if (uint32_t error = CCompareWindow::HoldBoth(a, pa, b, pb, 1, failedSide, failedOffset))
            return Failed(pa, pb, error, failedSide, failedOffset);
        const size_t n = std::min(a.HeldFrom(pa), b.HeldFrom(pb));
        const size_t same = FirstMismatch(a.At(pa), b.At(pb), n);
        pa += same;
        pb += same;
        if (same == n) {
            if (!sink.Progress(pa, pb)) return CompareOutcome(CompareStatus::Stopped, pa, pb);
            continue;
        }
        if (uint32_t error = CCompareWindow::HoldBoth(a, pa, b, pb, reach, failedSide, failedOffset))
            return Failed(pa, pb, error, failedSide, failedOffset);
        const SideView viewA{a.At(pa), a.size() - pa, size_t(std::min<uint64_t>(a.size() - pa, reach))};
        const SideView viewB{b.At(pb), b.size() - pb, size_t(std::min<uint64_t>(b.size() - pb, reach))};
        const std::optional<SyncPoint> sync = FindSync(viewA, viewB, window, anchor, tableA, tableB);
        if (!sync) {
            if (!sink.Unsynchronised(pa, pb)) {
                CompareResult result = CompareOutcome(CompareStatus::Stopped, pa, pb);
                result.unsynchronised = true;
                return result;
            }
            CompareResult result = CompareAligned(reader, options, pa, pb, sink);
            result.unsynchronised = true;
            return result;
        }
        const CompareKind kind = sync->first == 0    ? CompareKind::OnlyInSecond
                                 : sync->second == 0 ? CompareKind::OnlyInFirst
                                                     : CompareKind::Changed;
        const CompareDifference difference{pa, sync->first, pb, sync->second, kind};
        pa += sync->first;
        pb += sync->second;
        if (!sink.Difference(difference)) return CompareOutcome(CompareStatus::Stopped, pa, pb);
    }
    if (pa < a.size() && !sink.Difference({pa, a.size() - pa, pb, 0, CompareKind::OnlyInFirst}))
        return CompareOutcome(CompareStatus::Stopped, a.size(), pb);
    if (pb < b.size() && !sink.Difference({pa, 0, pb, b.size() - pb, CompareKind::OnlyInSecond}))
        return CompareOutcome(CompareStatus::Stopped, pa, b.size());
    return CompareOutcome(CompareStatus::Done, a.size(), b.size());
}

CompareFound FindNextWithResync(CCompareReader& reader, const CompareOptions& options, uint64_t first,
                                uint64_t second) {
    CFirstDifference sink;
    CompareFound found;
    found.result = CompareWithResync(reader, options, first, second, sink);
    found.difference = sink.found;
    if (found.difference) found.result.status = CompareStatus::Done;
    return found;
}
