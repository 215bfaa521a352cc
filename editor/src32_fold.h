// SRC-32 by folding: 64-byte blocks reduced with carry-less multiplication,
// on x86-64 processors that have it.
#pragma once

#include <cstddef>
#include <cstdint>

// Below this many bytes the table form is as fast.
constexpr size_t kSrc32FoldMinimum = 128;

bool Src32FoldAvailable();
// Continues crc over size bytes; size is a multiple of 16 and at least 64.
uint32_t Src32Fold(uint32_t crc, const uint8_t* data, size_t size);
