// The text the control puts on the system clipboard beside its bytes, and
// the hex text it takes back from there. Portable.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The bytes as upper-case hex pairs separated by single spaces ("48 65 6C").
std::string HexPairsText(const uint8_t* bytes, size_t count);

// Hex pairs as another program may write them: blanks, tabs and line ends
// between pairs are ignored, and so is a "0x" or "0X" before a run of pairs;
// a run of digits is read two by two. False, with `bytes` left empty, for
// anything else (another character, an odd count of digits in a run, no
// pair at all).
bool ParseHexPairs(std::string_view text, std::vector<uint8_t>& bytes);
