// Asked in code built for any x86-64 processor: the AVX2 filter itself is
// built for processors with the instructions it uses.
#include "hexscan_avx2.h"

#if defined(_MSC_VER)
#include <intrin.h>
#endif

bool HexFilterAvx2Available() {
#if defined(HEX_BUILD_AVX2) && (defined(__x86_64__) || defined(_M_X64))
#if defined(_MSC_VER)
    static const bool available = [] {
        int info[4] = {};
        __cpuid(info, 1);
        const bool osAvx = (info[2] >> 27 & 1) && (info[2] >> 28 & 1) && (_xgetbv(0) & 6) == 6;
        __cpuidex(info, 7, 0);
        return osAvx && (info[1] >> 5 & 1);
    }();
    return available;
#else
    // The compiler's run-time check also asks whether the system saves the
    // 256-bit registers.
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
#endif
#else
    return false;
#endif
}
