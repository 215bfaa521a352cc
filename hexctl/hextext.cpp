// Case-insensitive prefixes.
#include "hextext.h"

#include <cwctype>

// Compares upper-cased characters pairwise, stopping at the first mismatch; an empty prefix
// matches every text.
bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::towupper(text[i]) != std::towupper(prefix[i])) return false;
    return true;
}
