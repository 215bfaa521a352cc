// Data operations on buffers, and the move and exchange plans.
#include "operations.h"

#include "numberfield.h"
#include "patterns.h"

#include <algorithm>
#include <cstring>

namespace {

// Transforms bytes in caller-owned buffers and works out block moves and exchanges without
// touching the data. ApplyOperation loads each unit, passes it through Operate and stores it back,
// with bytes going through a table instead. The planners validate the offsets and fill a
// BlockEdit, which BlockEditList then turns into two edits for the control. A plan has to succeed
// before its edits are built.
uint64_t Load(const uint8_t* p, unsigned unit) {
    uint64_t x = 0;
    for (unsigned b = 0; b < unit; ++b) x |= uint64_t(p[b]) << (8 * b);
    return x;
}

// Writes the lowest byte first and drops whatever lies above the unit's width.
void Store(uint8_t* p, unsigned unit, uint64_t x) {
    for (unsigned b = 0; b < unit; ++b) p[b] = uint8_t(x >> (8 * b));
}

// One unit's new value (mask: the unit's bits; v already cut to them).
uint64_t Operate(uint64_t x, unsigned unit, uint64_t mask, OperationCode code, uint64_t v) {
    const unsigned bits = 8 * unit;
    switch (code) {
    case OperationCode::Add:
        return (x + v) & mask;
    case OperationCode::Xor:
        return x ^ v;
    // Wraps like the addition: for bytes, v = 01 minus x = 02 gives FF.
    case OperationCode::SubtractFrom:
        return (v - x) & mask;
    case OperationCode::ShiftLeft:
        // The test comes first because C++ leaves a 64-bit shift by 64 or more undefined, and a
        // qword's v can be that large.
        return v >= bits ? 0 : (x << v) & mask;
    case OperationCode::ShiftRight: {
        // Bytes shift without sign, so 80 by one gives 40, while the word 8000 gives C000 below.
        if (unit == 1) return v >= bits ? 0 : x >> v;
        // The top bit spread over the bits above the unit, then a shift that
        // brings copies of it in from the top.
        const uint64_t top = uint64_t(1) << (bits - 1);
        // Flipping the top bit and subtracting it extends the sign: the word 8000 becomes 0, then
        // FFFFFFFFFFFF8000. A word with a clear top bit, such as 1234, comes back unchanged.
        const uint64_t extended = (x ^ top) - top;
        // Capping at bits - 1 already leaves nothing but copies of the top bit and keeps the shift
        // below 64.
        const unsigned by = v >= bits ? bits - 1 : unsigned(v);
        // An unsigned shift brings in zeros, so the top `by` bits are set by hand for a negative
        // unit. For by = 0 the expression is 0 and adds nothing.
        const uint64_t fill = (extended & (uint64_t(1) << 63)) ? ~(~uint64_t(0) >> by) : 0;
        return ((extended >> by) | fill) & mask;
    }
    case OperationCode::And:
        return x & v;
    case OperationCode::Or:
        return x | v;
    }
    return x;
}

}  // namespace

void ApplyOperation(uint8_t* data, size_t size, unsigned unit, OperationCode code, uint64_t value) {
    if (!data || (unit != 1 && unit != 2 && unit != 4 && unit != 8)) return;
    // Qwords are treated apart because shifting a 64-bit one by 64 is undefined.
    const uint64_t mask = unit == 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * unit)) - 1;
    // Shift counts are cut as well: 257 on bytes becomes 1.
    const uint64_t v = value & mask;
    if (unit == 1) {
        // A table of the 256 results: one look-up a byte.
        uint8_t table[256];
        // The counter is wider than a byte, since a uint8_t could never reach 256 and the loop
        // would not end.
        for (unsigned x = 0; x < 256; ++x) table[x] = uint8_t(Operate(x, 1, mask, code, v));
        for (size_t i = 0; i < size; ++i) data[i] = table[data[i]];
        return;
    }
    // With size 10 and dwords, the units at 0 and 4 change and the last two bytes stay.
    for (size_t at = 0; at + unit <= size; at += unit) Store(data + at, unit, Operate(Load(data + at, unit), unit, mask, code, v));
}

const char* OperationMessageText(OperationStatus status) {
    switch (status) {
    case OperationStatus::TooBig:
        return "You have select too big amount of data";
    case OperationStatus::NoMemory:
        return "Not enougth vilrtual memory to perform the action";
    case OperationStatus::OffsetNotValid:
        return "The offset is not valid";
    case OperationStatus::EmptyPattern:
        return "You have forgot to enter the data";
    case OperationStatus::Ok:
    case OperationStatus::Nothing:
        break;
    }
    return "";
}

OperationStatus CheckOperationSize(uint64_t selectionBytes) {
    if (selectionBytes >= (uint64_t(1) << 32) || selectionBytes > SIZE_MAX) return OperationStatus::TooBig;
    return OperationStatus::Ok;
}

// The length is checked with the "-" still in place. A refused text leaves value untouched, while
// an empty one succeeds with 0.
bool ParseOperationValue(std::string_view text, unsigned unit, uint64_t& value) {
    const size_t maxChars = unit == 8 ? 16 : unit == 4 ? 8 : unit == 2 ? 4 : 2;
    if (text.size() > maxChars) return false;
    const bool minus = !text.empty() && text.front() == '-';
    if (minus) text.remove_prefix(1);
    const size_t maxDigits = unit == 8 ? 16 : 8;
    uint64_t v = 0;
    for (size_t i = 0; i < text.size() && i < maxDigits && IsHexDigit(text[i]); ++i) v = v << 4 | HexDigitValue(text[i]);
    switch (unit) {
    case 1:
        v &= 0xFF;
        break;
    case 2:
        v &= 0xFFFF;
        break;
    case 4:
        // Carries bit 31 into the upper half: FFFFFFFF becomes 64 one bits, that is -1.
        v = uint64_t(int64_t(int32_t(uint32_t(v))));
        break;
    default:
        break;
    }
    // The negation covers 64 bits even for bytes: "-5" gives FFFFFFFFFFFFFFFB, which
    // ApplyOperation later cuts to FB.
    value = minus ? ~v + 1 : v;
    return true;
}

std::vector<uint8_t> FillPatternFromHex(std::string_view digits) { return HexPattern(digits); }

std::vector<uint8_t> RandomFillPattern(const std::function<int()>& draw) {
    std::vector<uint8_t> out;
    out.reserve(256);
    for (int i = 0; i < 128; ++i) {
        // A draw of 1000 yields the bytes 3 and 232. As r stays below 32768, the first byte of
        // each pair is at most 127.
        const unsigned r = unsigned(draw()) & 0x7FFF;
        out.push_back(uint8_t(r / 256));
        out.push_back(uint8_t(r % 256));
    }
    return out;
}

OperationStatus FillWithPattern(uint8_t* data, size_t size, uint64_t position, const std::vector<uint8_t>& pattern) {
    if (pattern.empty()) return OperationStatus::EmptyPattern;
    const size_t n = pattern.size();
    // Lets a fill done in pieces continue the pattern: at position 5, a 3-byte pattern resumes
    // with its third byte. Later rounds start at phase 0.
    size_t phase = size_t(position % n), at = 0;
    while (at < size) {
        const size_t take = std::min(n - phase, size - at);
        std::memcpy(data + at, pattern.data() + phase, take);
        at += take;
        phase = 0;
    }
    return OperationStatus::Ok;
}

OperationStatus PlanMove(uint64_t start, uint64_t end, uint64_t target, uint64_t size, BlockEdit& edit) {
    edit = BlockEdit{};
    // With end below size, the length computed next cannot overflow and is at least 1. The plan
    // was reset beforehand, so a refusal leaves no old values in it.
    if (start > end || end >= size || target > size) return OperationStatus::OffsetNotValid;
    const uint64_t n = end - start + 1;
    edit.selStart = start;
    edit.selEnd = end;
    // end + 1 is the place the block already ends at, so moving there changes nothing. The plan's
    // length stays 0 in this case.
    if (target >= start && target <= end + 1) return OperationStatus::Nothing;
    edit.block = start;
    edit.length = n;
    // Behind the block, the target byte stands n bytes earlier once the block is out.
    edit.other = target > end ? target - n : target;
    // Moving 2 to 4 before byte 8 gives other = 5, and the block is then selected at 5 to 7.
    edit.selStart = edit.other;
    edit.selEnd = edit.other + n - 1;
    return OperationStatus::Ok;
}

OperationStatus PlanExchange(uint64_t start, uint64_t end, uint64_t other, uint64_t size, BlockEdit& edit) {
    edit = BlockEdit{};
    if (start > end || end >= size) return OperationStatus::OffsetNotValid;
    const uint64_t n = end - start + 1;
    // Subtracting from size avoids the overflow that other + n could have with a huge typed
    // offset.
    if (other > size || size - other < n) return OperationStatus::OffsetNotValid;
    // For the block 2 to 4, other = 4 overlaps and is refused; other = 5 only touches it and
    // passes.
    if (other <= end && start <= other + n - 1) return OperationStatus::OffsetNotValid;
    edit.exchange = true;
    edit.block = start;
    edit.other = other;
    edit.length = n;
    edit.selStart = start;
    edit.selEnd = end;
    return OperationStatus::Ok;
}

OperationStatus PlanMove(uint64_t start, uint64_t end, FieldNumber target, uint64_t size, BlockEdit& edit) {
    // The sign has to be tested here, since the magnitude alone would turn -5 into offset 5.
    if (target.negative) {
        edit = BlockEdit{};
        return OperationStatus::OffsetNotValid;
    }
    return PlanMove(start, end, target.magnitude, size, edit);
}

OperationStatus PlanExchange(uint64_t start, uint64_t end, FieldNumber other, uint64_t size, BlockEdit& edit) {
    if (other.negative) {
        edit = BlockEdit{};
        return OperationStatus::OffsetNotValid;
    }
    return PlanExchange(start, end, other.magnitude, size, edit);
}

std::array<HexEdit, 2> BlockEditList(const BlockEdit& edit, const uint8_t* blockBytes, const uint8_t* otherBytes) {
    std::array<HexEdit, 2> edits{};
    for (HexEdit& e : edits) {
        e.count = e.newLength = edit.length;
        e.sourceKind = HexSourceKind::Memory;
    }
    // Both overwrites keep the data's length, so the first does not shift the second's offset.
    if (edit.exchange) {
        edits[0].operation = HexEditOp::Overwrite;
        edits[0].offset = edit.block;
        edits[0].data = otherBytes;
        edits[1].operation = HexEditOp::Overwrite;
        edits[1].offset = edit.other;
        edits[1].data = blockBytes;
    } else {
        // The delete must come first, because `other` counts positions with the block already out.
        // otherBytes is not used for a move.
        edits[0].operation = HexEditOp::Delete;
        edits[0].offset = edit.block;
        edits[0].newLength = 0;
        edits[1].operation = HexEditOp::Insert;
        edits[1].offset = edit.other;
        edits[1].data = blockBytes;
    }
    return edits;
}
