// The piece table against a plain vector of runs, and its canonical form.
#include "piecetable.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The table's bytes as (source, source offset) pairs, one per byte.
std::vector<std::pair<uint32_t, uint64_t>> Expand(const std::vector<HexPieceRun>& runs) {
    std::vector<std::pair<uint32_t, uint64_t>> bytes;
    for (const HexPieceRun& r : runs)
        for (uint64_t i = 0; i < r.length; ++i) bytes.emplace_back(r.source, r.sourceOffset + i);
    return bytes;
}

TEST(PieceTable, SplitIntoThreeAndBackToOne) {
    CPieceTable t;
    t.Assign({100, 0, 0});
    t.Insert(40, {5, 0, 1});
    EXPECT_EQ(t.Count(), 3u);
    EXPECT_EQ(t.Size(), 105u);
    EXPECT_EQ(t.Runs(), (std::vector<HexPieceRun>{{40, 0, 0}, {5, 0, 1}, {60, 40, 0}}));
    t.Remove(40, 5);
    EXPECT_EQ(t.Runs(), (std::vector<HexPieceRun>{{100, 0, 0}}));
    EXPECT_TRUE(t.Valid());
}

TEST(PieceTable, RemoveReportsTheRunsItTookAndInsertRunsRestoresThem) {
    CPieceTable t;
    t.Assign({10, 0, 0});
    t.Insert(10, {4, 0, 1});
    t.Insert(3, {2, 7, 2});
    std::vector<HexPieceRun> removed;
    t.Remove(2, 10, &removed);  // cuts into the first and the last run
    EXPECT_EQ(removed, (std::vector<HexPieceRun>{{1, 2, 0}, {2, 7, 2}, {7, 3, 0}}));
    t.InsertRuns(2, removed);
    EXPECT_EQ(t.Runs(), (std::vector<HexPieceRun>{{3, 0, 0}, {2, 7, 2}, {7, 3, 0}, {4, 0, 1}}));
    EXPECT_TRUE(t.Valid());
}

TEST(PieceTable, EmptiesAndRefills) {
    CPieceTable t;
    t.Insert(0, {3, 0, 1});
    t.Remove(0, 3);
    EXPECT_EQ(t.Size(), 0u);
    EXPECT_EQ(t.Count(), 0u);
    EXPECT_TRUE(t.Valid());
    t.Insert(0, {2, 0, 2});
    EXPECT_EQ(t.Runs(), (std::vector<HexPieceRun>{{2, 0, 2}}));
}

TEST(PieceTable, ForEachStartsInTheLaterRunAtABoundary) {
    CPieceTable t;
    t.Assign({10, 0, 0});
    t.Insert(5, {3, 0, 1});
    std::vector<HexPieceRun> seen;
    t.ForEach(5, 100, [&](const HexPieceRun& r, uint64_t within, uint64_t take) {
        seen.push_back({take, r.sourceOffset + within, r.source});
        return true;
    });
    EXPECT_EQ(seen, (std::vector<HexPieceRun>{{3, 0, 1}, {5, 5, 0}}));
}

// Many thousands of random operations with runs from many sources, so that
// leaves and inner nodes split, empty and collapse, compared with a model.
TEST(PieceTable, RandomOperationsMatchAModel) {
    std::mt19937_64 rng(12345);
    CPieceTable t;
    std::vector<std::pair<uint32_t, uint64_t>> model;
    uint32_t nextSource = 1;
    for (int step = 0; step < 30000; ++step) {
        const uint64_t size = model.size();
        const int op = int(rng() % 10);
        if (op < 6 || size == 0) {
            uint64_t at = rng() % (size + 1);
            HexPieceRun run{1 + rng() % 4, rng() % 50, nextSource++};
            t.Insert(at, run);
            std::vector<std::pair<uint32_t, uint64_t>> bytes = Expand({run});
            model.insert(model.begin() + long(at), bytes.begin(), bytes.end());
        } else if (op < 9) {
            uint64_t at = rng() % size;
            uint64_t n = 1 + rng() % std::min<uint64_t>(size - at, 6);
            std::vector<HexPieceRun> removed;
            t.Remove(at, n, &removed);
            std::vector<std::pair<uint32_t, uint64_t>> gone(model.begin() + long(at), model.begin() + long(at + n));
            ASSERT_EQ(Expand(removed), gone);
            model.erase(model.begin() + long(at), model.begin() + long(at + n));
            if (rng() % 3 == 0) {  // put them back, as undo does
                t.InsertRuns(at, removed);
                model.insert(model.begin() + long(at), gone.begin(), gone.end());
            }
        } else {
            // Runs of one source that continue each other must fuse.
            uint64_t at = rng() % (size + 1);
            t.Insert(at, {3, 100, 0});
            t.Insert(at + 3, {2, 103, 0});
            std::vector<std::pair<uint32_t, uint64_t>> bytes = Expand({{5, 100, 0}});
            model.insert(model.begin() + long(at), bytes.begin(), bytes.end());
        }
        ASSERT_EQ(t.Size(), model.size());
        if (step % 500 == 0 || step > 29900) {
            ASSERT_TRUE(t.Valid()) << "step " << step;
            ASSERT_EQ(Expand(t.Runs()), model) << "step " << step;
        }
    }
    EXPECT_GT(t.Count(), 1000u);  // deep enough to have inner nodes
}

}  // namespace
