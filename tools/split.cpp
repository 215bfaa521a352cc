// Split planning and naming.
#include "split.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <optional>
#include <string>

// Turns a typed size and its unit into a byte count, divides a source length into pieces of that
// size, and builds the name and path of each piece. A size is first worked out in decimal digits,
// without rounding; text that this parser does not accept goes on to wcstod and double precision.
// Zero stands for an unusable size, and the piece functions take a zero size and answer 0 instead
// of dividing by it.
const wchar_t* SplitUnitName(SplitUnit unit) {
    switch (unit) {
    case SplitUnit::Bytes: return L"BT";
    case SplitUnit::Kilobytes: return L"KB";
    case SplitUnit::Megabytes: return L"MB";
    }
    return L"";
}

namespace {

// A megabyte here is 1000 x 1024, so 1.44 MB gives 1 474 560 bytes.
uint64_t UnitFactor(SplitUnit unit) {
    return unit == SplitUnit::Bytes ? 1 : unit == SplitUnit::Kilobytes ? 1024 : 1024000;
}

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// A plain decimal number times the factor, exactly: the number's digits are
// multiplied as a decimal string and the digits behind the point dropped.
// Empty when the text is not a plain decimal number.
std::optional<uint64_t> ExactPieceBytes(std::wstring_view text, uint64_t factor) {
    size_t i = 0;
    while (i < text.size() && iswspace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    std::string digits;  // most significant first
    int64_t exponent = 0;
    bool any = false;
    for (; i < text.size() && IsDigit(text[i]); ++i, any = true) digits += char(text[i] - L'0');
    if (i < text.size() && text[i] == L'.') {
        for (++i; i < text.size() && IsDigit(text[i]); ++i, any = true) {
            digits += char(text[i] - L'0');
            --exponent;
        }
    }
    if (!any) return std::nullopt;
    if (i < text.size() && (text[i] == L'e' || text[i] == L'E')) {
        size_t j = i + 1;
        bool down = false;
        if (j < text.size() && (text[j] == L'+' || text[j] == L'-')) down = text[j++] == L'-';
        // An exponent counts only with a digit in it: for "5e" i stays at the "e", and the
        // end-of-text test below turns the text down.
        if (j < text.size() && IsDigit(text[j])) {
            int64_t e = 0;
            // The cap keeps a long row of exponent digits from overflowing e.
            for (; j < text.size() && IsDigit(text[j]); ++j) e = std::min<int64_t>(e * 10 + (text[j] - L'0'), 1000000);
            exponent += down ? -e : e;
            i = j;
        }
    }
    while (i < text.size() && iswspace(text[i])) ++i;
    if (i != text.size()) return std::nullopt;

    // The string holds the values 0 to 9, not characters, so '\0' is the digit zero.
    const size_t lead = digits.find_first_not_of('\0');
    if (negative || lead == std::string::npos) return 0;
    digits.erase(0, lead);
    uint64_t carry = 0;
    // Long multiplication from the last digit. "2.3" MB has the digits 2 3 and the exponent -1:
    // the loop leaves 0 0 with a carry of 235520, which goes in front to make 23552000, and
    // dropping one digit gives 2355200.
    for (size_t k = digits.size(); k-- > 0;) {
        carry += uint64_t(uint8_t(digits[k])) * factor;
        digits[k] = char(carry % 10);
        carry /= 10;
    }
    for (; carry; carry /= 10) digits.insert(digits.begin(), char(carry % 10));
    // 2^64 has 20 digits: anything longer is too large.
    if (exponent > 20) return 0;
    if (exponent >= 0) {
        digits.append(size_t(exponent), '\0');
    } else if (uint64_t(-exponent) >= digits.size()) {
        return 0;
    } else {
        digits.resize(digits.size() - size_t(-exponent));
    }
    if (digits.size() > 20) return 0;
    uint64_t bytes = 0;
    for (char d : digits) {
        // Tested before the step, since 20 digits can still exceed 64 bits.
        if (bytes > (UINT64_MAX - uint64_t(d)) / 10) return 0;
        bytes = bytes * 10 + uint64_t(d);
    }
    return bytes;
}

}  // namespace

uint64_t SplitPieceBytes(std::wstring_view text, SplitUnit unit) {
    const uint64_t factor = UnitFactor(unit);
    // An exact 0 is final; only an empty result goes on to wcstod.
    if (const std::optional<uint64_t> exact = ExactPieceBytes(text, factor)) return *exact;
    const std::wstring copy(text);
    wchar_t* end = nullptr;
    const double value = wcstod(copy.c_str(), &end);
    if (end == copy.c_str()) return 0;
    while (iswspace(*end)) ++end;
    if (*end != L'\0') return 0;
    const double bytes = std::trunc(value * double(factor));
    // The upper bound is 2^64, from which the conversion to uint64_t would be undefined.
    if (!(bytes >= 1.0) || bytes >= 18446744073709551616.0) return 0;  // also NaN
    return uint64_t(bytes);
}

uint64_t SplitPieceCount(uint64_t sourceSize, uint64_t pieceSize) {
    if (pieceSize == 0) return 0;
    // Rounds up without adding to sourceSize, which could overflow: 10 bytes in pieces of 4 make 2
    // + 1 = 3.
    return sourceSize / pieceSize + (sourceSize % pieceSize ? 1 : 0);
}

uint64_t SplitPieceSize(uint64_t sourceSize, uint64_t pieceSize, uint64_t i) {
    if (pieceSize == 0 || i >= SplitPieceCount(sourceSize, pieceSize)) return 0;
    // Cannot overflow, because i below the count puts start below sourceSize. With 10 bytes in
    // pieces of 4, piece 2 starts at 8 and gets 2.
    const uint64_t start = i * pieceSize;
    return sourceSize - start < pieceSize ? sourceSize - start : pieceSize;
}

std::wstring SplitPieceName(std::wstring_view firstName, uint64_t i) {
    wchar_t number[32];
    // Two digits are the least, not the limit: piece 100 of "data.bin" is "data100.bin".
    swprintf(number, 32, L"%02llu", static_cast<unsigned long long>(i));
    std::wstring name(firstName);
    const size_t dot = name.rfind(L'.');
    name.insert(dot == std::wstring::npos ? name.size() : dot, number);
    return name;
}

std::wstring JoinFolder(std::wstring_view folder, std::wstring_view name) {
    std::wstring path(folder);
    if (path.empty() || (path.back() != L'\\' && path.back() != L'/')) path += L'\\';
    return path + std::wstring(name);
}
