// Text rules shared by the control and the shell: whether a name begins with
// a prefix, letter case aside (device paths, pseudo-path kinds). Portable.
#pragma once

#include <string_view>

bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix);
