// The same-offset engine: runs of differing bytes over both sources read in
// blocks, the tail of the longer one, and the on-demand next and previous.
#include "compare.h"
#include "comparekernel.h"
#include "comparewindow.h"

#include <algorithm>
#include <memory>

namespace {

// Walks two sources in step, keeping a fixed distance between their offsets, and hands a sink each
// stretch that differs. CompareAligned goes forward through a pair of windows, carries an open run
// from block to block and finishes with whatever one side has left over. Within the common part,
// both searches run the forward engine into a CFirstFrom, which refuses to go on once it has its
// difference; the backward search first reads blocks towards offset 0 to learn where that run
// starts. The stop flag is looked at once per block.
bool StopAsked(const CompareOptions& options) {
    return options.stop && options.stop->load(std::memory_order_relaxed);
}

// Takes the first difference that begins at or after a point and stops.
class CFirstFrom : public CCompareSink {
public:
    explicit CFirstFrom(uint64_t from) : from_(from) {}
    // True sends the engine on past a run that began before from_; false ends it at the first run
    // that qualifies, so found holds that one.
    bool Difference(const CompareDifference& difference) override {
        if (difference.firstOffset < from_) return true;
        found = difference;
        return false;
    }
    std::optional<CompareDifference> found;

private:
    uint64_t from_;
};

}  // namespace

CompareResult CompareAligned(CCompareReader& reader, const CompareOptions& options, uint64_t first, uint64_t second,
                             CCompareSink& sink) {
    const size_t block = std::max<size_t>(options.blockSize, 1);
    const uint64_t sizeA = reader.Size(kCompareFirst), sizeB = reader.Size(kCompareSecond);
    // Starts beyond a source's end are pulled back to it, so the subtractions for the common
    // length cannot wrap.
    uint64_t pa = std::min(first, sizeA);
    uint64_t pb = std::min(second, sizeB);
    // The tail is reported unread.
    const uint64_t common = std::min(sizeA - pa, sizeB - pb);
    CCompareWindow a(reader, kCompareFirst, block, 0, pa + common);
    CCompareWindow b(reader, kCompareSecond, block, 0, pb + common);
    // A run still open at a block's end is reported once its end is known;
    // a stop or failure before then leaves it wholly to the next call.
    bool inRun = false;
    uint64_t runA = 0, runB = 0;
    // With a run open since 95 and a stop at 128, the result says 95. Resuming at 128 would report
    // the rest of the run as a difference of its own.
    const auto standing = [&](CompareStatus status) {
        return inRun ? CompareOutcome(status, runA, runB) : CompareOutcome(status, pa, pb);
    };
    while (pa < a.size() && pb < b.size()) {
        if (StopAsked(options)) return standing(CompareStatus::Stopped);
        int failedSide = kCompareFirst;
        uint64_t failedOffset = 0;
        if (uint32_t error = CCompareWindow::HoldBoth(a, pa, b, pb, 1, failedSide, failedOffset)) {
            CompareResult result = standing(CompareStatus::ReadFailed);
            result.error = error;
            result.failedSide = failedSide;
            result.failedOffset = failedOffset;
            return result;
        }
        const size_t n = std::min(a.HeldFrom(pa), b.HeldFrom(pb));
        const uint8_t* x = a.At(pa);
        const uint8_t* y = b.At(pb);
        size_t i = 0;
        // Alternates between looking for the next mismatch and the next match; reaching n means
        // none was found in this block. For 1 2 3 4 against 1 9 9 4, the run opens at index 1 and
        // closes at 3 with length 2.
        while (i < n) {
            if (!inRun) {
                i += FirstMismatch(x + i, y + i, n - i);
                if (i == n) break;
                inRun = true;
                runA = pa + i;
                runB = pb + i;
            } else {
                i += FirstMatch(x + i, y + i, n - i);
                if (i == n) break;
                inRun = false;
                const uint64_t length = pa + i - runA;
                // The sink has been given this run even if it refuses to go on, so the result
                // stands just after it.
                if (!sink.Difference({runA, length, runB, length, CompareKind::Changed}))
                    return CompareOutcome(CompareStatus::Stopped, pa + i, pb + i);
            }
        }
        pa += n;
        pb += n;
        if (!sink.Progress(pa, pb)) return standing(CompareStatus::Stopped);
    }
    // A run lasting to the end of the common part met no matching byte to close it. It is closed
    // here, ahead of the tail, and the two stay separate differences.
    if (inRun) {
        inRun = false;
        const uint64_t length = pa - runA;
        if (!sink.Difference({runA, length, runB, length, CompareKind::Changed}))
            return CompareOutcome(CompareStatus::Stopped, pa, pb);
    }
    // The loop leaves at least one side used up, so at most one of the two tails is reported.
    if (pa < a.size() && !sink.Difference({pa, a.size() - pa, pb, 0, CompareKind::OnlyInFirst}))
        return CompareOutcome(CompareStatus::Stopped, a.size(), pb);
    if (pb < b.size() && !sink.Difference({pa, 0, pb, b.size() - pb, CompareKind::OnlyInSecond}))
        return CompareOutcome(CompareStatus::Stopped, pa, b.size());
    return CompareOutcome(CompareStatus::Done, a.size(), b.size());
}

CompareFound FindNextSameOffset(CCompareReader& reader, const CompareOptions& options, uint64_t from) {
    CompareFound found;
    const uint64_t common = std::min(reader.Size(kCompareFirst), reader.Size(kCompareSecond));
    // With sizes 10 and 14, from 10 still finds the tail that begins there, while from 11 finds
    // nothing.
    if (from > common) {  // inside the tail, which began before from
        found.result = CompareOutcome(CompareStatus::Done, reader.Size(kCompareFirst), reader.Size(kCompareSecond));
        return found;
    }
    // One byte before from tells whether a run is already going at from.
    const uint64_t start = from ? from - 1 : 0;
    // If bytes 5 to 8 differ and from is 6, the engine starts at 5 and the sink skips that run;
    // starting at 6 would present its remainder as a new difference.
    CFirstFrom sink(from);
    found.result = CompareSameOffsets(reader, options, start, sink);
    found.difference = sink.found;
    // The sink's refusal ends the engine as Stopped, which here means success. Without a
    // difference the status is kept, so a requested stop or a read failure still shows.
    if (found.difference) found.result.status = CompareStatus::Done;
    return found;
}

CompareFound FindPreviousSameOffset(CCompareReader& reader, const CompareOptions& options, uint64_t before) {
    CompareFound found;
    const uint64_t sizeA = reader.Size(kCompareFirst);
    const uint64_t sizeB = reader.Size(kCompareSecond);
    const uint64_t common = std::min(sizeA, sizeB);
    // The tail begins at common, before the given point, so it is the nearest difference and no
    // read is needed.
    if (before > common && sizeA != sizeB) {
        found.result = CompareOutcome(CompareStatus::Done, common, common);
        if (sizeA > sizeB)
            found.difference = CompareDifference{common, sizeA - common, common, 0, CompareKind::OnlyInFirst};
        else
            found.difference = CompareDifference{common, 0, common, sizeB - common, CompareKind::OnlyInSecond};
        return found;
    }
    // Backward block by block to the last differing byte, then on to the
    // start of its run; the forward engine finds where it ends.
    const size_t block = size_t(std::clamp<uint64_t>(std::min(before, common), 1, std::max<size_t>(options.blockSize, 1)));
    auto bufferA = std::make_unique_for_overwrite<uint8_t[]>(block);
    auto bufferB = std::make_unique_for_overwrite<uint8_t[]>(block);
    bool seenDifference = false;
    uint64_t runStart = 0;
    uint64_t end = std::min(before, common);
    while (end > 0) {
        if (StopAsked(options)) {
            found.result = CompareOutcome(CompareStatus::Stopped, end, end);
            return found;
        }
        // The last step is shortened so that begin cannot wrap below 0: with blocks of 4 and end
        // 10, the reads cover 6 to 9, 2 to 5, then 0 and 1.
        const uint64_t begin = end - std::min<uint64_t>(end, block);
        const size_t count = size_t(end - begin);
        CompareBytes answers[2];
        const CompareRequest requests[2] = {{kCompareFirst, begin, count, bufferA.get()},
                                            {kCompareSecond, begin, count, bufferB.get()}};
        reader.ReadBoth(requests[0], requests[1], answers[0], answers[1]);
        for (int side = 0; side < 2; ++side) {
            // A short answer counts as a failure even without an error code, because the searches
            // below look at all count bytes.
            if (answers[side].bytes >= count) continue;
            found.result = CompareOutcome(CompareStatus::ReadFailed, end, end);
            found.result.error = answers[side].error ? answers[side].error : kCompareErrorHandleEof;
            found.result.failedSide = side;
            found.result.failedOffset = begin + answers[side].bytes;
            return found;
        }
        const uint8_t* x = answers[0].data;
        const uint8_t* y = answers[1].data;
        size_t n = count;
        if (!seenDifference) {
            const size_t last = LastMismatch(x, y, n);
            if (last == n) {
                end = begin;
                continue;
            }
            seenDifference = true;
            n = last;
        }
        // Looks back from the last mismatch for the nearest equal byte; the run starts just after
        // it. With bytes 3 to 5 differing and blocks of 4, block 4 to 7 has no equal byte before
        // 5, so the search moves to block 0 to 3, finds byte 2 equal and sets runStart to 3.
        const size_t agree = LastMatch(x, y, n);
        if (agree != n) {
            runStart = begin + agree + 1;
            end = 0;
            break;
        }
        // The run fills the block back to its first byte, so this start is provisional until an
        // earlier block is read; at offset 0 it is final.
        runStart = begin;
        end = begin;
    }
    if (!seenDifference) {
        found.result = CompareOutcome(CompareStatus::Done, 0, 0);
        return found;
    }
    // The run is reported whole even where it reaches past before: with bytes 3 to 8 differing and
    // before 5, the difference is 3 with length 6.
    CFirstFrom sink(runStart);
    found.result = CompareSameOffsets(reader, options, runStart, sink);
    if (sink.found) {
        found.difference = sink.found;
        found.result.status = CompareStatus::Done;
    }
    return found;
}
