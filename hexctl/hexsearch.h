// The control's search: a pattern scanner for exact bytes, ANSI text and
// UTF-16 text ignoring case, and the block-by-block search over the edited
// data with progress and cancel. Portable.
#pragma once

#include "hexdata.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// Case folding of the ANSI code page (256 entries) and of UTF-16 code units
// (65536 entries). The defaults fold ASCII and, for UTF-16, what the C
// library knows; the platform side supplies its own.
struct HexFoldTables {
    uint8_t ansi[256];
    std::vector<uint16_t> wide;
    static const HexFoldTables& Default();
};

// Search modes of the control: odd values compare exact bytes, 2 ANSI text
// ignoring case, 6 UTF-16 text ignoring case; any other finds nothing.
class CPatternScanner {
public:
    CPatternScanner(const uint8_t* pattern, size_t length, uint32_t mode, const HexFoldTables& folds);
    // The first position at or after `from` where the pattern lies wholly in
    // [data, data + size) and matches; SIZE_MAX when there is none.
    size_t Find(const uint8_t* data, size_t size, size_t from) const;
    size_t length() const { return pattern_.size(); }

private:
    bool Matches(const uint8_t* at) const;

    std::vector<uint8_t> pattern_;
    uint32_t mode_;
    const HexFoldTables& folds_;
    // Candidate filter: the byte at a position and the byte `secondOffset`
    // further must each be one of their variants.
    std::vector<uint8_t> first_, second_;
    size_t secondOffset_ = 0;
    bool never_ = false;
};

// One search step over the edited data, in blocks of 1000 sectors that
// overlap by one sector. position is where the step begins and, after a
// match, the match's end. A match lies wholly inside [from, to).
// progress(percent) is called before the first block, and before a later one
// when the percent has moved or 100 ms have passed; returning true cancels and
// sets *cancelled, with position where the next step goes on (nothing behind
// it is left unsearched). Returns the match offset, or nothing. Blocks that
// cannot be read are passed over; the first read error is stored in
// *readError when it is given and still 0. After the first block a second
// thread reads and scans the block after the current one, so the data must
// not change during a step (progress must not let the user edit).
std::optional<uint64_t> SearchStep(const CHexData& data, const CPatternScanner& scanner, uint64_t from, uint64_t to,
                                   uint64_t& position, const std::function<bool(uint64_t percent)>& progress,
                                   uint32_t* readError = nullptr, bool* cancelled = nullptr);

// The rest of a search in one pass: every match from position to the range's
// end, as successive SearchSteps would find them (each behind the previous
// one, none overlapping), reading each block once. position ends behind the
// last match. A cancel by progress keeps the matches found until then and
// sets *cancelled. Throws std::bad_alloc when the offsets cannot be held.
std::vector<uint64_t> SearchRest(const CHexData& data, const CPatternScanner& scanner, uint64_t from, uint64_t to,
                                 uint64_t& position, const std::function<bool(uint64_t percent)>& progress,
                                 uint32_t* readError = nullptr, bool* cancelled = nullptr);
