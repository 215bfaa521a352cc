// The search's candidate filter with 32-byte vectors, on x86-64 processors
// that have AVX2 (asked at run time by code built for any processor).
#pragma once

#include <cstddef>
#include <cstdint>

bool HexFilterAvx2Available();

// Candidates where the byte at a position is one of nf values (1 or 2) of
// firsts and the byte secondOffset further one of ns values of seconds, from
// position i on, 128 bytes at a time. check(context, at) is called for each in
// order and answers true to stop. Returns where it stopped, or the first
// position it did not reach.
using HexCandidateCheck = bool (*)(void* context, size_t at);
size_t HexFilterAvx2(const uint8_t* data, size_t size, size_t i, size_t secondOffset, const uint8_t* firsts, int nf,
                     const uint8_t* seconds, int ns, HexCandidateCheck check, void* context);
