// The floating-point rows: half, single and double precision, each shown in
// the shortest text that reads back to the same bits.
#include "inspectparts.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace inspect {
namespace {

struct FloatKind {
    unsigned width;
    unsigned mantissaBits;
    const wchar_t* range;
};

FloatKind KindOf(InspectorType type) {
    switch (type) {
    case InspectorType::Half:
        return {2, 10, L"A half-precision value is from -65504 to 65504, or inf, -inf or nan."};
    case InspectorType::Single:
        return {4, 23, L"A single-precision value is from -3.4028235e+38 to 3.4028235e+38, or inf, -inf or nan."};
    default:
        return {8, 52,
                L"A double-precision value is from -1.7976931348623157e+308 to 1.7976931348623157e+308, or inf, -inf "
                L"or nan."};
    }
}

uint64_t ExponentMask(const FloatKind& kind) {
    const unsigned exponentBits = 8 * kind.width - 1 - kind.mantissaBits;
    return ((uint64_t(1) << exponentBits) - 1) << kind.mantissaBits;
}

uint64_t MantissaMask(const FloatKind& kind) { return (uint64_t(1) << kind.mantissaBits) - 1; }
uint64_t SignBit(const FloatKind& kind) { return uint64_t(1) << (8 * kind.width - 1); }

bool IsNanBits(const FloatKind& kind, uint64_t bits) {
    return (bits & ExponentMask(kind)) == ExponentMask(kind) && (bits & MantissaMask(kind)) != 0;
}

double HalfToDouble(uint16_t bits) {
    const int exponent = (bits >> 10) & 0x1F;
    const int mantissa = bits & 0x3FF;
    double magnitude;
    if (exponent == 0) magnitude = std::ldexp(double(mantissa), -24);
    else if (exponent == 31) magnitude = mantissa ? NAN : INFINITY;
    else magnitude = std::ldexp(double(1024 + mantissa), exponent - 25);
    return (bits & 0x8000) ? -magnitude : magnitude;
}

// Rounds to the nearest half, ties to even (the default rounding mode of
// nearbyint); every scaling is by a power of two, so only that one rounding
// happens.
uint16_t DoubleToHalf(double value) {
    const uint16_t sign = std::signbit(value) ? 0x8000 : 0;
    if (std::isnan(value)) return uint16_t(sign | 0x7E00);
    const double a = std::fabs(value);
    // 65520 is halfway between 65504 and 65536; the tie goes to the even
    // 65536, which no longer fits.
    if (a >= 65520.0) return uint16_t(sign | 0x7C00);
    if (a < std::ldexp(1.0, -14)) return uint16_t(sign | uint16_t(std::nearbyint(std::ldexp(a, 24))));
    int e2;
    std::frexp(a, &e2);
    int exponent = e2 - 1;
    double scaled = std::nearbyint(std::ldexp(a, 10 - exponent));
    if (scaled == 2048.0) {
        scaled = 1024.0;
        ++exponent;
    }
    return uint16_t(sign | uint16_t((exponent + 15) << 10) | uint16_t(uint16_t(scaled) - 1024));
}

std::string NanText(const FloatKind& kind, uint64_t bits) {
    char text[40];
    std::snprintf(text, sizeof text, "NaN (0x%0*llx)", int(2 * kind.width), static_cast<unsigned long long>(bits));
    return text;
}

// The shortest decimal that reads back as the same half, the closest such
// one when several have as few digits; written as std::to_chars writes the
// double of that decimal, so the three rows look alike.
std::string ShortestHalfText(uint16_t bits) {
    const double value = HalfToDouble(bits);
    if (value == 0) return std::signbit(value) ? "-0" : "0";
    for (int digits = 1; digits <= 5; ++digits) {
        char text[40];
        const auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, digits - 1);
        *r.ptr = 0;
        // text is "-d.ddde-XX": take the digits as an integer and the exponent.
        const char* e = std::strchr(text, 'e');
        long long mantissa = 0;
        for (const char* p = text; p < e; ++p)
            if (*p >= '0' && *p <= '9') mantissa = mantissa * 10 + (*p - '0');
        const int exponent = std::atoi(e + 1) - (digits - 1);
        bool found = false;
        double best = 0;
        for (long long candidate : {mantissa, mantissa - 1, mantissa + 1}) {
            if (candidate <= 0) continue;
            char decimal[40];
            std::snprintf(decimal, sizeof decimal, "%s%llde%d", value < 0 ? "-" : "", candidate, exponent);
            double read = 0;
            std::from_chars(decimal, decimal + std::strlen(decimal), read);
            if (DoubleToHalf(read) != bits) continue;
            if (!found || std::fabs(read - value) < std::fabs(best - value)) best = read;
            found = true;
        }
        if (found) {
            const auto out = std::to_chars(text, text + sizeof text, best);
            return std::string(text, out.ptr);
        }
    }
    char text[40];
    const auto out = std::to_chars(text, text + sizeof text, value);
    return std::string(text, out.ptr);
}

std::string FloatText(InspectorType type, const FloatKind& kind, uint64_t bits) {
    if (IsNanBits(kind, bits)) return NanText(kind, bits);
    char text[40];
    std::to_chars_result r;
    if (type == InspectorType::Half) return ShortestHalfText(uint16_t(bits));
    if (type == InspectorType::Single) r = std::to_chars(text, text + sizeof text, std::bit_cast<float>(uint32_t(bits)));
    else r = std::to_chars(text, text + sizeof text, std::bit_cast<double>(bits));
    return std::string(text, r.ptr);
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// "nan", "-nan", or the shown "NaN (0x7e00)" with the bits of a NaN.
std::optional<uint64_t> ParseNan(const FloatKind& kind, std::string_view s) {
    bool negative = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.size() < 3 || !EqualsNoCase(s.substr(0, 3), "nan")) return std::nullopt;
    const uint64_t quiet = ExponentMask(kind) | (uint64_t(1) << (kind.mantissaBits - 1));
    if (s.size() == 3) return negative ? quiet | SignBit(kind) : quiet;
    s.remove_prefix(3);
    if (negative || s.size() < 5 || s.substr(0, 4) != " (0x" || s.back() != ')') return std::nullopt;
    s = s.substr(4, s.size() - 5);
    if (s.empty() || s.size() > 2 * kind.width) return std::nullopt;
    uint64_t bits = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), bits, 16);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !IsNanBits(kind, bits)) return std::nullopt;
    return bits;
}

// Whether a decimal text (digits, an optional point and exponent) is below
// one in magnitude: from_chars says only "out of range" for both ends.
bool BelowOne(std::string_view s) {
    long digits = 0, beforePoint = -1, firstNonzero = -1;
    size_t i = 0;
    for (; i < s.size() && s[i] != 'e' && s[i] != 'E'; ++i) {
        if (s[i] == '.') {
            beforePoint = digits;
            continue;
        }
        if (firstNonzero < 0 && s[i] != '0') firstNonzero = digits;
        ++digits;
    }
    if (firstNonzero < 0) return true;
    if (beforePoint < 0) beforePoint = digits;
    long exponent = 0;
    if (i < s.size()) {
        std::string_view e = s.substr(i + 1);
        const bool minus = !e.empty() && e[0] == '-';
        if (!e.empty() && (e[0] == '-' || e[0] == '+')) e.remove_prefix(1);
        for (char c : e) exponent = std::min(exponent * 10 + (c - '0'), 100000L);
        if (minus) exponent = -exponent;
    }
    // The first nonzero digit stands for 10^(beforePoint - 1 - firstNonzero).
    return beforePoint - 1 - firstNonzero + exponent < 0;
}

// A decimal or "inf"/"infinity" with an optional sign as the nearest Real;
// nothing when it is beyond the largest finite Real. A value too small for
// a Real is zero.
template <typename Real>
std::optional<Real> ParseDecimal(std::string_view s) {
    bool negative = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    // from_chars takes no sign of its own here: a second one is not a number.
    if (s.empty() || s[0] == '-' || s[0] == '+') return std::nullopt;
    Real value = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    if (r.ptr != s.data() + s.size()) return std::nullopt;
    if (r.ec == std::errc::result_out_of_range) {
        if (!BelowOne(s)) return std::nullopt;
        value = 0;
    } else if (r.ec != std::errc() || std::isnan(value)) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

}  // namespace

std::wstring FormatFloatRow(InspectorType type, const InspectorBytes& bytes, bool bigEndian) {
    const FloatKind kind = KindOf(type);
    const Fetch fetch = FetchBytes(bytes, kind.width);
    if (fetch != Fetch::Ok) return FetchText(fetch);
    return Widen(FloatText(type, kind, ReadUnsigned(bytes.bytes.data(), kind.width, bigEndian)));
}

InspectorParse ParseFloatRow(InspectorType type, std::wstring_view text, bool bigEndian) {
    const FloatKind kind = KindOf(type);
    std::string s;
    if (!Narrow(TrimSpaces(text), s)) return Refused(kind.range);
    std::optional<uint64_t> bits = ParseNan(kind, s);
    if (!bits && type == InspectorType::Double) {
        if (const auto value = ParseDecimal<double>(s)) bits = std::bit_cast<uint64_t>(*value);
    } else if (!bits && type == InspectorType::Single) {
        // Read as a float itself: going through a double could round twice.
        if (const auto value = ParseDecimal<float>(s)) bits = std::bit_cast<uint32_t>(*value);
    } else if (!bits) {
        const auto value = ParseDecimal<double>(s);
        const uint16_t half = value ? DoubleToHalf(*value) : 0;
        if (value && ((half & 0x7FFF) != 0x7C00 || std::isinf(*value))) bits = half;
    }
    if (!bits) return Refused(kind.range);
    std::vector<uint8_t> out;
    StoreUnsigned(out, *bits, kind.width, bigEndian);
    return Accepted(std::move(out));
}

}  // namespace inspect
