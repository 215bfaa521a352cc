// The processor's instruction sets that the folding checksum kernels need,
// asked once in code built for any x86-64 processor.
#pragma once

struct CpuFeatures {
    bool pclmul = false;  // carry-less multiplication (PCLMULQDQ)
    bool ssse3 = false;   // byte shuffles
};

// All false on other processors.
const CpuFeatures& ProcessorFeatures();
