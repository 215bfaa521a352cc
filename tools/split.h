// Split planning and naming, and the unit factors of the split form. Portable.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// "BT" 1 byte, "KB" 1024, "MB" 1000 x 1024 (1.44 MB is a 3.5-inch floppy disk).
enum class SplitUnit { Bytes, Kilobytes, Megabytes };
const wchar_t* SplitUnitName(SplitUnit unit);
// The piece size in bytes of the size as typed: a decimal number (sign,
// fraction and exponent optional, blanks around it) times the unit's factor,
// computed exactly ("2.3" MB is 2 355 200 bytes) and truncated toward zero.
// Other forms that wcstod reads (hexadecimal, "inf") go through double
// precision. 0 when the text is not a number or the size is below one byte or
// too large to be a size.
uint64_t SplitPieceBytes(std::wstring_view text, SplitUnit unit);

// The number of pieces of a source: no empty last piece.
uint64_t SplitPieceCount(uint64_t sourceSize, uint64_t pieceSize);
// The size of piece i (the last one takes what is left).
uint64_t SplitPieceSize(uint64_t sourceSize, uint64_t pieceSize, uint64_t i);

// The name of piece i: i printed with "%02d" inserted before the name's last
// dot, or at its end when it has none ("data.bin" -> "data00.bin", "data" -> "data00").
std::wstring SplitPieceName(std::wstring_view firstName, uint64_t i);
// The folder, a backslash (unless it ends with one) and the name.
std::wstring JoinFolder(std::wstring_view folder, std::wstring_view name);
