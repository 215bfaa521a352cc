// The clipboard text formats of a selection: "Copy C++", "Copy Text" and
// "Copy Values" built from the bytes (in pieces, into a buffer of the exact
// size), and the buffer size of the control's dump renderings ("Copy
// Display", "Copy Middle Area", "Copy Right Area"). A text that cannot be
// held in memory is refused, never wrapped or cut. Portable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum class CopyFormat { Cpp, Text, Values, Display, MiddleArea, RightArea };

// The HXM_FORMATSEL flags of a dump format: Display 0, Middle Area 2, Right
// Area 4 (-1 for the formats built here).
int DumpFormatFlags(CopyFormat format);

enum class CopyStatus {
    Ok,
    TooBig,  // "You have select too big amount of data"
};
const char* CopyMessageText(CopyStatus status);  // "" for Ok

// The largest buffer asked for: the largest object size of the platform.
constexpr uint64_t kMaxCopyBuffer = uint64_t(PTRDIFF_MAX);

// The exact buffer, terminating zero included, of a built format for n
// selected bytes: C++ "unsigned char data[n] = { " + 6n + 2, Text n + 1,
// Values 4n + 1. TooBig when it passes kMaxCopyBuffer (or 2^64).
[[nodiscard]] CopyStatus CopyBufferBytes(CopyFormat format, uint64_t n, uint64_t& bytes);
// The buffer HXM_FORMATSEL fills for n bytes from offset: lines x (digits + 3
// + 3b + b + 1) + 1, where the lines are those of b bytes that the range
// touches and digits the offset column's width.
[[nodiscard]] CopyStatus DumpBufferBytes(uint64_t offset, uint64_t n, int digits, int bytesPerLine, uint64_t& bytes);

// Writes a built format's text of `total` bytes given in consecutive pieces
// into a buffer of CopyBufferBytes bytes:
// - C++: "unsigned char data[%llu] = { ", "0x%02X, " a byte, the last ", "
//   becoming " ", then "};" (one line);
// - Text: the bytes up to the first zero byte, where the text ends;
// - Values: "%03d " a byte.
class CCopyTextWriter {
public:
    CCopyTextWriter(CopyFormat format, uint64_t total, char* out);
    void Append(const uint8_t* data, size_t count);
    // Text only: a zero byte was met, so further pieces are not needed.
    bool Ended() const { return ended_; }
    // Ends the text with its zero; returns its length without the zero.
    uint64_t Finish();

private:
    CopyFormat format_;
    uint64_t total_;
    char* out_;
    uint64_t at_ = 0;
    bool ended_ = false;
};

// The whole text of a built format for bytes held at once; TooBig when it
// cannot be held.
[[nodiscard]] CopyStatus MakeCopyText(CopyFormat format, const uint8_t* data, uint64_t n, std::string& text);
