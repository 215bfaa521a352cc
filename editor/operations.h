// The data operations of the Operations and Selection menus: arithmetic and
// bitwise operations on little-endian units, fill with a repeated pattern,
// and the plans of Move To and Exchange as edits of the blocks. Works on
// buffers the caller holds, in pieces, so that a large selection can be done
// in blocks. Portable.
#pragma once

#include "hexdefs.h"
#include "numberfield.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

// Operation codes, numbered as the menus' commands pass them.
enum class OperationCode {
    Add = 0,           // x + v, wrapping
    Xor = 2,           // x ^ v
    SubtractFrom = 4,  // v - x, wrapping (Invert: v = 255 on bytes)
    ShiftLeft = 8,     // x << v, zeros enter at the bottom
    ShiftRight = 22,   // bytes: zeros enter at the top; wider units repeat their top bit
    And = 50,
    Or = 100,
};

// Runs an operation over the whole units of [data, data + size): units of
// `unit` bytes (1, 2, 4 or 8), little-endian, from data's first byte; v is cut
// to the unit's width; a trailing partial unit stays as it is. A shift by the
// unit's width or more leaves zeros (or, shifting a wider unit right, copies
// of its top bit). To work in pieces, hand over consecutive pieces whose
// sizes are multiples of 8 (kOperationBlock is one), the last one excepted.
void ApplyOperation(uint8_t* data, size_t size, unsigned unit, OperationCode code, uint64_t value);
constexpr size_t kOperationBlock = size_t(1) << 20;

// Results of the commands, each with the message it shows.
enum class OperationStatus {
    Ok,
    TooBig,          // "You have select too big amount of data"
    NoMemory,        // "Not enougth vilrtual memory to perform the action"
    OffsetNotValid,  // "The offset is not valid"
    EmptyPattern,    // "You have forgot to enter the data": a fill needs at least one byte
    Nothing,         // nothing to change (a move onto itself); no message
};
const char* OperationMessageText(OperationStatus status);  // "" for Ok and Nothing

// An operation holds the selection in memory at once (one write, one edit):
// 2^32 bytes or more are refused with TooBig.
[[nodiscard]] OperationStatus CheckOperationSize(uint64_t selectionBytes);

// The value dialog's text: a leading "-" is taken off and remembered; the hex
// digits up to the first other character (at most 8, 16 for qwords) give the
// value: bytes keep 8 bits, words 16, dwords 32 extended with their sign,
// qwords 64; the "-" negates it over 64 bits. False when the text is longer
// than the unit's 2, 4, 8 or 16 characters (the dialog stays open).
[[nodiscard]] bool ParseOperationValue(std::string_view text, unsigned unit, uint64_t& value);

// ---- fill

// The fill dialog's hex text: "0" in front of an odd count, one byte a pair,
// a pair with another character 0 (empty for an empty text).
std::vector<uint8_t> FillPatternFromHex(std::string_view digits);
// The random pattern: 128 draws r of the C runtime's generator (0 to 32767;
// higher bits are dropped) give 256 bytes, r / 256 and r mod 256 in turn.
std::vector<uint8_t> RandomFillPattern(const std::function<int()>& draw);
// Fills [data, data + size), the bytes that stand `position` bytes after the
// selection's start, with the pattern repeated from the selection's start.
// EmptyPattern (and nothing written) for a pattern of no bytes.
[[nodiscard]] OperationStatus FillWithPattern(uint8_t* data, size_t size, uint64_t position, const std::vector<uint8_t>& pattern);

// ---- move and exchange

// Move To and Exchange as edits of the block and its counterpart only, which
// the control applies as one step that one Undo takes back: the cost follows
// the block's size, never the bytes between the two places, and a drive's
// save writes only the sectors of the edited bytes. A move takes the block
// out at `block` and puts its bytes back in at `other` (counted once the
// block is out); an exchange writes the other range's bytes over the block
// and the block's over the other range. Afterwards the block is selected at
// selStart to selEnd.
struct BlockEdit {
    bool exchange = false;
    uint64_t block = 0;   // the selected block's first byte
    uint64_t other = 0;   // the other range's first byte, or where the moved block goes in
    uint64_t length = 0;  // the block's bytes
    uint64_t selStart = 0;
    uint64_t selEnd = 0;
};

// Moves the selected block [start, end] before the byte that stands at
// target (target = size: to the end). Target beyond the size: OffsetNotValid;
// a target inside the block or just behind it changes nothing (Nothing, with
// the block's own range as selection).
[[nodiscard]] OperationStatus PlanMove(uint64_t start, uint64_t end, uint64_t target, uint64_t size, BlockEdit& edit);
// The same for a typed target: a negative one is not valid.
[[nodiscard]] OperationStatus PlanMove(uint64_t start, uint64_t end, FieldNumber target, uint64_t size, BlockEdit& edit);
// Exchanges the block [start, end] with the same number of bytes at other.
// A range passing the end of the data or overlapping the block:
// OffsetNotValid. The block stays selected.
[[nodiscard]] OperationStatus PlanExchange(uint64_t start, uint64_t end, uint64_t other, uint64_t size, BlockEdit& edit);
[[nodiscard]] OperationStatus PlanExchange(uint64_t start, uint64_t end, FieldNumber other, uint64_t size, BlockEdit& edit);
// The control's edits (HXM_APPLYEDITS, in this order) for a planned move or
// exchange, from the block's bytes and, for an exchange, the other range's
// (`edit.length` bytes each, as they are before the edit; the edits point
// into these buffers). Undo selects the first edit's range, the block back
// at its place.
std::array<HexEdit, 2> BlockEditList(const BlockEdit& edit, const uint8_t* blockBytes, const uint8_t* otherBytes);
