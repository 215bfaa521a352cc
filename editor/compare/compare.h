// The compare engines' contract: the differences they report, the reader
// they pull both sources' bytes through, the sink that takes what they find,
// and the engines themselves. Portable.
//
// Both engines stream: they hold a bounded window of each source whatever
// the sizes, report each difference to the sink as soon as it is complete,
// and stop within one block when asked. Every result says where the
// comparison stands, so a caller that stopped (a full list, the user's Stop)
// can go on from there later and get exactly the differences not yet given.
// They throw std::bad_alloc when memory for their windows cannot be had.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

enum class CompareKind : uint8_t {
    Changed,       // bytes of both sources differ
    OnlyInFirst,   // bytes of the first source that the second lacks (secondLength is 0)
    OnlyInSecond,  // bytes of the second source that the first lacks (firstLength is 0)
};

struct CompareDifference {
    uint64_t firstOffset = 0;
    uint64_t firstLength = 0;
    uint64_t secondOffset = 0;
    uint64_t secondLength = 0;
    CompareKind kind = CompareKind::Changed;
    bool operator==(const CompareDifference&) const = default;
};

constexpr int kCompareFirst = 0;
constexpr int kCompareSecond = 1;

// The system error code (ERROR_HANDLE_EOF) for bytes a source had when it
// was sized but no longer delivers without saying why.
constexpr uint32_t kCompareErrorHandleEof = 38;

// What one read answered: bytes in order from the offset asked for, either
// in the caller's buffer or in the reader's own memory, and the system's
// error code for what stopped it short of the count (0 otherwise).
struct CompareBytes {
    const uint8_t* data = nullptr;
    size_t bytes = 0;
    uint32_t error = 0;
};

struct CompareRequest {
    int side = kCompareFirst;
    uint64_t offset = 0;
    size_t count = 0;
    uint8_t* buffer = nullptr;  // room for count bytes
};

// Where the engines get the bytes of both sources (files, drives,
// partitions, process memory, a control's edited data). Each side is read
// forward in large blocks; requests never pass the side's size.
class CCompareReader {
public:
    virtual ~CCompareReader() = default;
    virtual uint64_t Size(int side) const = 0;
    // Answers the bytes of [offset, offset + count) of one side: in
    // request.buffer, or in memory of the reader's own that stays valid
    // until the next read of the same side.
    [[nodiscard]] virtual CompareBytes Read(const CompareRequest& request) = 0;
    // One read of each side, when the engine needs both at once; a reader
    // that can overlap them (two threads, two drives) does so here.
    virtual void ReadBoth(const CompareRequest& first, const CompareRequest& second, CompareBytes& firstAnswer,
                          CompareBytes& secondAnswer) {
        firstAnswer = Read(first);
        secondAnswer = Read(second);
    }
};

// Two sources held in memory; reads answer pointers into them.
class CMemoryCompareReader : public CCompareReader {
public:
    CMemoryCompareReader(const uint8_t* first, uint64_t firstSize, const uint8_t* second, uint64_t secondSize)
        : data_{first, second}, size_{firstSize, secondSize} {}
    uint64_t Size(int side) const override { return size_[side]; }
    CompareBytes Read(const CompareRequest& request) override;

private:
    const uint8_t* data_[2];
    uint64_t size_[2];
};

// Takes the engines' findings, in order of their offsets. Answering false
// stops the comparison right there.
class CCompareSink {
public:
    virtual ~CCompareSink() = default;
    virtual bool Difference(const CompareDifference& difference) = 0;
    // The comparison with resynchronisation found no common stretch within
    // its window for the difference that starts at (first, second); that
    // difference and the rest are compared pairing first + k with second + k.
    virtual bool Unsynchronised(uint64_t first, uint64_t second) {
        (void)first, (void)second;
        return true;
    }
    // After each block: every byte before first (second) has been compared.
    virtual bool Progress(uint64_t first, uint64_t second) {
        (void)first, (void)second;
        return true;
    }
};

struct CompareOptions {
    // Bytes of each read: small enough that both sides' blocks are still in
    // the processor's cache when they are compared.
    size_t blockSize = size_t(256) << 10;
    // The comparison with resynchronisation: how far ahead of a difference
    // each side is searched for where the two match again, and how many
    // equal bytes make a match (fewer only where both sources end).
    size_t window = size_t(1) << 20;
    size_t anchor = 32;
    const std::atomic<bool>* stop = nullptr;  // checked before every block
};

enum class CompareStatus : uint8_t { Done, Stopped, ReadFailed };

struct CompareResult {
    CompareStatus status = CompareStatus::Done;
    // Where the comparison stands: every difference before this pair has
    // been reported, none after it. Going on from here (with the engine that
    // ran, or the same-offset one when unsynchronised) gives the rest.
    uint64_t first = 0;
    uint64_t second = 0;
    uint32_t error = 0;            // ReadFailed: the system's error code
    int failedSide = kCompareFirst;
    uint64_t failedOffset = 0;     // ReadFailed: the first byte not delivered
    bool unsynchronised = false;   // the resynchronising engine gave up
};

// Same offsets: byte first + k of the first source against byte second + k
// of the second (CompareSameOffsets starts both at the same offset). A
// difference is a maximal run of differing bytes: any equal byte ends it.
// Where one source ends before the other, the rest of the longer one is one
// more difference of its own (OnlyInFirst or OnlyInSecond, never merged with
// a Changed run before it). Memory: one block of each side.
[[nodiscard]] CompareResult CompareAligned(CCompareReader& reader, const CompareOptions& options, uint64_t first,
                                           uint64_t second, CCompareSink& sink);
[[nodiscard]] inline CompareResult CompareSameOffsets(CCompareReader& reader, const CompareOptions& options,
                                                      uint64_t from, CCompareSink& sink) {
    return CompareAligned(reader, options, from, from, sink);
}

struct CompareFound {
    CompareResult result;  // Done when the search ran to its end
    std::optional<CompareDifference> difference;
};

// Same offsets, on demand: the first difference that begins at or after
// `from` (a difference already running at from is passed over), and the
// last one that begins before `before` (whole, even when it runs past it).
[[nodiscard]] CompareFound FindNextSameOffset(CCompareReader& reader, const CompareOptions& options, uint64_t from);
[[nodiscard]] CompareFound FindPreviousSameOffset(CCompareReader& reader, const CompareOptions& options,
                                                  uint64_t before);

// With insertions and deletions, from a pair of offsets where the two
// sources are taken to correspond. Where they stop matching, the nearest
// pair of positions ahead (within options.window on each side, fewest bytes
// passed over on the farther side, then in all) where options.anchor bytes
// match again ends the difference: Changed, or OnlyInFirst / OnlyInSecond
// when one side passes over nothing. So equal stretches shorter than the
// anchor inside a changed stretch do not split it. When no such pair exists
// the sink hears Unsynchronised and the rest is compared as CompareAligned
// does from that pair. Memory: a block plus twice the window of each side, and
// two tables that grow with the search, to at most about 40 bytes per byte
// of the window.
[[nodiscard]] CompareResult CompareWithResync(CCompareReader& reader, const CompareOptions& options, uint64_t first,
                                              uint64_t second, CCompareSink& sink);

// The first difference CompareWithResync finds from a corresponding pair.
[[nodiscard]] CompareFound FindNextWithResync(CCompareReader& reader, const CompareOptions& options, uint64_t first,
                                              uint64_t second);

// CompareAligned on several threads: block k of the common stretch (blocks of
// options.blockSize from first and second on) is read and compared through
// readers[k mod readers.size()], the first one's blocks by the calling thread
// and each other's by a thread of its own, at most a few blocks ahead of the
// calling thread, which alone calls the sink, in order. The result and every
// call of the sink are CompareAligned's. The readers all read the same two
// sources, each on a thread of its own. With one reader, little data, or no
// thread to be had, it is CompareAligned through the first reader. Memory:
// two blocks per reader, and each thread's differences for the blocks it is
// ahead.
[[nodiscard]] CompareResult CompareAlignedParallel(const std::vector<CCompareReader*>& readers,
                                                   const CompareOptions& options, uint64_t first, uint64_t second,
                                                   CCompareSink& sink);
