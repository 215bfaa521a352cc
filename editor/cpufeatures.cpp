// CPUID for the checksum and compare kernels.
#include "cpufeatures.h"

#if defined(__x86_64__) || defined(_M_X64)
#if defined(_MSC_VER)
#include <intrin.h>
#else
#include <cpuid.h>
#endif
#endif

const CpuFeatures& ProcessorFeatures() {
    static const CpuFeatures features = [] {
        CpuFeatures f;
#if defined(__x86_64__) || defined(_M_X64)
        unsigned c = 0;
#if defined(_MSC_VER)
        int info[4] = {};
        __cpuid(info, 1);
        c = unsigned(info[2]);
        const bool osAvx = (c >> 27 & 1) && (c >> 28 & 1) && (_xgetbv(0) & 6) == 6;
        __cpuidex(info, 7, 0);
        f.avx2 = osAvx && (info[1] >> 5 & 1);
#else
        unsigned a = 0, b = 0, d = 0;
        if (!__get_cpuid(1, &a, &b, &c, &d)) return f;
        // The compiler's check also asks whether the system saves the 256-bit registers.
        f.avx2 = __builtin_cpu_supports("avx2");
#endif
        f.pclmul = (c >> 1) & 1;
        f.ssse3 = (c >> 9) & 1;
#endif
        return f;
    }();
    return features;
}
