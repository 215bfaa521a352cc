// Checksums of a selection: sums of bytes, words, dwords or qwords, and
// SRC-32, a 32-bit CRC (polynomial 0x04C11BD7, most significant bit first,
// initial value 0, no reflection, no final XOR).
#pragma once

#include <cstddef>
#include <cstdint>

// The sum of the whole little-endian units of `unit` bytes (1, 2, 4 or 8) from
// the first byte, wrapping at the unit's width; a trailing partial unit is
// ignored, so fewer bytes than one unit sum to 0.
uint64_t ChecksumSum(const uint8_t* data, size_t size, unsigned unit);

// SRC-32 in steps: Update may be called on consecutive pieces of the data.
class CSrc32 {
public:
    void Update(const uint8_t* data, size_t size);
    uint32_t Value() const { return crc_; }

private:
    uint32_t crc_ = 0;
};

uint32_t Src32(const uint8_t* data, size_t size);

// The plain byte-at-a-time form, for checking the fast one.
uint32_t Src32Bytewise(uint32_t crc, const uint8_t* data, size_t size);
