// Planning of sector writes and the in-place decision.
#include "saveplan.h"

#include <algorithm>

std::vector<SaveRange> PlanSectorWrites(const std::vector<HexChange>& changes, uint32_t sectorSize,
                                        uint64_t deviceSize) {
    const uint64_t sector = sectorSize ? sectorSize : 512;
    std::vector<SaveRange> plan;
    for (const HexChange& change : changes) {
        // Skipping empty changes also keeps the subtraction of 1 below from landing before the
        // change's start.
        if (change.length == 0 || change.offset >= deviceSize) continue;
        const uint64_t last = std::min(change.offset + change.length, deviceSize) - 1;
        const uint64_t start = change.offset / sector * sector;
        // With 512-byte sectors, a change of 400 bytes at 700 ends at byte 1099 and widens to
        // [512, 1536).
        const uint64_t end = std::min((last / sector + 1) * sector, deviceSize);
        // Only the last range is compared, so the changes must come in ascending order of offset
        // to be merged fully.
        if (!plan.empty() && plan.back().offset + plan.back().length >= start) {
            // Taking the larger end keeps a change lying inside the last range from shortening it.
            plan.back().length = std::max(plan.back().offset + plan.back().length, end) - plan.back().offset;
            continue;
        }
        plan.push_back({start, end - start});
    }
    return plan;
}

bool MayWriteInPlace(bool sameFile, uint64_t editedSize, uint64_t fileSize, const std::vector<HexChange>& changes) {
    if (!sameFile || editedSize != fileSize) return false;
    // An empty list of changes passes.
    return std::all_of(changes.begin(), changes.end(), [](const HexChange& c) { return c.inMemory != 0; });
}

std::vector<SaveRange> SplitIntoBlocks(const SaveRange& range, uint64_t block) {
    std::vector<SaveRange> blocks;
    // The block must not be 0, or the loop would never advance. A length of 10 in blocks of 4
    // gives 4, 4 and 2.
    for (uint64_t done = 0; done < range.length; done += block)
        blocks.push_back({range.offset + done, std::min(block, range.length - done)});
    return blocks;
}
