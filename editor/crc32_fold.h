// CRC-32 and CRC-32C by folding: 64-byte blocks reduced with carry-less
// multiplication, on x86-64 processors that have it.
#pragma once

#include "crc32.h"

#include <cstddef>
#include <cstdint>

// Continues the unfinished register over size bytes; size is a multiple of 16
// and at least 64. Only where CrcFoldAvailable().
uint32_t CrcFold(CrcKind kind, uint32_t state, const uint8_t* data, size_t size);
