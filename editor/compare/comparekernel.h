// The byte-run kernels of the compare engines: where two buffers first
// differ or first agree, forward and backward.
#pragma once

#include <cstddef>
#include <cstdint>

// The first index below n where a and b differ (agree); n when there is none.
size_t FirstMismatch(const uint8_t* a, const uint8_t* b, size_t n);
size_t FirstMatch(const uint8_t* a, const uint8_t* b, size_t n);

// The last index below n where a and b differ (agree); n when there is none.
size_t LastMismatch(const uint8_t* a, const uint8_t* b, size_t n);
size_t LastMatch(const uint8_t* a, const uint8_t* b, size_t n);
