// What a save writes: the whole sectors a device save covers, and whether a
// file may be written in place. Portable.
#pragma once

#include "hexdefs.h"

#include <cstdint>
#include <vector>

struct SaveRange {
    uint64_t offset = 0;
    uint64_t length = 0;
    bool operator==(const SaveRange&) const = default;
};

// The changed ranges widened to whole sectors, merged where they meet or
// overlap, in order, and cut at deviceSize (never a sector past the end).
std::vector<SaveRange> PlanSectorWrites(const std::vector<HexChange>& changes, uint32_t sectorSize,
                                        uint64_t deviceSize);

// A file may be written in place only when it is the file the data was
// opened from, its size stays, and every changed range is held in memory
// (none reads from the file being written).
bool MayWriteInPlace(bool sameFile, uint64_t editedSize, uint64_t fileSize, const std::vector<HexChange>& changes);

// Splits [offset, offset + length) into blocks of at most `block` bytes, in order.
std::vector<SaveRange> SplitIntoBlocks(const SaveRange& range, uint64_t block);
