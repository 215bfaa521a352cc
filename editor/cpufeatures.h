// The processor's instruction sets that the folding checksum kernels and the
// compare kernel need,
// asked once in code built for any x86-64 processor.
#pragma once

struct CpuFeatures {
    bool pclmul = false;  // carry-less multiplication (PCLMULQDQ)
    bool ssse3 = false;   // byte shuffles
    bool avx2 = false;    // 256-bit integer vectors, with the system saving their registers
};

// All false on other processors.
const CpuFeatures& ProcessorFeatures();
