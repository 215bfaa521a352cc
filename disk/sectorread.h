// Sector-aligned reads on top of a plain positioned read: devices accept
// only whole sectors, so the read is widened and the wanted bytes cut out.
#pragma once

#include <cstdint>
#include <functional>

// Reads count bytes at offset from a positioned read that returns the bytes
// read or a negative number. Returns the bytes delivered (0 to count), or -1
// when the temporary buffer cannot be had or the read fails.
using PositionedRead = std::function<int64_t(uint8_t* buffer, uint64_t offset, uint32_t count)>;
int32_t ReadSectorAlignedVia(const PositionedRead& readAt, uint32_t sectorSize, uint64_t offset,
                             uint8_t* buffer, int32_t count);

// The same widening for reads that answer what stopped them: bytes read and
// the system's error code (0 when none). Aligned reads go straight into the
// caller's buffer; others through a temporary buffer of whole sectors.
struct SectorRead {
    uint32_t bytes = 0;
    uint32_t error = 0;
};
using PositionedReadWithError = std::function<SectorRead(uint8_t* buffer, uint64_t offset, uint32_t count)>;
SectorRead ReadWholeSectors(const PositionedReadWithError& readAt, uint32_t sectorSize, uint64_t offset,
                            uint8_t* buffer, uint32_t count);
