// What the engines hold of one source: a contiguous stretch read forward in
// blocks, kept in the window's own buffer or in the reader's memory; and the
// result the engines give at a pair of offsets.
#pragma once

#include "compare.h"

#include <memory>

class CCompareWindow {
public:
    // Reads are of `block` bytes; a Hold that needs more fills block +
    // lookAhead. No read passes end (the source's size when larger).
    CCompareWindow(CCompareReader& reader, int side, size_t block, size_t lookAhead, uint64_t end = UINT64_MAX);

    uint64_t size() const { return size_; }
    // True when [position, position + need) (cut at the end) is held.
    bool Holds(uint64_t position, size_t need) const;
    // The bytes held from position on; position must be held or the end.
    const uint8_t* At(uint64_t position) const { return data_ + (position - base_); }
    size_t HeldFrom(uint64_t position) const { return size_t(base_ + held_ - position); }

    // Makes [position, position + need) held (need at most block +
    // lookAhead). 0, or the system's error code with the first
    // offset not delivered in failedOffset.
    [[nodiscard]] uint32_t Hold(uint64_t position, size_t need, uint64_t& failedOffset);
    // Hold for both sides, their reads through one ReadBoth when both read.
    [[nodiscard]] static uint32_t HoldBoth(CCompareWindow& first, uint64_t firstPosition, CCompareWindow& second,
                                           uint64_t secondPosition, size_t need, int& failedSide,
                                           uint64_t& failedOffset);

private:
    // Moves what is still needed to the front and says what to read next.
    CompareRequest Prepare(uint64_t position, size_t need);
    uint32_t Accept(const CompareRequest& request, const CompareBytes& answer, uint64_t& failedOffset);

    CCompareReader& reader_;
    int side_;
    uint64_t size_;
    uint64_t end_;
    size_t block_;
    size_t capacity_;
    std::unique_ptr<uint8_t[]> own_;
    const uint8_t* data_ = nullptr;
    uint64_t base_ = 0;
    size_t held_ = 0;
};

// A result that stands at (first, second), for the engines.
inline CompareResult CompareOutcome(CompareStatus status, uint64_t first, uint64_t second) {
    CompareResult result;
    result.status = status;
    result.first = first;
    result.second = second;
    return result;
}
