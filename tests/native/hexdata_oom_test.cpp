// Undo, redo and new edits when memory runs out: each allocation in turn is
// made to fail, and every failure must leave the data exactly as it was.
#include "fake_source.h"
#include "hexdata.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>

namespace {
// Allocations left before the next one fails; -1 lets every one through.
std::atomic<long> g_allocationsLeft{-1};
}  // namespace

// The whole test program allocates through these; only armed scopes fail.
// (They pair malloc with free, which GCC cannot see through.)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(size_t size) {
    const long left = g_allocationsLeft.load();
    if (left == 0) throw std::bad_alloc();
    if (left > 0) g_allocationsLeft.store(left - 1);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

std::vector<uint8_t> Contents(const CHexData& d) {
    std::vector<uint8_t> out(size_t(d.size()));
    EXPECT_EQ(d.Read(0, out.data(), out.size()).bytes, out.size());
    return out;
}

// Runs `step` with the n-th allocation failing, for n = 0, 1, 2, ... until it
// succeeds; after each failure the data must be unchanged.
template <typename Step>
void EveryAllocationFails(CHexData& data, Step step) {
    const std::vector<uint8_t> before = Contents(data);
    const size_t position = data.EditPosition();
    for (long n = 0;; ++n) {
        g_allocationsLeft.store(n);
        bool failed = false;
        try {
            failed = !step();
        } catch (const std::bad_alloc&) {
            failed = true;
        }
        g_allocationsLeft.store(-1);
        if (!failed) return;
        ASSERT_EQ(data.size(), before.size()) << "allocation " << n;
        ASSERT_EQ(data.EditPosition(), position) << "allocation " << n;
        ASSERT_EQ(Contents(data), before) << "allocation " << n;
        ASSERT_TRUE(data.Pieces().Valid()) << "allocation " << n;
        ASSERT_LT(n, 100000) << "never succeeded";
    }
}

// `count` one-byte overwrites at random places: a table of many pieces.
void ScatterOverwrites(CHexData& data, std::mt19937_64& rng, int count) {
    for (int i = 0; i < count; ++i) {
        HexEdit e{};
        e.operation = HexEditOp::Overwrite;
        e.offset = rng() % (data.size() - 1);
        e.count = e.newLength = 1;
        e.sourceKind = HexSourceKind::Memory;
        const uint8_t byte = uint8_t(rng());
        e.data = &byte;
        ASSERT_EQ(data.Apply(e), 0);
    }
}

TEST(HexDataOutOfMemory, UndoRedoAndEditsChangeNothingWhenMemoryRunsOut) {
    CHexData data;
    std::vector<uint8_t> start(100000);
    for (size_t i = 0; i < start.size(); ++i) start[i] = uint8_t(i * 7);
    data.Open(MakeSource(start));
    // Thousands of small overwrites, then one delete over nearly all of them:
    // undoing it puts thousands of runs back, more than the nodes it freed.
    std::mt19937_64 rng(7);
    ScatterOverwrites(data, rng, 8000);
    HexEdit cut{};
    cut.operation = HexEditOp::Delete;
    cut.offset = 100;
    cut.count = data.size() - 200;
    ASSERT_EQ(data.Apply(cut), 0);
    const std::vector<uint8_t> edited = Contents(data);

    EveryAllocationFails(data, [&] { return data.Undo() != nullptr; });
    EXPECT_GT(data.Pieces().Count(), 12000u);
    EveryAllocationFails(data, [&] { return data.Redo() != nullptr; });
    EXPECT_EQ(Contents(data), edited);

    const uint8_t bytes[3] = {1, 2, 3};
    HexEdit replace{};
    replace.operation = HexEditOp::Replace;
    replace.offset = 10;
    replace.count = 150;
    replace.newLength = 3;
    replace.sourceKind = HexSourceKind::Memory;
    replace.data = bytes;
    EveryAllocationFails(data, [&] { return data.Apply(replace) == 0; });
    EXPECT_EQ(data.size(), edited.size() - 150 + 3);
}

// A group of edits far apart in a table of many pieces: each allocation in
// turn fails while it is applied (some of its edits already in the table),
// undone and redone; every failure leaves the data, the log and the redo
// records as they were.
TEST(HexDataOutOfMemory, AGroupIsAppliedUndoneAndRedoneWholeOrNotAtAll) {
    CHexData data;
    std::vector<uint8_t> start(200000);
    for (size_t i = 0; i < start.size(); ++i) start[i] = uint8_t(i * 13);
    data.Open(MakeSource(start));
    std::mt19937_64 rng(11);
    ScatterOverwrites(data, rng, 6000);
    const std::vector<uint8_t> before = Contents(data);

    // A block moved across the data, then a long stretch replaced and more
    // bytes written at the far end; each edit puts many runs out of the table.
    const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<HexGroupEdit> group(4);
    for (HexGroupEdit& g : group) {
        g.edit.sourceKind = HexSourceKind::Memory;
        g.edit.data = bytes;
    }
    group[0].edit.operation = HexEditOp::Delete;
    group[0].edit.offset = 1000;
    group[0].edit.count = 5000;
    group[1].edit.operation = HexEditOp::Insert;
    group[1].edit.offset = 150000;
    group[1].edit.count = 8;
    group[2].edit.operation = HexEditOp::Replace;
    group[2].edit.offset = 50000;
    group[2].edit.count = 60000;
    group[2].edit.newLength = 3;
    group[3].edit.operation = HexEditOp::Overwrite;
    group[3].edit.offset = 20;
    group[3].edit.count = 8;
    EveryAllocationFails(data, [&] { return data.ApplyGroup(group.data(), group.size()) == 0; });
    const std::vector<uint8_t> after = Contents(data);
    ASSERT_NE(after, before);

    EveryAllocationFails(data, [&] { return data.Undo() != nullptr; });
    EXPECT_EQ(Contents(data), before);
    EveryAllocationFails(data, [&] { return data.Redo() != nullptr; });
    EXPECT_EQ(Contents(data), after);

    // After an undo, a group that runs out of memory keeps the undone one to be redone.
    ASSERT_NE(data.Undo(), nullptr);
    EveryAllocationFails(data, [&] {
        const bool applied = data.ApplyGroup(group.data(), 2) == 0;
        EXPECT_TRUE(applied || data.CanRedo());
        return applied;
    });
    EXPECT_FALSE(data.CanRedo());
    ASSERT_NE(data.Undo(), nullptr);
    EXPECT_EQ(Contents(data), before);
}

}  // namespace
