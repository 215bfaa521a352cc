// CPUID leaf 1 for the checksum kernels.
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
#else
        unsigned a = 0, b = 0, d = 0;
        if (!__get_cpuid(1, &a, &b, &c, &d)) return f;
#endif
        f.pclmul = (c >> 1) & 1;
        f.ssse3 = (c >> 9) & 1;
#endif
        return f;
    }();
    return features;
}
