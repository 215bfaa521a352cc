// The equal-stretch skip of the compare kernels with 32-byte vectors, on
// x86-64 processors that have AVX2 (asked at run time).
#pragma once

#include <cstddef>
#include <cstdint>

bool CompareAvx2Available();

// How many leading bytes of a and b are equal, in whole steps of 64: it
// stops before the first 64 that hold a difference, or the last whole 64.
size_t EqualPrefixAvx2(const uint8_t* a, const uint8_t* b, size_t n);
