// The ranges of edited data that a save must write: what differs from the
// opened source, whether its bytes are held in memory, checked by cases and
// against a byte-by-byte model of where every byte comes from.
#include "fake_source.h"
#include "hexdata.h"

#include <gtest/gtest.h>

#include <random>

// Compares the three fields these tests state; the fourth value in the expected initialisers plays
// no part. EXPECT_EQ on two vectors of changes comes down to this, element by element.
static bool operator==(const HexChange& a, const HexChange& b) {
    return a.offset == b.offset && a.length == b.length && a.inMemory == b.inMemory;
}

[[maybe_unused]] static void PrintTo(const HexChange& c, std::ostream* out) {
    *out << "{" << c.offset << ", " << c.length << ", " << c.inMemory << "}";
}

namespace {

// A newLength of 0 stands for `count`, so a replacement that removes without adding cannot be
// asked for here. The data pointer stays null: these tests look at ranges and origins, not at byte
// values.
HexEdit Held(HexEditOp op, uint64_t offset, uint64_t count, uint64_t newLength = 0) {
    HexEdit e{};
    e.operation = op;
    e.offset = offset;
    e.count = count;
    e.newLength = newLength ? newLength : count;
    e.sourceKind = HexSourceKind::Memory;
    return e;
}

HexEdit Referenced(HexEditOp op, uint64_t offset, uint64_t count, uint64_t newLength, uint64_t sourceOffset) {
    HexEdit e = Held(op, offset, count, newLength);
    e.sourceKind = HexSourceKind::File;
    e.sourceOffset = sourceOffset;
    return e;
}

// The files in these tests all hold the same zeros, so a range can only be reported for where its
// bytes come from; comparing values would find no difference.
std::vector<uint8_t> Zeros(size_t n) { return std::vector<uint8_t>(n); }

TEST(HexChanges, CasesOfEditsOverAFile) {
    struct Step {
        HexEdit edit;
        int bytes;  // 0 held, 1 the opened file, 2 another file
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<HexChange> expected;
    };
    // Offsets are those of the edited data. Inserting 2 bytes at 90 of 100 gives 102 bytes, and 90
    // to 101 differ: 12 bytes, 2 held and 10 moved from the file, hence not in memory as a whole.
    // Deleting 1 byte at 60 leaves 99, so 60 to 98 differ: 39 bytes. A cut at the end only
    // shortens the data.
    const std::vector<Case> cases = {
        {"nothing edited", {}, {}},
        {"one overwrite", {{Held(HexEditOp::Overwrite, 10, 4), 0}}, {{10, 4, 1, 0}}},
        {"neighbouring overwrites merge",
         {{Held(HexEditOp::Overwrite, 10, 4), 0}, {Held(HexEditOp::Overwrite, 14, 2), 0}},
         {{10, 6, 1, 0}}},
        {"apart stay apart, in order",
         {{Held(HexEditOp::Overwrite, 50, 1), 0}, {Held(HexEditOp::Overwrite, 10, 4), 0}},
         {{10, 4, 1, 0}, {50, 1, 1, 0}}},
        {"an insert shifts everything behind it",
         {{Held(HexEditOp::Insert, 90, 2), 0}},
         {{90, 12, 0, 0}}},
        {"a delete at the end leaves nothing to write", {{Held(HexEditOp::Delete, 95, 5), 0}}, {}},
        {"a delete shifts the rest",
         {{Held(HexEditOp::Delete, 60, 1), 0}},
         {{60, 39, 0, 0}}},
        {"a move of the file's own bytes is not in memory",
         {{Referenced(HexEditOp::Replace, 0, 4, 4, 20), 1}},
         {{0, 4, 0, 0}}},
        {"the file's own bytes at their own offset are no change",
         {{Referenced(HexEditOp::Replace, 30, 4, 4, 30), 1}},
         {}},
        {"another file's bytes are not in memory, and taint a merged range",
         {{Held(HexEditOp::Overwrite, 0, 2), 0}, {Referenced(HexEditOp::Replace, 2, 2, 2, 0), 2}},
         {{0, 4, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = MakeSource(Zeros(100));
        auto other = MakeSource(Zeros(100), HexSourceKind::File, L"C:\\other.bin");
        CHexData data;
        data.Open(file);
        for (const Step& s : c.steps) {
            // A reference marked 1 gets the very source that was opened, so its bytes at their own
            // offset can count as unchanged; held edits pass no source.
            HexSourceRef bytes = s.bytes == 1 ? HexSourceRef(file) : s.bytes == 2 ? HexSourceRef(other) : nullptr;
            ASSERT_EQ(data.Apply(s.edit, bytes), 0);
        }
        EXPECT_EQ(data.Changes(), c.expected);
    }
}

TEST(HexChanges, ImagesAreHeldInMemoryWhereverTheirBytesMove) {
    std::vector<uint8_t> image(64, 1);
    CHexData data;
    data.OpenImage(HexSourceKind::Ram, image.data(), image.size());
    HexSourceRef opened = data.source();
    // Bytes 32 to 39 now stand at 0 as well, which is a change, but they come from an image: the
    // same kind of move within a file is expected with inMemory 0.
    ASSERT_EQ(data.Apply(Referenced(HexEditOp::Replace, 0, 8, 8, 32), opened), 0);
    EXPECT_EQ(data.Changes(), (std::vector<HexChange>{{0, 8, 1, 0}}));
}

TEST(HexChanges, VirtualCopiesAreFollowedToWhatTheyWereCutFrom) {
    auto file = MakeSource(Zeros(100));
    CHexData data;
    data.Open(file);
    ASSERT_EQ(data.Apply(Held(HexEditOp::Overwrite, 12, 2)), 0);
    // A copy of [10, 20): the file's bytes 10-11 and 14-19, held bytes 12-13.
    HexSourceRef copy = data.Snapshot(10, 10);
    data.Undo();
    // Pasted back where it came from: only the held bytes differ.
    ASSERT_EQ(data.Apply(Referenced(HexEditOp::Replace, 10, 10, 10, 0), copy), 0);
    EXPECT_EQ(data.Changes(), (std::vector<HexChange>{{12, 2, 1, 0}}));
    // Pasted one byte further: all of it moved, partly from the file.
    data.Undo();
    // Offset 11 now shows byte 0 of the copy, which is the file's byte 10, and so on up to 20. The
    // file's bytes among them clear inMemory for the whole range.
    ASSERT_EQ(data.Apply(Referenced(HexEditOp::Replace, 11, 10, 10, 0), copy), 0);
    EXPECT_EQ(data.Changes(), (std::vector<HexChange>{{11, 10, 0, 0}}));
}

// Where each byte of the edited data comes from: the opened file (at an
// offset), held bytes, or another file.
struct Origin {
    int source;  // 0 the opened file, 1 held, 2 another file
    uint64_t offset;
};

// Builds the ranges in one pass from low to high offset, so they come out sorted. Two held bytes
// at 0 and 1 followed by two of another file at 2 and 3 give one range of 4 with inMemory 0.
std::vector<HexChange> Expected(const std::vector<Origin>& origins) {
    std::vector<HexChange> out;
    for (uint64_t i = 0; i < origins.size(); ++i) {
        const Origin& o = origins[i];
        if (o.source == 0 && o.offset == i) continue;
        const uint32_t inMemory = o.source == 1 ? 1 : 0;
        // The byte extends the last range only if that range ends right before it; an unchanged
        // byte in between leaves a gap and so starts a new range.
        if (!out.empty() && out.back().offset + out.back().length == i) {
            ++out.back().length;
            out.back().inMemory &= inMemory;
        } else {
            out.push_back({i, 1, inMemory, 0});
        }
    }
    return out;
}

TEST(HexChanges, RandomEditsMatchAModelOfWhereEachByteComesFrom) {
    std::mt19937 random(13);
    auto file = MakeSource(Zeros(300));
    auto other = MakeSource(Zeros(300), HexSourceKind::File, L"C:\\other.bin");
    CHexData data;
    data.Open(file);
    // states[n] is the model after n edits, kept whole, so undo and redo only move `at`.
    std::vector<std::vector<Origin>> states(1);
    for (uint64_t i = 0; i < 300; ++i) states[0].push_back({0, i});
    size_t at = 0;  // the state the data is in
    for (int step = 0; step < 2000; ++step) {
        const int action = int(random() % 10);
        if (action == 0 && data.CanUndo()) {
            data.Undo();
            --at;
        } else if (action == 1 && data.CanRedo()) {
            data.Redo();
            ++at;
        } else {
            std::vector<Origin> next = states[at];
            const uint64_t size = next.size();
            if (size < 8) continue;
            // With at least 8 bytes no edit can run past the end: for size 8, offset is at most 3
            // and count at most 4, which reaches 7.
            const uint64_t offset = random() % (size - 4);
            const uint64_t count = 1 + random() % 4;
            const int kind = int(random() % 4);
            int error = 0;
            if (kind == 0) {
                error = data.Apply(Held(HexEditOp::Insert, offset, count));
                next.insert(next.begin() + long(offset), size_t(count), Origin{1, 0});
            } else if (kind == 1) {
                error = data.Apply(Held(HexEditOp::Delete, offset, count));
                next.erase(next.begin() + long(offset), next.begin() + long(offset + count));
            } else if (kind == 2) {
                error = data.Apply(Held(HexEditOp::Overwrite, offset, count));
                for (uint64_t i = 0; i < count; ++i) next[offset + i] = {1, 0};
            } else {
                // Bytes of the file itself or of another file, from somewhere near.
                const bool own = random() % 2 == 0;
                const uint64_t near = offset + random() % 3;
                // Starts one byte before, at or one byte after `offset`, so the file's own bytes
                // often land at their own place and must vanish from the changes. The upper bound
                // keeps the reference inside the source's 300 bytes.
                const uint64_t from = std::min<uint64_t>(near > 0 ? near - 1 : 0, 300 - count);
                error = data.Apply(Referenced(HexEditOp::Replace, offset, count, count, from),
                                   own ? HexSourceRef(file) : HexSourceRef(other));
                for (uint64_t i = 0; i < count; ++i) next[offset + i] = {own ? 0 : 2, from + i};
            }
            ASSERT_EQ(error, 0);
            states.resize(at + 1);
            states.push_back(std::move(next));
            ++at;
        }
        ASSERT_EQ(data.Changes(), Expected(states[at])) << "step " << step;
    }
}

}  // namespace
