// Data operations: the engine against typed integer arithmetic, the cases
// the menus are known by, the value dialog's number, the fill, and Move To
// and Exchange against a plain vector model.
#include "fake_source.h"
#include "hexdata.h"
#include "operations.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <type_traits>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Takes its data by value, because ApplyOperation changes the buffer in place and the callers
// still need the original.
Bytes Operated(Bytes data, unsigned unit, OperationCode code, uint64_t value) {
    ApplyOperation(data.data(), data.size(), unit, code, value);
    return data;
}

TEST(Operations, TheMenusCases) {
    struct Case {
        Bytes data;
        // The width in bytes. Units are little-endian, so {0x00, 0x80} is the word 0x8000, and
        // shifting it right by one gives 0xC000, stored as {0x00, 0xC0}. Bytes at the end that do
        // not fill a unit stay unchanged.
        unsigned unit;
        // SubtractFrom takes the data from the value, not the value from the data. With 255 on
        // bytes this inverts them: 255 - 0x7F = 0x80.
        OperationCode code;
        uint64_t value;
        Bytes result;
    } cases[] = {
        {{0xFF, 0xFF, 0x00}, 2, OperationCode::Add, 1, {0x00, 0x00, 0x00}},  // Add Words 1: wraps, odd byte stays
        {{0x80}, 1, OperationCode::ShiftRight, 1, {0x40}},                   // a byte takes a zero at the top
        {{0x00, 0x80}, 2, OperationCode::ShiftRight, 1, {0x00, 0xC0}},       // a word repeats its top bit
        {{0x00, 0x00, 0x00, 0x80}, 4, OperationCode::ShiftRight, 1, {0x00, 0x00, 0x00, 0xC0}},
        {{0, 0, 0, 0, 0, 0, 0, 0x80}, 8, OperationCode::ShiftRight, 1, {0, 0, 0, 0, 0, 0, 0, 0xC0}},
        {{0xFF}, 1, OperationCode::ShiftRight, 1, {0x7F}},
        {{0x01, 0x00, 0x00, 0x80}, 4, OperationCode::ShiftLeft, 1, {0x02, 0x00, 0x00, 0x00}},
        {{0x80, 0x01}, 1, OperationCode::ShiftLeft, 1, {0x00, 0x02}},
        {{0x00, 0x7F, 0xFF}, 1, OperationCode::SubtractFrom, 255, {0xFF, 0x80, 0x00}},  // Invert
        {Bytes(8, 0), 8, OperationCode::Add, UINT64_MAX, Bytes(8, 0xFF)},            // Subtract One Qwords
        {{0x05, 0x00}, 1, OperationCode::Add, UINT64_MAX, {0x04, 0xFF}},             // "-1" for Add Bytes
        {{1, 2, 3, 4, 5, 6}, 4, OperationCode::Xor, 0xFF, {0xFE, 2, 3, 4, 5, 6}},   // XOR Dwords over 6 bytes
        {{1, 2, 3, 4, 5, 6}, 4, OperationCode::Xor, 0xFFFFFFFF, {0xFE, 0xFD, 0xFC, 0xFB, 5, 6}},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0x07}, 4, OperationCode::Add, 1, {0, 0, 0, 0, 0x07}},  // no carry past the unit
        {{0x10, 0x20}, 1, OperationCode::Add, 0x101, {0x11, 0x21}},                   // value cut to the unit
        {{0x3C, 0xF0}, 1, OperationCode::And, 0x0F, {0x0C, 0x00}},
        {{0x3C, 0xF0}, 2, OperationCode::Or, 0x0101, {0x3D, 0xF1}},
        {{1, 2, 3}, 8, OperationCode::Add, 1, {1, 2, 3}},                            // shorter than one unit
        {{0x81}, 1, OperationCode::ShiftLeft, 8, {0x00}},                           // shifted out entirely
        {{0x00, 0x80}, 2, OperationCode::ShiftRight, 16, {0xFF, 0xFF}},
        {{0x00, 0x40}, 2, OperationCode::ShiftRight, 16, {0x00, 0x00}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Operated(c.data, c.unit, c.code, c.value), c.result) << c.unit << " code " << int(c.code);
}

// The engine against the language's own arithmetic on each unit type.
template <typename T>
T Model(T x, OperationCode code, uint64_t v64) {
    using S = std::make_signed_t<T>;
    // The value is cut to the unit before use, for shift counts too: 0x101 on bytes acts as 1.
    const T v = T(v64);
    constexpr unsigned bits = 8 * sizeof(T);
    switch (code) {
    case OperationCode::Add:
        // Small types are computed as int, and the cast back to T drops the carry, which gives the
        // wrap within the unit.
        return T(x + v);
    case OperationCode::Xor:
        return T(x ^ v);
    case OperationCode::SubtractFrom:
        return T(v - x);
    case OperationCode::ShiftLeft:
        // C++ leaves a shift by the full width or more undefined, so those counts are answered
        // with 0 directly. Widening to uint64_t keeps the shift unsigned for the small types.
        return v >= bits ? T(0) : T(uint64_t(x) << v);
    case OperationCode::ShiftRight:
        // Bytes are the exception and shift in zeros: 0x80 >> 1 is 0x40.
        if (sizeof(T) == 1) return v >= bits ? T(0) : T(x >> v);
        // Wider units repeat their sign bit, so counts past the end act like bits - 1: the word
        // 0x8000 shifted by 16 becomes 0xFFFF and 0x4000 becomes 0.
        return T(S(x) >> (v >= bits ? bits - 1 : v));
    case OperationCode::And:
        return T(x & v);
    case OperationCode::Or:
        return T(x | v);
    }
    return x;
}

// Builds the expected bytes unit by unit with Model and compares them with one ApplyOperation call
// over the whole buffer.
template <typename T>
void CheckAgainstModel(const Bytes& data, OperationCode code, uint64_t value) {
    Bytes expected = data;
    // The condition leaves out a partial unit at the end, so those bytes are expected unchanged.
    // With 203 bytes and 8-byte units, the last 3 are left.
    for (size_t at = 0; at + sizeof(T) <= expected.size(); at += sizeof(T)) {
        T x;
        // Copied rather than read through a cast pointer, which could break the alignment and
        // aliasing rules.
        std::memcpy(&x, expected.data() + at, sizeof(T));  // the test machines are little-endian
        x = Model<T>(x, code, value);
        std::memcpy(expected.data() + at, &x, sizeof(T));
    }
    // ASSERT leaves only this helper, so the calling test goes on with its next width.
    ASSERT_EQ(Operated(data, sizeof(T), code, value), expected) << sizeof(T) << " code " << int(code) << " v " << value;
}

TEST(Operations, EveryUnitAndCodeAgreeWithTypedArithmetic) {
    // The fixed seed gives the same data and values on every run, so a failure can be repeated.
    std::mt19937_64 random(11);
    Bytes data(203);  // ends in a partial unit for every width
    for (uint8_t& b : data) b = uint8_t(random());
    const OperationCode codes[] = {OperationCode::Add,       OperationCode::Xor,        OperationCode::SubtractFrom,
                                   OperationCode::ShiftLeft, OperationCode::ShiftRight, OperationCode::And,
                                   OperationCode::Or};
    for (OperationCode code : codes) {
        const bool shift = code == OperationCode::ShiftLeft || code == OperationCode::ShiftRight;
        // For shifts, 9 goes past a byte's width and 33 past a dword's. A random 64-bit number
        // would nearly always be past every width, so it is drawn only for the other codes.
        const uint64_t values[] = {0, 1, 3, 7, 15, 31, 63, shift ? 9 : random(), shift ? 33 : random()};
        for (uint64_t v : values) {
            CheckAgainstModel<uint8_t>(data, code, v);
            CheckAgainstModel<uint16_t>(data, code, v);
            CheckAgainstModel<uint32_t>(data, code, v);
            CheckAgainstModel<uint64_t>(data, code, v);
        }
    }
}

TEST(Operations, InPiecesAsAtOnce) {
    std::mt19937 random(5);
    Bytes data(5000);
    for (uint8_t& b : data) b = uint8_t(random());
    for (unsigned unit : {1u, 2u, 4u, 8u}) {
        const Bytes whole = Operated(data, unit, OperationCode::Add, 0x0123456789ABCDEF);
        Bytes pieces = data;
        for (size_t at = 0; at < pieces.size();) {
            // Pieces are multiples of 8 bytes, from 8 to 320, so no unit of any width is split
            // between two calls. A split unit would be left unchanged as a partial one. 5000 is
            // itself a multiple of 8, so the last piece obeys this too.
            const size_t n = std::min<size_t>(pieces.size() - at, 8 * (1 + random() % 40));
            ApplyOperation(pieces.data() + at, n, unit, OperationCode::Add, 0x0123456789ABCDEF);
            at += n;
        }
        EXPECT_EQ(pieces, whole) << unit;
    }
}

// The limit is 32 bits: 4294967295 bytes pass and 4294967296 do not.
TEST(Operations, SizeLimitAndMessages) {
    EXPECT_EQ(CheckOperationSize(1), OperationStatus::Ok);
    EXPECT_EQ(CheckOperationSize((uint64_t(1) << 32) - 1), OperationStatus::Ok);
    EXPECT_EQ(CheckOperationSize(uint64_t(1) << 32), OperationStatus::TooBig);
    EXPECT_EQ(CheckOperationSize(UINT64_MAX), OperationStatus::TooBig);
    const std::pair<OperationStatus, const char*> texts[] = {
        {OperationStatus::Ok, ""},
        {OperationStatus::Nothing, ""},
        {OperationStatus::TooBig, "You have select too big amount of data"},
        {OperationStatus::NoMemory, "Not enougth vilrtual memory to perform the action"},
        {OperationStatus::OffsetNotValid, "The offset is not valid"},
        {OperationStatus::EmptyPattern, "You have forgot to enter the data"},
    };
    // The texts are compared character by character, spelling included. Ok and Nothing have to
    // give an empty string, not null.
    for (const auto& [status, text] : texts) EXPECT_STREQ(OperationMessageText(status), text);
}

// The text may have two characters per byte of the unit, and a minus sign counts as one: "-1" just
// fits a byte, while the 17 characters of "-8000000000000000" are too many for a qword. A dword
// with its top bit set is extended to 64 bits, but the byte "FF" stays 0xFF.
TEST(Operations, ValueDialogNumber) {
    struct Case {
        const char* text;
        unsigned unit;
        bool accepted;
        uint64_t value;
    } cases[] = {
        {"-1", 1, true, UINT64_MAX},
        {"FF", 1, true, 0xFF},
        {"1FF", 1, false, 0},  // longer than a byte's 2 characters
        {"1234", 2, true, 0x1234},
        {"12345", 2, false, 0},
        {"FFFFFFFF", 4, true, UINT64_MAX},  // a dword is extended with its sign
        {"7FFFFFFF", 4, true, 0x7FFFFFFF},
        {"-1", 4, true, UINT64_MAX},
        {"-FF", 2, true, uint64_t(0) - 0xFF},
        {"FFFFFFFFFFFFFFFF", 8, true, UINT64_MAX},
        {"-8000000000000000", 8, false, 0},  // 17 characters
        {"12G4", 2, true, 0x12},             // the digits up to the first other character
        {"", 1, true, 0},
        {"ab", 1, true, 0xAB},
    };
    for (const Case& c : cases) {
        // Starts from a number that no case expects, so an accepted text that leaves v unwritten
        // shows up, even for the empty text, which must give 0.
        uint64_t v = 12345;
        EXPECT_EQ(ParseOperationValue(c.text, c.unit, v), c.accepted) << c.text;
        if (c.accepted) {
            // Checked only for accepted texts. Nothing is required of v after a refusal.
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    // "-1" for Add Bytes subtracts one from each byte.
    uint64_t v = 0;
    ASSERT_TRUE(ParseOperationValue("-1", 1, v));
    // The value is cut to 0xFF for bytes, and adding that with wrap is the same as subtracting
    // one: 0x10 + 0xFF = 0x10F, which leaves 0x0F.
    EXPECT_EQ(Operated({0x00, 0x10, 0xFF}, 1, OperationCode::Add, v), (Bytes{0xFF, 0x0F, 0xFE}));
}

TEST(Operations, FillRepeatsThePatternAcrossPieces) {
    // With an odd number of digits the first one stands alone as a byte, so "ABC" is 0A BC and not
    // AB 0C.
    const Bytes pattern = FillPatternFromHex("ABC");
    ASSERT_EQ(pattern, (Bytes{0x0A, 0xBC}));
    Bytes five(5, 0x55);
    // The third argument is the piece's distance from the start of the whole fill. It decides
    // which pattern byte comes first.
    ASSERT_EQ(FillWithPattern(five.data(), five.size(), 0, pattern), OperationStatus::Ok);
    EXPECT_EQ(five, (Bytes{0x0A, 0xBC, 0x0A, 0xBC, 0x0A}));

    const Bytes three{1, 2, 3};
    Bytes whole(100), pieces(100);
    ASSERT_EQ(FillWithPattern(whole.data(), whole.size(), 0, three), OperationStatus::Ok);
    // The step runs through 1 to 7 and starts again, so pieces begin at every phase of the
    // three-byte pattern. A piece at offset 3 starts with 1, and one at offset 6 does too, since
    // both are multiples of 3.
    for (size_t at = 0, step = 1; at < pieces.size(); at += step, step = step % 7 + 1)
        ASSERT_EQ(FillWithPattern(pieces.data() + at, std::min(step, pieces.size() - at), at, three),
                  OperationStatus::Ok);
    EXPECT_EQ(pieces, whole);
    // 99 is a multiple of 3, so the last byte is the pattern's first.
    EXPECT_EQ(whole[99], 1);

    Bytes untouched(4, 0x55);
    EXPECT_EQ(FillWithPattern(untouched.data(), untouched.size(), 0, {}), OperationStatus::EmptyPattern);
    // The refusal must come before any byte is written.
    EXPECT_EQ(untouched, Bytes(4, 0x55));
    EXPECT_TRUE(FillPatternFromHex("").empty());
    // A pair with a character that is not hex gives 0 as a whole, and the pair after it is read as
    // usual.
    EXPECT_EQ(FillPatternFromHex("1G23"), (Bytes{0x00, 0x23}));
}

TEST(Operations, RandomPatternTakesTwoBytesADraw) {
    int calls = 0;
    const int draws[] = {0x1234, 0xFFFF, 0x7F00};
    // Each draw gives its high byte first, without the top bit: 0x1234 becomes 12 34 and 0xFFFF
    // becomes 7F FF. So 128 draws fill the 256 bytes.
    const Bytes pattern = RandomFillPattern([&] { return draws[calls++ % 3]; });
    EXPECT_EQ(calls, 128);
    ASSERT_EQ(pattern.size(), 256u);
    EXPECT_EQ(Bytes(pattern.begin(), pattern.begin() + 6), (Bytes{0x12, 0x34, 0x7F, 0xFF, 0x7F, 0x00}));
}

// Move To and Exchange: the planned edits applied as one step to the
// control's data over the bytes, against a vector changed directly; one undo
// must give the bytes back, and the step must touch only the two blocks.
Bytes Apply(const Bytes& data, const BlockEdit& edit) {
    CHexData hex;
    hex.Open(MakeSource(data));
    const auto at = [&](uint64_t offset) { return data.begin() + std::ptrdiff_t(offset); };
    // Both copies are taken from the unchanged data and live until the function ends, so they
    // outlast the ApplyGroup call that uses the edits made from them.
    const Bytes block(at(edit.block), at(edit.block + edit.length));
    // A move has no second block, so other stays empty.
    const Bytes other = edit.exchange ? Bytes(at(edit.other), at(edit.other + edit.length)) : Bytes{};
    const std::array<HexEdit, 2> edits = BlockEditList(edit, block.data(), other.data());
    const HexGroupEdit group[2] = {{edits[0], nullptr}, {edits[1], nullptr}};
    EXPECT_EQ(hex.ApplyGroup(group, 2), 0);
    Bytes out(size_t(hex.size()));
    EXPECT_EQ(hex.Read(0, out.data(), out.size()).bytes, out.size());
    if (edit.exchange) {
        // Only the two blocks are changed, so a save writes only them.
        const std::vector<HexChange> changes = hex.Changes();
        uint64_t changed = 0;
        for (const HexChange& c : changes) changed += c.length;
        // Exact because PlanExchange refuses blocks that overlap. Exchanging two blocks of 2 bytes
        // must report 4 changed bytes, whatever the size of the data between them.
        EXPECT_EQ(changed, 2 * edit.length);
    }
    EXPECT_NE(hex.Undo(), nullptr);
    // Nothing is left to undo after one step, which shows that both edits were recorded together.
    EXPECT_FALSE(hex.CanUndo());
    Bytes undone(size_t(hex.size()));
    EXPECT_EQ(hex.Read(0, undone.data(), undone.size()).bytes, undone.size());
    EXPECT_EQ(undone, data);
    // Read before the undo, so this is the data with the edit applied.
    return out;
}

// Each byte holds its own offset, so a result shows where every byte came from. The values repeat
// after 256 bytes.
Bytes Counting(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i);
    return b;
}

TEST(Operations, MoveCases) {
    struct Case {
        // End is the block's last byte, not the one behind it. Target is an offset in the data
        // before the move and may equal the size, which means the end. Moving 0 to 3 to target 10
        // puts the block at 10 - 4 = 6, so 6 to 9 is selected.
        uint64_t start, end, target;
        OperationStatus status;
        Bytes result;
        uint64_t selStart, selEnd;
    } cases[] = {
        {0, 3, 10, OperationStatus::Ok, {4, 5, 6, 7, 8, 9, 0, 1, 2, 3}, 6, 9},
        {6, 7, 2, OperationStatus::Ok, {0, 1, 6, 7, 2, 3, 4, 5, 8, 9}, 2, 3},
        {9, 9, 0, OperationStatus::Ok, {9, 0, 1, 2, 3, 4, 5, 6, 7, 8}, 0, 0},
        {2, 5, 4, OperationStatus::Nothing, Counting(10), 2, 5},  // inside the block
        {2, 5, 2, OperationStatus::Nothing, Counting(10), 2, 5},
        {2, 5, 6, OperationStatus::Nothing, Counting(10), 2, 5},  // just behind it
        {2, 5, 11, OperationStatus::OffsetNotValid, Counting(10), 0, 0},
    };
    for (const Case& c : cases) {
        BlockEdit edit;
        ASSERT_EQ(PlanMove(c.start, c.end, c.target, 10, edit), c.status) << c.start << " " << c.target;
        const Bytes result = c.status == OperationStatus::Ok ? Apply(Counting(10), edit) : Counting(10);
        EXPECT_EQ(result, c.result) << c.start << " " << c.target;
        // A plan that changes nothing must still give the block as the selection. After a target
        // that is not valid, the selection is not looked at.
        if (c.status != OperationStatus::OffsetNotValid) {
            EXPECT_EQ(edit.selStart, c.selStart);
            EXPECT_EQ(edit.selEnd, c.selEnd);
        }
    }
}

// Every block and target of a small data: the block removed and inserted
// before the byte that stood at the target.
TEST(Operations, MoveAgreesWithRemoveAndInsertEverywhere) {
    const size_t size = 12;
    const Bytes data = Counting(size);
    for (uint64_t start = 0; start < size; ++start)
        for (uint64_t end = start; end < size; ++end)
            for (uint64_t target = 0; target <= size; ++target) {
                BlockEdit edit;
                const OperationStatus status = PlanMove(start, end, target, size, edit);
                Bytes model = data;
                const Bytes block(model.begin() + std::ptrdiff_t(start), model.begin() + std::ptrdiff_t(end + 1));
                model.erase(model.begin() + std::ptrdiff_t(start), model.begin() + std::ptrdiff_t(end + 1));
                // Removing the block shifts what was behind it, so a target past the block moves
                // down by its length. A target inside the block means its old place. With the
                // block 0 to 3, target 10 becomes 6, and target 4, just behind it, becomes 0,
                // which changes nothing.
                const uint64_t at = target > end ? target - block.size() : target < start ? target : start;
                model.insert(model.begin() + std::ptrdiff_t(at), block.begin(), block.end());
                if (status == OperationStatus::Nothing) {
                    // Nothing is accepted only where the model ends up with the original bytes
                    // too.
                    ASSERT_EQ(model, data) << start << " " << end << " " << target;
                    continue;
                }
                ASSERT_EQ(status, OperationStatus::Ok);
                ASSERT_EQ(Apply(data, edit), model) << start << " " << end << " " << target;
                ASSERT_EQ(edit.selStart, at);
                ASSERT_EQ(edit.selEnd, at + block.size() - 1);
            }
}

TEST(Operations, TypedNegativeTargetsAreNotValid) {
    BlockEdit edit;
    // The pair means -1. It must be refused by its sign, because the magnitude 1 alone would be a
    // valid target.
    EXPECT_EQ(PlanMove(2, 3, FieldNumber{1, true}, 10, edit), OperationStatus::OffsetNotValid);
    EXPECT_EQ(PlanExchange(2, 3, FieldNumber{1, true}, 10, edit), OperationStatus::OffsetNotValid);
    // 10 is the size, and a move may go to the very end. An exchange needs room for the whole
    // block, so 8 is the last valid offset for 2 bytes.
    EXPECT_EQ(PlanMove(2, 3, FieldNumber{10, false}, 10, edit), OperationStatus::Ok);
    EXPECT_EQ(PlanExchange(2, 3, FieldNumber{8, false}, 10, edit), OperationStatus::Ok);
}

TEST(Operations, ExchangeCases) {
    struct Case {
        // The start of the second block, which has the same length as the first. From 9, two bytes
        // would reach 11 of 10. With UINT64_MAX, adding the length would wrap round to 1, so a
        // bounds check by plain addition would let it through.
        uint64_t start, end, other;
        OperationStatus status;
        Bytes result;
    } cases[] = {
        {0, 1, 8, OperationStatus::Ok, {8, 9, 2, 3, 4, 5, 6, 7, 0, 1}},
        {8, 9, 0, OperationStatus::Ok, {8, 9, 2, 3, 4, 5, 6, 7, 0, 1}},
        {0, 1, 2, OperationStatus::Ok, {2, 3, 0, 1, 4, 5, 6, 7, 8, 9}},  // adjacent
        {0, 3, 2, OperationStatus::OffsetNotValid, {}},                   // overlapping
        {4, 7, 2, OperationStatus::OffsetNotValid, {}},
        {3, 4, 3, OperationStatus::OffsetNotValid, {}},                   // the block itself
        {0, 1, 9, OperationStatus::OffsetNotValid, {}},                   // passes the end
        {0, 1, UINT64_MAX, OperationStatus::OffsetNotValid, {}},
    };
    for (const Case& c : cases) {
        BlockEdit edit;
        ASSERT_EQ(PlanExchange(c.start, c.end, c.other, 10, edit), c.status) << c.start << " " << c.other;
        // A refused plan is never applied, so the empty results in those rows are not compared.
        if (c.status != OperationStatus::Ok) continue;
        EXPECT_EQ(Apply(Counting(10), edit), c.result) << c.start << " " << c.other;
        EXPECT_EQ(edit.selStart, c.start);  // the block stays selected
        EXPECT_EQ(edit.selEnd, c.end);
    }
}

}  // namespace
