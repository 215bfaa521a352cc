// Sector-aligned reads.
#include "sectorread.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

// Serves reads of any offset and length from a source that is read in whole sectors. Both
// functions round the offset down to a sector start, read into a temporary buffer and copy out the
// wanted part, so a short read delivers fewer bytes. The first reports failure as -1; the second
// returns the byte count with an error code and passes requests that are already aligned straight
// to the reader.
int32_t ReadSectorAlignedVia(const PositionedRead& readAt, uint32_t sectorSize, uint64_t offset,
                             uint8_t* buffer, int32_t count) {
    if (sectorSize == 0 || count < 0) return -1;
    const uint64_t aligned = offset / sectorSize * sectorSize;
    const uint64_t skip = offset - aligned;
    // The two extra sectors cover the skipped head and a partial tail. With 512-byte sectors,
    // offset 1000 and count 100, skip is 488 and span 1024, enough for bytes 488 to 587.
    const uint64_t span = (uint64_t(count) / sectorSize + 2) * sectorSize;
    if (span > UINT32_MAX) return -1;
    std::unique_ptr<uint8_t[]> temp(new (std::nothrow) uint8_t[size_t(span)]);
    if (!temp) return -1;
    int64_t got = readAt(temp.get(), aligned, uint32_t(span));
    if (got < 0) return -1;
    int64_t delivered = got - int64_t(skip);
    if (delivered < 0) delivered = 0;
    if (delivered > count) delivered = count;
    memcpy(buffer, temp.get() + skip, size_t(delivered));
    return int32_t(delivered);
}

SectorRead ReadWholeSectors(const PositionedReadWithError& readAt, uint32_t sectorSize, uint64_t offset,
                            uint8_t* buffer, uint32_t count) {
    constexpr uint32_t kInvalidParameter = 87, kNotEnoughMemory = 8;
    if (sectorSize == 0) return {0, kInvalidParameter};
    if (count == 0) return {};
    if (offset % sectorSize == 0 && count % sectorSize == 0) return readAt(buffer, offset, count);
    const uint64_t aligned = offset / sectorSize * sectorSize;
    const uint64_t skip = offset - aligned;
    // Only the sectors that hold the wanted bytes: a device refuses a read past its end.
    const uint64_t span = (skip + count + sectorSize - 1) / sectorSize * sectorSize;
    if (span > UINT32_MAX) return {0, kInvalidParameter};
    std::unique_ptr<uint8_t[]> temp(new (std::nothrow) uint8_t[size_t(span)]);
    if (!temp) return {0, kNotEnoughMemory};
    const SectorRead got = readAt(temp.get(), aligned, uint32_t(span));
    // Comparing before subtracting keeps the unsigned difference from wrapping when the read ended
    // before the wanted bytes.
    const uint64_t delivered = got.bytes > skip ? std::min<uint64_t>(got.bytes - skip, count) : 0;
    memcpy(buffer, temp.get() + skip, size_t(delivered));
    // A failure behind the wanted bytes does not concern this read.
    const bool reached = delivered == count;
    return {uint32_t(delivered), reached ? 0 : got.error};
}
