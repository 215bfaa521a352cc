// Byte counting for the analysis: how often each of the 256 byte values occurs.
#pragma once

#include <cstddef>
#include <cstdint>

// Adds the bytes' occurrences to counters (which keep what they held).
void CountBytes(const uint8_t* data, size_t size, uint64_t counters[256]);
