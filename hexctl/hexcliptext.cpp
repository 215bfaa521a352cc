// Hex pairs to and from clipboard text.
#include "hexcliptext.h"

namespace {

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string HexPairsText(const uint8_t* bytes, size_t count) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string text;
    // Each byte takes two digits and a separator, so three characters apiece cover the whole text
    // without another allocation.
    text.reserve(count * 3);
    for (size_t i = 0; i < count; ++i) {
        if (i) text += ' ';
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 15];
    }
    return text;
}

bool ParseHexPairs(std::string_view text, std::vector<uint8_t>& bytes) {
    bytes.clear();
    size_t i = 0;
    while (i < text.size()) {
        if (IsBlank(text[i])) {
            ++i;
            continue;
        }
        // The prefix counts only at the start of a run: "0x4865" gives 48 65, while a lone "0x"
        // leaves no digits and is refused below.
        if (text[i] == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) i += 2;
        const size_t start = i;
        while (i < text.size() && DigitValue(text[i]) >= 0) ++i;
        const size_t digits = i - start;
        // A run must end at a blank or at the end of the text, so "486" fails on its odd count and
        // "48,65" on the comma. Pairs kept from earlier runs are dropped too.
        if (digits == 0 || digits % 2 != 0 || (i < text.size() && !IsBlank(text[i]))) {
            bytes.clear();
            return false;
        }
        for (size_t k = start; k < i; k += 2) bytes.push_back(uint8_t(DigitValue(text[k]) << 4 | DigitValue(text[k + 1])));
    }
    return !bytes.empty();
}
