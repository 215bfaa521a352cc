// Checksums of a selection: sums of bytes, words, dwords or qwords, and
// SRC-32, a 32-bit CRC (polynomial 0x04C11BD7, most significant bit first,
// initial value 0, no reflection, no final XOR).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The sum of the whole little-endian units of `unit` bytes (1, 2, 4 or 8) from
// the first byte, wrapping at the unit's width; a trailing partial unit is
// ignored, so fewer bytes than one unit sum to 0.
uint64_t ChecksumSum(const uint8_t* data, size_t size, unsigned unit);

// The sums read the whole selection at once: more than 16,777,215 bytes are
// refused. SRC-32 has no limit (it is read in blocks).
constexpr uint64_t kMaxChecksumSumBytes = 0xFFFFFF;

enum class ChecksumStatus {
    Ok,
    TooBig,      // the selection passes kMaxChecksumSumBytes
    NoMemory,    // the buffer could not be allocated
    ReadFailed,  // the control could not read the selection
};
[[nodiscard]] ChecksumStatus CheckChecksumSumSize(uint64_t selectionBytes);
// The message boxes a failed sum shows, in order: the failure's own message
// (none for a read failure), then the command's "You have select too big
// amount of data".
std::vector<const char*> ChecksumFailureMessages(ChecksumStatus status);

// The result edit: upper-case hex without leading zeros.
std::string ChecksumResultText(uint64_t result);
// Whether the result can name an offset: not when, read as a signed 64-bit
// number, it is negative.
inline bool ChecksumResultIsOffset(uint64_t result) { return result < (uint64_t(1) << 63); }
// The value edit: the `unit` bytes stored at the result's offset as a
// little-endian number in upper-case hex (the stored bits, also for a qword
// whose top bit is set), or "The offset is not valid" when they could not be
// read (bytes null).
std::string ChecksumValueText(const uint8_t* bytes, unsigned unit);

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
