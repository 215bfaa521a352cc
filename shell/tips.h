// Tips from the contents of the tips file: which lines are tips and which tip follows a byte position. Portable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A tip is one line of at most this many characters; the rest of a longer line is dropped.
constexpr size_t kMaxTipLength = 999;

// Lines that begin with a blank, a tab or ";", and empty lines, are not tips.
bool IsTipLine(std::string_view line);

struct TipLine {
    std::string text;  // without its line end, at most kMaxTipLength characters
    uint64_t next;     // the byte position just after its line
};

// The first tip at or after the byte position (which may fall inside a line:
// the rest of that line is read as a line), going on from the start of the
// contents at their end. A position past the end reads from the start.
// nullopt when the contents hold no tip at all: one full pass, never a loop.
std::optional<TipLine> NextTip(std::string_view contents, uint64_t position);
