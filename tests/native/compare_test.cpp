// The compare engines against plain models: byte by byte for same offsets,
// applying the reported edits (and an LCS for their size) with insertions
// and deletions; plus full lists, stops, failing reads and the ends.
#include "compare.h"
#include "comparekernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <new>
#include <ostream>
#include <random>
#include <vector>

// How a failed check shows a difference.
std::ostream& operator<<(std::ostream& out, const CompareDifference& d) {
    // The operator stands outside the unnamed namespace so that gtest's printer can find it
    // through the argument's type. The kind is written as its number.
    return out << "{" << d.firstOffset << "+" << d.firstLength << ", " << d.secondOffset << "+" << d.secondLength
               << ", kind " << int(d.kind) << "}";
}

namespace {

using Bytes = std::vector<uint8_t>;
using Diffs = std::vector<CompareDifference>;

constexpr CompareKind kChanged = CompareKind::Changed;
constexpr CompareKind kOnlyFirst = CompareKind::OnlyInFirst;
constexpr CompareKind kOnlySecond = CompareKind::OnlyInSecond;

// Copies into the engine's buffer, as a file or a drive does; can fail at
// one offset of one side (with an error code, or short without one), and
// counts reads.
class CCopyReader : public CCompareReader {
public:
    // Only the addresses of the two vectors are kept, so both must outlive the reader, and
    // temporaries must not be passed.
    CCopyReader(const Bytes& first, const Bytes& second) : data_{&first, &second} {}
    uint64_t Size(int side) const override { return data_[side]->size(); }
    CompareBytes Read(const CompareRequest& request) override {
        ++reads;
        // Holds the engines to the rule that a request never passes the end of its side. It is an
        // EXPECT because gtest's ASSERT macros return without a value and so can't be used in a
        // function that returns one.
        EXPECT_LE(request.offset + request.count, Size(request.side));
        size_t count = request.count;
        uint32_t error = 0;
        // A request that ends exactly at failAt still succeeds. With failAt 600, a request for 64
        // bytes at 576 yields the 24 bytes before 600, and one that starts at or behind 600 yields
        // none, since the maximum keeps the subtraction from going below zero.
        if (request.side == failSide && request.offset + count > failAt) {
            count = size_t(std::max(failAt, request.offset) - request.offset);
            error = failError;
        }
        // The bytes go into the buffer of the request, not out as a pointer into the vector, so an
        // engine that reuses a buffer too early would see changed data here though not with the
        // memory reader.
        std::copy_n(data_[request.side]->data() + request.offset, count, request.buffer);
        return {request.buffer, count, error};
    }
    // Minus one matches neither side, so no read fails; tests set it back to this to make the
    // source whole again before going on.
    int failSide = -1;
    uint64_t failAt = 0;
    uint32_t failError = 0;
    // Counts failed and short reads too, since it is raised on entry; the stop tests use it to
    // show that no read follows the flag.
    int reads = 0;

private:
    const Bytes* data_[2];
};

// Collects what the engines report; stops after `limit` differences.
class CListSink : public CCompareSink {
public:
    bool Difference(const CompareDifference& difference) override {
        // The difference is stored before the limit is looked at, so the one answered with false
        // counts as delivered. With a limit of 1 the first is kept and refuses more, and a resumed
        // comparison must not report it again.
        diffs.push_back(difference);
        return diffs.size() < limit;
    }
    bool Unsynchronised(uint64_t first, uint64_t second) override {
        // Keeps the pair of offsets at which the engine gave up looking for a common stretch;
        // answering true lets it go on.
        lost.push_back({first, second});
        return true;
    }
    Diffs diffs;
    std::vector<std::pair<uint64_t, uint64_t>> lost;
    size_t limit = SIZE_MAX;
};

// Each case runs through a copying reader and through the memory reader.
struct Readers {
    Readers(const Bytes& a, const Bytes& b) : copy(a, b), memory(a.data(), a.size(), b.data(), b.size()) {}
    // The two readers are different classes, so one branch has to be cast to the shared base for
    // the conditional to have a common type; the result is a reference to the member, not a copy.
    CCompareReader& Pick(bool copying) { return copying ? static_cast<CCompareReader&>(copy) : memory; }
    CCopyReader copy;
    CMemoryCompareReader memory;
};

// Tests at same offsets set just the block size. Those with insertions and deletions pass small
// windows and anchors, so that short sources already reach past them. The stop flag is left to be
// set by the tests that need one.
CompareOptions Options(size_t block, size_t window = 1 << 20, size_t anchor = 32) {
    CompareOptions options;
    options.blockSize = block;
    options.window = window;
    options.anchor = anchor;
    return options;
}

// The plain model: both cursors move in step, so the distance between pa and pb stays what it was
// at the start. For 1 2 3 4 against 1 0 0 4 5 it gives a change of two bytes at 1 and then one
// byte only in the second at 4.
Diffs NaiveAligned(const Bytes& a, const Bytes& b, uint64_t pa, uint64_t pb) {
    Diffs diffs;
    while (pa < a.size() && pb < b.size()) {
        if (a[pa] == b[pb]) {
            ++pa, ++pb;
            continue;
        }
        // Starts with zero lengths; the loop below runs at least once because the bytes at pa and
        // pb were just found unequal, so no empty change is stored.
        CompareDifference d{pa, 0, pb, 0, kChanged};
        while (pa < a.size() && pb < b.size() && a[pa] != b[pb]) ++pa, ++pb, ++d.firstLength, ++d.secondLength;
        diffs.push_back(d);
    }
    // The loop ended because one side ran out, so at most one of these two applies. The tail is an
    // entry of its own even when a changed run reaches right up to it.
    if (pa < a.size()) diffs.push_back({pa, a.size() - pa, pb, 0, kOnlyFirst});
    if (pb < b.size()) diffs.push_back({pa, 0, pb, b.size() - pb, kOnlySecond});
    return diffs;
}

// Random bytes over a small or a full alphabet.
Bytes RandomBytes(std::mt19937_64& random, size_t size, unsigned alphabet) {
    // A small alphabet makes unrelated bytes agree by chance, about every second one with two
    // values, which gives many short runs; with 256 values agreements are rare and runs long.
    Bytes bytes(size);
    for (uint8_t& b : bytes) b = uint8_t(random() % alphabet);
    return bytes;
}

// A copy with random overwrites, insertions, deletions and a changed end.
Bytes RandomlyEdited(std::mt19937_64& random, const Bytes& base, unsigned alphabet) {
    Bytes edited = base;
    // Zero to five edits, so some pairs stay equal and the case of no difference is drawn as well.
    const int edits = int(random() % 6);
    for (int e = 0; e < edits; ++e) {
        // The place may equal the size. An insertion there appends, while an overwrite or a
        // deletion there does nothing.
        const size_t at = edited.empty() ? 0 : random() % (edited.size() + 1);
        const size_t length = 1 + random() % 40;
        switch (random() % 4) {
        case 0:
            // Clipped at the end, so an overwrite never lengthens the data. A drawn value can
            // equal the old one, so fewer bytes than the length may really change.
            for (size_t i = at; i < std::min(edited.size(), at + length); ++i) edited[i] = uint8_t(random() % alphabet);
            break;
        case 1: {
            const Bytes inserted = RandomBytes(random, length, alphabet);
            edited.insert(edited.begin() + ptrdiff_t(at), inserted.begin(), inserted.end());
            break;
        }
        case 2:
            edited.erase(edited.begin() + ptrdiff_t(at), edited.begin() + ptrdiff_t(std::min(edited.size(), at + length)));
            break;
        default:
            // Changes the end of the data: either cuts everything from the place on, or appends up
            // to 40 bytes of one repeated value.
            edited.resize(random() % 2 ? at : edited.size() + length, uint8_t(random() % alphabet));
            break;
        }
    }
    return edited;
}

TEST(CompareKernel, RunBordersEqualAByteLoopAtEveryAlignment) {
    std::mt19937_64 random(11);
    for (int round = 0; round < 3000; ++round) {
        const size_t n = random() % 300;
        // Moving the start by 0 to 15 bytes runs through the alignments of a 16-byte step, and
        // lengths below 300 cover its partial heads and tails.
        const size_t shift = random() % 16;
        Bytes a = RandomBytes(random, n + shift, 256), b = a;
        // Sparse differences (or sparse agreements) at random places.
        const bool mostlyEqual = random() % 2;
        if (!mostlyEqual) b = RandomBytes(random, n + shift, 256);
        // Up to three exceptions are planted. The test of n guards the modulo below, as an empty
        // range has no place to change.
        for (int k = int(random() % 4); k > 0 && n; --k) {
            const size_t at = shift + random() % n;
            // Adding one always makes a different byte, since 255 wraps to 0; in the other mode
            // copying the byte makes an agreement.
            b[at] = mostlyEqual ? uint8_t(a[at] + 1) : a[at];
        }
        const uint8_t* x = a.data() + shift;
        const uint8_t* y = b.data() + shift;
        // The length n stands for "not found" in all four, the last positions included, so an
        // empty range expects 0 from each. For 1 2 3 4 against 1 0 3 0 the expected values are 1,
        // 0, 3 and 2.
        size_t firstMismatch = n, firstMatch = n, lastMismatch = n, lastMatch = n;
        for (size_t i = 0; i < n; ++i) {
            if (x[i] != y[i] && firstMismatch == n) firstMismatch = i;
            if (x[i] == y[i] && firstMatch == n) firstMatch = i;
            if (x[i] != y[i]) lastMismatch = i;
            if (x[i] == y[i]) lastMatch = i;
        }
        ASSERT_EQ(FirstMismatch(x, y, n), firstMismatch) << round;
        ASSERT_EQ(FirstMatch(x, y, n), firstMatch) << round;
        ASSERT_EQ(LastMismatch(x, y, n), lastMismatch) << round;
        ASSERT_EQ(LastMatch(x, y, n), lastMatch) << round;
    }
}

TEST(CompareSameOffsets, EqualsTheByteByByteModelOverRandomPairs) {
    std::mt19937_64 random(1);
    const size_t blocks[] = {1, 2, 3, 7, 64, 100, 4096};
    for (int round = 0; round < 4000; ++round) {
        const unsigned alphabet = round % 3 == 0 ? 2 : round % 3 == 1 ? 16 : 256;
        const Bytes a = RandomBytes(random, random() % 400, alphabet);
        const Bytes b = RandomlyEdited(random, a, alphabet);
        // Three rounds in four begin at 0; the rest begin anywhere up to one byte past the end of
        // the longer side.
        const uint64_t from = random() % 4 ? 0 : random() % (std::max(a.size(), b.size()) + 2);
        Readers readers(a, b);
        CListSink sink;
        const CompareResult result =
            CompareSameOffsets(readers.Pick(round % 2), Options(blocks[random() % 7]), from, sink);
        // Each side is clamped to its own size. Starting at 300 with sizes 200 and 350, the model
        // stands at 200 and 300 and reports the 50 bytes left in the second alone.
        const uint64_t fa = std::min<uint64_t>(from, a.size()), fb = std::min<uint64_t>(from, b.size());
        ASSERT_EQ(sink.diffs, NaiveAligned(a, b, fa, fb)) << round;
        ASSERT_EQ(result.status, CompareStatus::Done);
        // A finished comparison stands at the ends of both sources, tail included, so going on
        // from its result would find nothing more.
        ASSERT_EQ(result.first, a.size());
        ASSERT_EQ(result.second, b.size());
    }
}

TEST(CompareSameOffsets, Cases) {
    const Bytes base = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // Resizes first and changes afterwards, so a changed index must lie below the new size.
    // Neither 0 nor the filler 0xEE occurs in the base, so each changed byte really differs.
    auto with = [&](std::initializer_list<std::pair<size_t, uint8_t>> changes, size_t size) {
        Bytes b = base;
        b.resize(size, 0xEE);
        for (auto [at, value] : changes) b[at] = value;
        return b;
    };
    const struct {
        const char* name;
        Bytes second;
        Diffs expected;
    } cases[] = {
        {"no difference", base, {}},
        {"only a longer second", with({}, 15), {{12, 0, 12, 3, kOnlySecond}}},
        {"only a longer first", with({}, 5), {{5, 7, 5, 0, kOnlyFirst}}},
        {"an empty second", {}, {{0, 12, 0, 0, kOnlyFirst}}},
        {"first and last byte", with({{0, 0}, {11, 0}}, 12), {{0, 1, 0, 1, kChanged}, {11, 1, 11, 1, kChanged}}},
        {"one equal byte splits", with({{3, 0}, {5, 0}}, 12), {{3, 1, 3, 1, kChanged}, {5, 1, 5, 1, kChanged}}},
        {"a run over block borders", with({{2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}}, 12),
         {{2, 8, 2, 8, kChanged}}},
        {"a run into the tail stays apart", with({{10, 0}, {11, 0}}, 14),
         {{10, 2, 10, 2, kChanged}, {12, 0, 12, 2, kOnlySecond}}},
    };
    for (const auto& c : cases) {
        // Blocks of 1, 4 and 5 bytes put borders in different places, and the last holds
        // everything at once. With blocks of 4 the run from 2 to 9 crosses the borders at 4 and 8
        // and must still come out as one difference.
        for (size_t block : {size_t(1), size_t(4), size_t(5), size_t(1) << 20}) {
            for (bool copying : {false, true}) {
                Readers readers(base, c.second);
                CListSink sink;
                const CompareResult result = CompareSameOffsets(readers.Pick(copying), Options(block), 0, sink);
                EXPECT_EQ(result.status, CompareStatus::Done) << c.name;
                EXPECT_EQ(sink.diffs, c.expected) << c.name << " block " << block;
            }
        }
    }
    // Two empty sources.
    const Bytes empty;
    // The data pointer of an empty vector may be null, so the engine must manage with the sizes
    // alone.
    CMemoryCompareReader reader(empty.data(), 0, empty.data(), 0);
    CListSink sink;
    EXPECT_EQ(CompareSameOffsets(reader, Options(4), 0, sink).status, CompareStatus::Done);
    EXPECT_TRUE(sink.diffs.empty());
}

// A caller whose list is full stops; going on from the result's position
// gives exactly the differences not yet given.
TEST(CompareSameOffsets, GoingOnAfterAFullListGivesTheRest) {
    std::mt19937_64 random(2);
    for (int round = 0; round < 500; ++round) {
        const Bytes a = RandomBytes(random, 50 + random() % 500, 4);
        // The second is edited from fresh random bytes, not from the first, so with four values
        // about three bytes in four differ and the list fills often.
        const Bytes b = RandomlyEdited(random, RandomBytes(random, a.size(), 4), 4);
        Readers readers(a, b);
        const CompareOptions options = Options(1 + random() % 50);
        Diffs all;
        uint64_t pa = 0, pb = 0;
        for (int call = 0;; ++call) {
            // An engine that stops without moving on would loop here for ever; the bound turns
            // that into a failure.
            ASSERT_LT(call, 10000);
            CListSink sink;
            // At least 1, so that a call can deliver something before it stops.
            sink.limit = 1 + random() % 5;
            const CompareResult result = CompareAligned(readers.Pick(round % 2), options, pa, pb, sink);
            ASSERT_LE(sink.diffs.size(), sink.limit);
            all.insert(all.end(), sink.diffs.begin(), sink.diffs.end());
            // Both positions are carried over, since past the end of the shorter side they are no
            // longer equal.
            pa = result.first, pb = result.second;
            if (result.status == CompareStatus::Done) break;
            ASSERT_EQ(result.status, CompareStatus::Stopped);
        }
        ASSERT_EQ(all, NaiveAligned(a, b, 0, 0)) << round;
    }
}

// The stop flag (set here while a run of differences is open) ends the
// comparison before the next read, and going on from the result misses
// nothing, not even the open run.
TEST(CompareSameOffsets, StopFlagEndsWithinOneBlockAndGoingOnMissesNothing) {
    std::mt19937_64 random(3);
    // Unrelated bytes agree only once in 256, so a run of differences is nearly always open at the
    // end of a block when the flag is set.
    const Bytes a = RandomBytes(random, 100000, 256);
    const Bytes b = RandomBytes(random, 100000, 256);  // a difference in nearly every block
    struct CStopSink : CListSink {
        bool Progress(uint64_t, uint64_t) override {
            // Sets the flag from inside the fifth progress call but still answers true, so the
            // flag alone, not a refusal by the sink, has to end the comparison.
            if (++blocks == 5) stop->store(true);
            return true;
        }
        std::atomic<bool>* stop = nullptr;
        int blocks = 0;
    };
    for (size_t block : {size_t(100), size_t(1000), size_t(4093)}) {
        std::atomic<bool> stop{false};
        CompareOptions options = Options(block);
        options.stop = &stop;
        CCopyReader reader(a, b);
        CStopSink sink;
        sink.stop = &stop;
        const CompareResult result = CompareSameOffsets(reader, options, 0, sink);
        EXPECT_EQ(result.status, CompareStatus::Stopped);
        EXPECT_EQ(reader.reads, 10);  // five blocks of each side, none after the stop
        // The options still point at this flag; left set, it would stop the second call too.
        stop = false;
        CListSink rest;
        EXPECT_EQ(CompareAligned(reader, options, result.first, result.second, rest).status, CompareStatus::Done);
        Diffs all = sink.diffs;
        // Joining the lists without merging neighbours is deliberate: a run that was open at the
        // stop must come whole from the second call, or the comparison with the model would show
        // it split.
        all.insert(all.end(), rest.diffs.begin(), rest.diffs.end());
        EXPECT_EQ(all, NaiveAligned(a, b, 0, 0)) << block;
    }
}

// A read that fails midway: the failure with its code and place, only
// differences that were wholly compared, and nothing lost when going on.
TEST(CompareSameOffsets, AReadThatFailsPartWayIsReportedAndNothingIsInvented) {
    std::mt19937_64 random(4);
    for (int round = 0; round < 600; ++round) {
        const Bytes a = RandomBytes(random, 20 + random() % 600, 4);
        const Bytes b = RandomlyEdited(random, a, 4);
        CCopyReader reader(a, b);
        reader.failSide = int(random() % 2);
        const uint64_t sideSize = reader.Size(reader.failSide);
        // An empty side has no offset at which to fail, and the modulo below would divide by zero.
        if (sideSize == 0) continue;
        reader.failAt = random() % sideSize;
        reader.failError = random() % 2 ? 23 : 0;  // 0: the source is short without saying why
        CListSink sink;
        const CompareOptions options = Options(1 + random() % 64);
        const CompareResult result = CompareSameOffsets(reader, options, 0, sink);
        const Diffs model = NaiveAligned(a, b, 0, 0);
        const uint64_t common = std::min(a.size(), b.size());
        // With sizes 100 and 80 and a failure at 90 in the first, the compared part ends at 80, so
        // the comparison must finish and name the last 20 bytes from the sizes alone.
        if (reader.failAt >= common) {
            // Only the tail lay behind it, and the tail is never read.
            ASSERT_EQ(result.status, CompareStatus::Done);
            ASSERT_EQ(sink.diffs, model);
            continue;
        }
        ASSERT_EQ(result.status, CompareStatus::ReadFailed) << round;
        // A source that comes up short without a code is reported with the end-of-file code, so a
        // caller always gets a reason for the failure.
        EXPECT_EQ(result.error, reader.failError ? 23u : kCompareErrorHandleEof);
        EXPECT_EQ(result.failedSide, reader.failSide);
        EXPECT_EQ(result.failedOffset, reader.failAt);
        // Must come before the next check: std::equal with three iterators reads as many entries
        // of the model as the sink holds, and would run past its end if there were more.
        ASSERT_LE(sink.diffs.size(), model.size());
        ASSERT_TRUE(std::equal(sink.diffs.begin(), sink.diffs.end(), model.begin())) << round;
        for (const CompareDifference& d : sink.diffs) ASSERT_LE(d.firstOffset + d.firstLength, reader.failAt);
        // The place to go on from must not lie behind the failed byte, or the bytes between would
        // never be compared. It may lie before it, at the start of a run that was still open.
        ASSERT_LE(result.first, reader.failAt);
        reader.failSide = -1;
        CListSink rest;
        ASSERT_EQ(CompareAligned(reader, options, result.first, result.second, rest).status, CompareStatus::Done);
        Diffs all = sink.diffs;
        all.insert(all.end(), rest.diffs.begin(), rest.diffs.end());
        ASSERT_EQ(all, model) << round;
    }
}

// Several threads, each through a reader of its own: every call of the sink
// and the result are those of the one-thread engine, whatever the block
// size, the number of threads, a full list, the stop flag or a failing read.
TEST(CompareSameOffsets, OnSeveralThreadsEveryCallAndResultAreThoseOfOneThread) {
    // Records every call, may refuse after `limit` differences, and may set
    // the stop flag at a given progress call.
    struct CCallSink : CCompareSink {
        bool Difference(const CompareDifference& d) override {
            // The leading 0 marks a difference and 1 a progress call, so one list of plain numbers
            // records the order of both kinds and can be compared with ==.
            calls.push_back({0, d.firstOffset, d.firstLength, d.secondOffset, d.secondLength});
            // Counts before comparing, so a limit of 1 refuses right after the first difference,
            // as the list sink does.
            return ++differences < limit;
        }
        bool Progress(uint64_t first, uint64_t second) override {
            calls.push_back({1, first, 0, second, 0});
            // Progress calls are numbered from 1, so a stopAt of -1 or 0 never sets the flag.
            if (++progress == stopAt) stop->store(true);
            return true;
        }
        std::vector<std::array<uint64_t, 5>> calls;
        size_t limit = SIZE_MAX, differences = 0;
        int progress = 0, stopAt = -1;
        std::atomic<bool>* stop = nullptr;
    };
    std::mt19937_64 random(9);
    for (int round = 0; round < 1500; ++round) {
        const unsigned alphabet = round % 3 == 0 ? 2 : round % 3 == 1 ? 16 : 256;
        const Bytes a = RandomBytes(random, random() % 3000, alphabet);
        const Bytes b = random() % 4 ? RandomlyEdited(random, a, alphabet) : RandomBytes(random, a.size(), alphabet);
        const size_t threads = 2 + random() % 3;
        const uint64_t from = random() % 4 ? 0 : random() % (a.size() + 2);
        const int failSide = random() % 4 ? -1 : int(random() % 2);
        // Can equal the longer size, in which case the chosen side never fails, as requests end at
        // its size at the latest.
        const uint64_t failAt = random() % (std::max(a.size(), b.size()) + 1);
        const size_t limit = random() % 3 ? SIZE_MAX : 1 + random() % 20;
        const int stopAt = random() % 4 ? -1 : int(random() % 30);
        std::atomic<bool> stop{false};
        CompareOptions options = Options(1 + random() % 200);
        options.stop = &stop;
        auto run = [&](bool parallel, CCallSink& sink) {
            // The first run may have left the flag set, and both runs share it through the
            // options.
            stop = false;
            sink.limit = limit;
            sink.stopAt = stopAt;
            sink.stop = &stop;
            // The readers are held by pointer so that their addresses, collected in the second
            // vector, stay valid while the first one grows.
            std::vector<std::unique_ptr<CCopyReader>> readers;
            std::vector<CCompareReader*> pointers;
            for (size_t i = 0; i < (parallel ? threads : 1); ++i) {
                // One reader for each thread, because the read counter is a plain int and must not
                // be raised by two threads at once. All are given the same failure, so it does not
                // matter which of them meets it.
                readers.push_back(std::make_unique<CCopyReader>(a, b));
                readers.back()->failSide = failSide;
                readers.back()->failAt = failAt;
                readers.back()->failError = 23;
                pointers.push_back(readers.back().get());
            }
            return parallel ? CompareAlignedParallel(pointers, options, from, from, sink)
                            : CompareAligned(*pointers[0], options, from, from, sink);
        };
        CCallSink one, several;
        // The declarators are evaluated from left to right, so the one-thread run is over before
        // the threads start and the two never touch the shared flag together.
        const CompareResult expected = run(false, one), got = run(true, several);
        // Compares the order of the calls as well as their contents: differences found early by a
        // later thread must wait their turn.
        ASSERT_EQ(several.calls, one.calls) << round;
        ASSERT_EQ(got.status, expected.status) << round;
        ASSERT_EQ(got.first, expected.first) << round;
        ASSERT_EQ(got.second, expected.second) << round;
        ASSERT_EQ(got.error, expected.error) << round;
        ASSERT_EQ(got.failedSide, expected.failedSide) << round;
        ASSERT_EQ(got.failedOffset, expected.failedOffset) << round;
    }
}

// A sink that runs out of memory part-way: the exception reaches the caller
// as from the one-thread engine, after every thread has been joined.
TEST(CompareSameOffsets, OnSeveralThreadsASinkThatThrowsEndsThePassCleanly) {
    struct CThrowingSink : CCompareSink {
        bool Difference(const CompareDifference&) override {
            // The third call throws, so two differences have already been accepted and later
            // blocks may be in work on other threads when the exception starts.
            if (++seen == 3) throw std::bad_alloc();
            return true;
        }
        int seen = 0;
    };
    std::mt19937_64 random(10);
    const Bytes a = RandomBytes(random, 100000, 256), b = RandomBytes(random, 100000, 256);
    std::vector<std::unique_ptr<CCopyReader>> readers;
    std::vector<CCompareReader*> pointers;
    for (int i = 0; i < 3; ++i) {
        readers.push_back(std::make_unique<CCopyReader>(a, b));
        pointers.push_back(readers.back().get());
    }
    CThrowingSink sink;
    // An exception can only reach this check if it is carried out of the pass; one that left a
    // thread's own function, or a std::thread destroyed while joinable, would end the whole
    // program.
    EXPECT_THROW((void)CompareAlignedParallel(pointers, Options(1000), 0, 0, sink), std::bad_alloc);
    // The count stays at three, so the sink is not called again once it has thrown.
    EXPECT_EQ(sink.seen, 3);
}

TEST(CompareSameOffsets, NextAndPreviousEqualTheModel) {
    std::mt19937_64 random(5);
    for (int round = 0; round < 1500; ++round) {
        const unsigned alphabet = round % 2 ? 3 : 256;
        const Bytes a = RandomBytes(random, random() % 300, alphabet);
        const Bytes b = RandomlyEdited(random, a, alphabet);
        const Diffs model = NaiveAligned(a, b, 0, 0);
        Readers readers(a, b);
        const CompareOptions options = Options(1 + random() % 40);
        for (int probe = 0; probe < 8; ++probe) {
            const uint64_t at = random() % (std::max(a.size(), b.size()) + 3);
            std::optional<CompareDifference> next, previous;
            for (const CompareDifference& d : model) {
                // A difference belongs to the side of the probe on which it starts. With one
                // covering 3 to 6 and a probe at 5, it is the previous one, and the next is the
                // first that starts at 5 or later.
                if (!next && d.firstOffset >= at) next = d;
                // Overwritten as long as the start lies before the probe, so the last such
                // difference remains.
                if (d.firstOffset < at) previous = d;
            }
            const CompareFound foundNext = FindNextSameOffset(readers.Pick(probe % 2), options, at);
            // Finding nothing is also Done, with an empty difference; only the optional tells the
            // two apart.
            ASSERT_EQ(foundNext.result.status, CompareStatus::Done);
            ASSERT_EQ(foundNext.difference, next) << round << " next from " << at;
            const CompareFound foundPrevious = FindPreviousSameOffset(readers.Pick(probe % 2), options, at);
            ASSERT_EQ(foundPrevious.result.status, CompareStatus::Done);
            ASSERT_EQ(foundPrevious.difference, previous) << round << " previous before " << at;
        }
    }
}

TEST(CompareSameOffsets, NextAndPreviousReportAFailingRead) {
    const Bytes a(1000, 1);
    Bytes b = a;
    b[900] = 2;
    CCopyReader reader(a, b);
    reader.failSide = kCompareSecond;
    // Searching forward from 10, the engine meets the bad byte at 600 before the difference at
    // 900, so it must report the failure and no difference.
    reader.failAt = 600;  // before the difference
    reader.failError = 21;
    const CompareFound next = FindNextSameOffset(reader, Options(64), 10);
    EXPECT_EQ(next.result.status, CompareStatus::ReadFailed);
    EXPECT_EQ(next.result.error, 21u);
    EXPECT_FALSE(next.difference);
    // Searching backwards from 1000, the bad byte at 950 comes first. The difference at 900 must
    // not be given, as a nearer one might lie in the part that could not be read.
    reader.failAt = 950;  // after it
    const CompareFound previous = FindPreviousSameOffset(reader, Options(64), 1000);
    EXPECT_EQ(previous.result.status, CompareStatus::ReadFailed);
    EXPECT_EQ(previous.result.failedSide, kCompareSecond);
    EXPECT_FALSE(previous.difference);
}

// ---- With insertions and deletions -------------------------------------

size_t LcsLength(const Bytes& a, const Bytes& b) {
    // Length of the longest common subsequence, with two rows in place of the full table. For 1 2
    // 3 and 1 3 it is 2. Time grows with the product of the sizes, so it suits sources of around a
    // thousand bytes.
    std::vector<size_t> row(b.size() + 1, 0), next(b.size() + 1, 0);
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j)
            next[j] = a[i - 1] == b[j - 1] ? row[j - 1] + 1 : std::max(row[j], next[j - 1]);
        // Column 0 is never written and stays zero in both rows, and the other old entries are
        // overwritten in the next pass. After the last swap the finished row is the one named row.
        std::swap(row, next);
    }
    return row[b.size()];
}

// The reported edits, in order and well formed, with equal bytes between
// them, turn the first into the second; each begins where the two differ.
void ExpectEditsTransform(const Bytes& a, const Bytes& b, const Diffs& diffs, int round) {
    // Walks both sources along the reported edits and rebuilds the second from the first. A
    // failing ASSERT only leaves this helper, so the calling test carries on with its own checks.
    uint64_t pa = 0, pb = 0;
    Bytes rebuilt;
    for (const CompareDifference& d : diffs) {
        ASSERT_GE(d.firstOffset, pa) << round;
        // The equal stretch before an edit must be the same length on both sides. The subtraction
        // is unsigned, so a second offset that goes backwards gives a huge number and fails here
        // too.
        ASSERT_EQ(d.firstOffset - pa, d.secondOffset - pb) << round;
        for (; pa < d.firstOffset; ++pa, ++pb) {
            ASSERT_EQ(a[pa], b[pb]) << round << " at " << pa;
            rebuilt.push_back(a[pa]);
        }
        ASSERT_TRUE(d.firstLength || d.secondLength) << round;
        // The kind must follow from the lengths: nothing in the first means only in the second,
        // nothing in the second means only in the first, and otherwise it is a change.
        const CompareKind kind = !d.firstLength ? kOnlySecond : !d.secondLength ? kOnlyFirst : kChanged;
        ASSERT_EQ(d.kind, kind) << round << " " << d;
        if (pa < a.size() && pb < b.size()) {
            // Fixes which of several equal descriptions is right. From 5 7 to 5 5 7, the inserted
            // 5 must be reported at 1, where 7 meets 5, and not at 0, where the two bytes agree.
            ASSERT_NE(a[pa], b[pb]) << round << " " << d;
        }
        rebuilt.insert(rebuilt.end(), b.begin() + ptrdiff_t(pb), b.begin() + ptrdiff_t(pb + d.secondLength));
        pa += d.firstLength;
        pb += d.secondLength;
        ASSERT_LE(pa, a.size());
        ASSERT_LE(pb, b.size());
    }
    // After the last edit the rests must be equally long; what they contain is checked by the
    // final comparison, as the rest is copied from the first.
    ASSERT_EQ(a.size() - pa, b.size() - pb) << round;
    rebuilt.insert(rebuilt.end(), a.begin() + ptrdiff_t(pa), a.end());
    ASSERT_EQ(rebuilt, b) << round;
}

// Counts a change on both sides, as a deletion plus an insertion, so that the total can be set
// against the bound from the common subsequence. Two changed bytes count as 4.
uint64_t EditedBytes(const Diffs& diffs) {
    uint64_t total = 0;
    for (const CompareDifference& d : diffs) total += d.firstLength + d.secondLength;
    return total;
}

TEST(CompareWithResync, ReportedEditsTurnTheFirstIntoTheSecondOverRandomPairs) {
    std::mt19937_64 random(6);
    const size_t blocks[] = {1, 3, 16, 100, 4096};
    // A window of 0 and anchors longer than the window are drawn on purpose, so the fallback to
    // same offsets has to give valid edits as well.
    const size_t windows[] = {0, 4, 40, 1000};
    const size_t anchors[] = {1, 2, 4, 8, 32};
    for (int round = 0; round < 3000; ++round) {
        const unsigned alphabet = round % 3 == 0 ? 2 : round % 3 == 1 ? 8 : 256;
        const Bytes a = RandomBytes(random, random() % 300, alphabet);
        const Bytes b = RandomlyEdited(random, a, alphabet);
        Readers readers(a, b);
        CListSink sink;
        const CompareOptions options = Options(blocks[random() % 5], windows[random() % 4], anchors[random() % 5]);
        const CompareResult result = CompareWithResync(readers.Pick(round % 2), options, 0, 0, sink);
        ASSERT_EQ(result.status, CompareStatus::Done);
        // The flag in the result and the calls of the sink must agree on whether the engine ever
        // lost the correspondence.
        ASSERT_EQ(result.unsynchronised, !sink.lost.empty());
        ExpectEditsTransform(a, b, sink.diffs, round);
        // Never fewer edited bytes than the fewest possible; none for equal sources.
        const uint64_t fewest = a.size() + b.size() - 2 * LcsLength(a, b);
        ASSERT_GE(EditedBytes(sink.diffs), fewest) << round;
        if (fewest == 0) {
            ASSERT_TRUE(sink.diffs.empty()) << round;
        }
    }
}

// Isolated edits of random bytes, far enough apart and made so that no
// other place would describe them equally well: exactly these are found.
struct MadeEdits {
    Bytes second;
    Diffs expected;
};

MadeEdits MakeIsolatedEdits(std::mt19937_64& random, const Bytes& a, int count, size_t gap, size_t longest,
                            bool withChanges) {
    std::vector<uint64_t> places;
    while (places.size() < size_t(count)) {
        const uint64_t p = random() % (a.size() + 1);
        bool apart = true;
        // The offsets are unsigned, so the smaller is taken from the larger. An edit covers at
        // most the longest length, so more than gap untouched bytes remain before the next.
        for (uint64_t q : places) apart = apart && (p > q ? p - q : q - p) > gap + longest;
        if (apart) places.push_back(p);
    }
    std::sort(places.begin(), places.end());
    MadeEdits made;
    uint64_t pa = 0;
    for (uint64_t p : places) {
        made.second.insert(made.second.end(), a.begin() + ptrdiff_t(pa), a.begin() + ptrdiff_t(p));
        const uint64_t at = made.second.size();
        const size_t length = 1 + random() % longest;
        const int kind = int(random() % (withChanges ? 3 : 2));
        // At the very end there is nothing to delete or change, so the edit becomes an insertion
        // whatever was drawn.
        if (kind == 0 || p == a.size()) {
            Bytes inserted = RandomBytes(random, length, 256);
            // If the first inserted byte equalled the byte it pushes back, the insertion could as
            // well be described further on and the expected offset would not be the only right
            // one.
            if (p < a.size() && inserted[0] == a[p]) inserted[0] = uint8_t(a[p] + 1);
            made.second.insert(made.second.end(), inserted.begin(), inserted.end());
            made.expected.push_back({p, 0, at, length, kOnlySecond});
            pa = p;
        } else if (kind == 1) {
            const size_t n = size_t(std::min<uint64_t>(length, a.size() - p));
            // The byte after the deletion must differ from the first deleted one.
            if (p + n < a.size() && a[p + n] == a[p]) {
                // Drops the edit and leaves pa at p, so the bytes from here on are copied
                // unchanged with the next stretch. The list can therefore hold fewer edits than
                // were asked for.
                pa = p;
                continue;
            }
            made.expected.push_back({p, n, at, 0, kOnlyFirst});
            pa = p + n;
        } else {
            const size_t n = size_t(std::min<uint64_t>(length, a.size() - p));
            // Adds 1 to 255, which modulo 256 never gives the old byte back, so the change is one
            // unbroken run of n bytes.
            for (size_t i = 0; i < n; ++i) made.second.push_back(uint8_t(a[p + i] + 1 + random() % 255));
            made.expected.push_back({p, n, at, n, kChanged});
            pa = p + n;
        }
    }
    made.second.insert(made.second.end(), a.begin() + ptrdiff_t(pa), a.end());
    return made;
}

TEST(CompareWithResync, IsolatedEditsAreFoundExactly) {
    std::mt19937_64 random(7);
    for (int round = 0; round < 200; ++round) {
        const Bytes a = RandomBytes(random, 20000 + random() % 40000, 256);
        // Edits of at most 700 bytes fit well within the window of 2048, and the more than 80
        // equal bytes between them are longer than the anchor of 16, so each can be bridged.
        const MadeEdits made = MakeIsolatedEdits(random, a, 1 + int(random() % 20), 80, 700, true);
        Readers readers(a, made.second);
        CListSink sink;
        const size_t block = round % 3 == 0 ? 7 : round % 3 == 1 ? 1000 : 65536;
        const CompareResult result = CompareWithResync(readers.Pick(round % 2), Options(block, 2048, 16), 0, 0, sink);
        ASSERT_EQ(result.status, CompareStatus::Done);
        ASSERT_FALSE(result.unsynchronised);
        ASSERT_EQ(sink.diffs, made.expected) << round;
    }
}

// Insertions and deletions alone, small enough for the LCS: the edits found
// are the fewest bytes possible as well as the ones made.
TEST(CompareWithResync, IsolatedInsertionsAndDeletionsAreTheFewestEdits) {
    std::mt19937_64 random(8);
    for (int round = 0; round < 150; ++round) {
        const Bytes a = RandomBytes(random, 600 + random() % 600, 256);
        // Changes are left out because they count on both sides, while a common subsequence could
        // still keep a byte that agrees by chance inside one; the made edits would then not be the
        // fewest.
        const MadeEdits made = MakeIsolatedEdits(random, a, 1 + int(random() % 3), 40, 100, false);
        CMemoryCompareReader reader(a.data(), a.size(), made.second.data(), made.second.size());
        CListSink sink;
        ASSERT_EQ(CompareWithResync(reader, Options(1 + random() % 300, 256, 8), 0, 0, sink).status,
                  CompareStatus::Done);
        ASSERT_EQ(sink.diffs, made.expected) << round;
        ASSERT_EQ(EditedBytes(sink.diffs), a.size() + made.second.size() - 2 * LcsLength(a, made.second)) << round;
    }
}

TEST(CompareWithResync, Ends) {
    // All ten values differ, so there is one way only to line up the sources, and each expected
    // list is the sole right answer.
    const Bytes a = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    // In several cases the equal end is shorter than the anchor of 4 used below. With 17 and 18
    // deleted only 19 is left to agree, so reaching both ends together must count as a match.
    const struct {
        const char* name;
        Bytes second;
        Diffs expected;
    } cases[] = {
        {"equal", a, {}},
        {"empty second", {}, {{0, 10, 0, 0, kOnlyFirst}}},
        {"last byte changed", {10, 11, 12, 13, 14, 15, 16, 17, 18, 0}, {{9, 1, 9, 1, kChanged}}},
        {"first byte changed", {0, 11, 12, 13, 14, 15, 16, 17, 18, 19}, {{0, 1, 0, 1, kChanged}}},
        {"inserted at the end", {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 1, 2}, {{10, 0, 10, 2, kOnlySecond}}},
        {"inserted at the start", {1, 2, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}, {{0, 0, 0, 2, kOnlySecond}}},
        {"last bytes deleted", {10, 11, 12, 13, 14, 15, 16, 17}, {{8, 2, 8, 0, kOnlyFirst}}},
        {"deleted before a short equal end", {10, 11, 12, 13, 14, 15, 16, 19}, {{7, 2, 7, 0, kOnlyFirst}}},
        {"inserted before a short equal end", {10, 11, 12, 13, 14, 15, 16, 17, 1, 18, 19},
         {{8, 0, 8, 1, kOnlySecond}}},
        {"changed before a short equal end", {10, 11, 12, 13, 14, 15, 16, 1, 2, 19}, {{7, 2, 7, 2, kChanged}}},
    };
    for (const auto& c : cases) {
        for (size_t block : {size_t(1), size_t(3), size_t(64)}) {
            for (bool copying : {false, true}) {
                Readers readers(a, c.second);
                CListSink sink;
                const CompareResult result =
                    CompareWithResync(readers.Pick(copying), Options(block, 16, 4), 0, 0, sink);
                EXPECT_EQ(result.status, CompareStatus::Done) << c.name;
                EXPECT_EQ(sink.diffs, c.expected) << c.name << " block " << block;
            }
        }
    }
}

// An insertion longer than the window: said so, and the rest compared at
// the offsets of that point.
TEST(CompareWithResync, NoCommonStretchWithinTheWindowFallsBackToSameOffsets) {
    std::mt19937_64 random(9);
    const Bytes a = RandomBytes(random, 5000, 256);
    Bytes b = a;
    Bytes inserted = RandomBytes(random, 2000, 256);
    // Makes the sources part exactly at 1500; an equal first byte would move the reported point
    // further on.
    inserted[0] = uint8_t(a[1500] + 1);
    b.insert(b.begin() + 1500, inserted.begin(), inserted.end());
    // A small change before the insertion, which the engine must bridge in the normal way before
    // it gives up at the larger one.
    b[10] = uint8_t(b[10] + 1);
    for (bool copying : {false, true}) {
        Readers readers(a, b);
        CListSink sink;
        const CompareResult result = CompareWithResync(readers.Pick(copying), Options(256, 1000, 32), 0, 0, sink);
        EXPECT_EQ(result.status, CompareStatus::Done);
        EXPECT_TRUE(result.unsynchronised);
        ASSERT_EQ(sink.lost.size(), 1u);
        EXPECT_EQ(sink.lost[0], std::make_pair(uint64_t(1500), uint64_t(1500)));
        Diffs expected = {{10, 1, 10, 1, kChanged}};
        // From 1500 on the model pairs bytes at equal offsets up to 5000, where the first ends,
        // and then gives the remaining 2000 bytes of the second as a tail.
        const Diffs rest = NaiveAligned(a, b, 1500, 1500);
        expected.insert(expected.end(), rest.begin(), rest.end());
        EXPECT_EQ(sink.diffs, expected);
    }
}

// Stopped after every few differences (or by a failed read, then read
// again whole): going on from each result gives the uninterrupted list.
TEST(CompareWithResync, GoingOnAfterAStopOrAFailedReadGivesTheUninterruptedList) {
    std::mt19937_64 random(10);
    for (int round = 0; round < 300; ++round) {
        const Bytes a = RandomBytes(random, 6000 + random() % 3000, 256);
        const MadeEdits made = MakeIsolatedEdits(random, a, 2 + int(random() % 12), 64, 150, true);
        const CompareOptions options = Options(1 + random() % 700, 512, 16);
        CCopyReader reader(a, made.second);
        CListSink whole;
        ASSERT_EQ(CompareWithResync(reader, options, 0, 0, whole).status, CompareStatus::Done);
        // The uninterrupted run must already equal the made edits; otherwise the pieces below
        // would be measured against a list that is itself wrong.
        ASSERT_EQ(whole.diffs, made.expected) << round;
        // Odd rounds add one failing read to the stops by a full list, so both kinds of
        // interruption meet in one comparison.
        if (round % 2) {
            reader.failSide = int(random() % 2);
            reader.failAt = random() % reader.Size(reader.failSide);
            reader.failError = 1117;
        }
        Diffs all;
        uint64_t pa = 0, pb = 0;
        for (int call = 0;; ++call) {
            ASSERT_LT(call, 1000);
            CListSink sink;
            sink.limit = 1 + random() % 3;
            const CompareResult result = CompareWithResync(reader, options, pa, pb, sink);
            // Taken over before the status is looked at, since differences delivered ahead of a
            // stop or a failure are final and are not given again.
            all.insert(all.end(), sink.diffs.begin(), sink.diffs.end());
            pa = result.first, pb = result.second;
            if (result.status == CompareStatus::Done) break;
            if (result.status == CompareStatus::ReadFailed) {
                ASSERT_EQ(result.error, 1117u);
                ASSERT_EQ(result.failedSide, reader.failSide);
                ASSERT_EQ(result.failedOffset, reader.failAt);
                // Makes the source readable again, so the next call passes the place; without this
                // it would fail there each time until the bound above.
                reader.failSide = -1;
            }
        }
        ASSERT_EQ(all, made.expected) << round;
    }
}

// Dense differences in data of few byte values make many searches whose
// look-aheads overlap: small blocks through a copying reader must give what
// one block through memory gives, and the stop flag ends within a block.
TEST(CompareWithResync, SmallCopiedBlocksGiveWhatOneBlockGives) {
    std::mt19937_64 random(13);
    for (int round = 0; round < 40; ++round) {
        const Bytes a = RandomBytes(random, 20000 + random() % 20000, 4);
        Bytes b = a;
        // Each pass makes up to five edits on the result of the last, so the edits overlap and the
        // two sources drift far apart.
        for (int e = 0; e < 300; ++e) b = RandomlyEdited(random, b, 4);
        // A block of 1 MiB is larger than either source can become, so each is seen in one piece;
        // window and anchor are the same as in the small-block runs, because they decide which
        // edits are found.
        const CompareOptions whole = Options(size_t(1) << 20, 300, 12);
        CMemoryCompareReader memory(a.data(), a.size(), b.data(), b.size());
        CListSink expected;
        ASSERT_EQ(CompareWithResync(memory, whole, 0, 0, expected).status, CompareStatus::Done);
        ExpectEditsTransform(a, b, expected.diffs, round);

        CCopyReader copying(a, b);
        CListSink sink;
        ASSERT_EQ(CompareWithResync(copying, Options(1 + random() % 400, 300, 12), 0, 0, sink).status,
                  CompareStatus::Done);
        ASSERT_EQ(sink.diffs, expected.diffs) << round;
        ASSERT_EQ(sink.lost, expected.lost) << round;

        std::atomic<bool> stop{false};
        struct CStopSink : CListSink {
            bool Progress(uint64_t, uint64_t) override {
                stop->store(true);
                // Remembers the count at the moment the flag is set. The counter still includes
                // the reads of the comparison before, so only its growth after this point matters.
                readsAtStop = reader->reads;
                return true;
            }
            std::atomic<bool>* stop = nullptr;
            const CCopyReader* reader = nullptr;
            int readsAtStop = -1;
        } stopping;
        stopping.stop = &stop;
        stopping.reader = &copying;
        CompareOptions options = Options(64, 300, 12);
        options.stop = &stop;
        const CompareResult stopped = CompareWithResync(copying, options, 0, 0, stopping);
        // Without a progress call the flag was never set, and there is no stop to check in this
        // round.
        if (stopping.readsAtStop < 0) continue;  // no stretch of a whole block was equal
        // No read after the stop; it may still end when nothing was left.
        EXPECT_EQ(copying.reads, stopping.readsAtStop) << round;
        // The flag may be raised when all the data has already been read; the list must then be
        // complete, not cut short.
        if (stopped.status == CompareStatus::Done)
            EXPECT_EQ(stopping.diffs, expected.diffs) << round;
        else
            EXPECT_EQ(stopped.status, CompareStatus::Stopped) << round;
    }
}

TEST(CompareWithResync, NextFromAPairOfCorrespondingOffsets) {
    std::mt19937_64 random(12);
    const Bytes a = RandomBytes(random, 30000, 256);
    const MadeEdits made = MakeIsolatedEdits(random, a, 12, 100, 400, true);
    CMemoryCompareReader reader(a.data(), a.size(), made.second.data(), made.second.size());
    // From just behind each difference, the next one.
    uint64_t pa = 0, pb = 0;
    for (const CompareDifference& expected : made.expected) {
        // Window 4096 is well above the longest edit of 400, and the gaps of more than 100 bytes
        // exceed the anchor of 32, so no search should lose the correspondence.
        const CompareFound found = FindNextWithResync(reader, Options(1000, 4096, 32), pa, pb);
        ASSERT_EQ(found.result.status, CompareStatus::Done);
        ASSERT_EQ(found.difference, expected);
        // Steps over the difference on each side by its own length. After an insertion pa stays
        // put while pb moves on, and the pair again names corresponding bytes.
        pa = expected.firstOffset + expected.firstLength;
        pb = expected.secondOffset + expected.secondLength;
    }
    // Behind the last edit only equal bytes are left, so the search runs to the ends and returns
    // Done with no difference.
    const CompareFound last = FindNextWithResync(reader, Options(1000, 4096, 32), pa, pb);
    EXPECT_EQ(last.result.status, CompareStatus::Done);
    EXPECT_FALSE(last.difference);
}

}  // namespace
