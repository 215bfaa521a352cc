// Wide text as UTF-16LE bytes and back: the form of the Unicode search
// pattern and of the registry's wide strings. Portable: wchar_t is 16 bits on
// Windows and 32 elsewhere, where a character above U+FFFF becomes a pair.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline void AppendUtf16Unit(std::vector<uint8_t>& out, uint32_t unit) {
    out.push_back(uint8_t(unit & 0xFF));
    out.push_back(uint8_t(unit >> 8));
}

inline void AppendUtf16Le(std::vector<uint8_t>& out, std::wstring_view text) {
    for (wchar_t c : text) {
        const uint32_t code = uint32_t(c);
        if (code > 0xFFFF) {
            AppendUtf16Unit(out, 0xD800 + ((code - 0x10000) >> 10));
            AppendUtf16Unit(out, 0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            AppendUtf16Unit(out, code);
        }
    }
}

// The units of a UTF-16LE text as wide characters (pairs joined where wchar_t
// is 32 bits).
inline std::wstring WideFromUtf16Units(const std::vector<uint16_t>& units) {
    std::wstring text;
    for (size_t i = 0; i < units.size(); ++i) {
        const uint32_t u = units[i];
        if (sizeof(wchar_t) > 2 && u >= 0xD800 && u < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] < 0xE000) {
            text += wchar_t(0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else {
            text += wchar_t(u);
        }
    }
    return text;
}
