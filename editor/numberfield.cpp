// Number fields: parsing, formatting and the hex typing rule.
#include "numberfield.h"

#include <cinttypes>
#include <cstdio>

// Converts the text of number fields to 64-bit values and back, and tidies hex text while it is
// typed. ParseNumberField picks the hex or decimal parser, and ConvertNumberField feeds its result
// to FormatNumberField. Signs live only in FieldNumber: hex text never yields one, and the
// formatter takes none. FilterHexTyping stands apart and touches text, caret and beep alone.
uint64_t ParseHexField(std::string_view text) {
    uint64_t value = 0;
    for (char c : text.substr(0, 16)) {
        if (!IsHexDigit(c)) return 0;
        value = value << 4 | HexDigitValue(c);
    }
    return value;
}

FieldNumber ParseDecimalField(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    FieldNumber n;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) n.negative = text[i++] == '-';
    // The largest magnitude: 2^63 - 1, or 2^63 for a negative number.
    const uint64_t limit = n.negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const unsigned digit = unsigned(text[i] - '0');
        // Tests before multiplying, so the product cannot wrap. With limit 9223372036854775807,
        // magnitude 922337203685477580 and digit 8, the right side is 922337203685477579 and the
        // value saturates; with a minus sign the limit is one higher and the same digit fits.
        if (n.magnitude > (limit - digit) / 10) {
            n.magnitude = limit;
            break;
        }
        n.magnitude = n.magnitude * 10 + digit;
    }
    // "-0" or a lone "-" counts as plain zero, so no caller prints "-0".
    if (n.magnitude == 0) n.negative = false;
    return n;
}

FieldNumber ParseNumberField(std::string_view text, NumberSystem system) {
    if (system == NumberSystem::Decimal) return ParseDecimalField(text);
    return FieldNumber{ParseHexField(text), false};
}

std::string FormatNumberField(uint64_t value, NumberSystem system) {
    char text[24];
    std::snprintf(text, sizeof text, system == NumberSystem::Hex ? "%" PRIX64 : "%" PRIu64, value);
    return text;
}

std::string ConvertNumberField(std::string_view text, NumberSystem from, NumberSystem to) {
    const FieldNumber n = ParseNumberField(text, from);
    if (n.negative && to == NumberSystem::Decimal) {
        std::string text(1, '-');
        text += FormatNumberField(n.magnitude, to);
        return text;
    }
    // Hex has no sign, so -1 comes out as FFFFFFFFFFFFFFFF.
    return FormatNumberField(n.negative ? ~n.magnitude + 1 : n.magnitude, to);
}

HexTyping FilterHexTyping(std::string_view text, size_t caret, size_t maxChars) {
    HexTyping t{std::string(text), caret < text.size() ? caret : text.size(), false};
    for (char& c : t.text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    // Looks at one character only, the one just typed when input comes key by key.
    if (t.caret > 0 && !IsHexDigit(t.text[t.caret - 1])) {
        t.text.erase(t.caret - 1, 1);
        --t.caret;
        t.beep = true;
    }
    if (t.text.size() > maxChars) {
        t.text.resize(maxChars);
        t.beep = true;
    }
    if (t.caret > t.text.size()) t.caret = t.text.size();
    if (t.text.empty()) t.beep = true;
    return t;
}
