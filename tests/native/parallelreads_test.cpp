// The second side read on a helper thread: the same answers as reading both
// in turn, block after block, and the engines' lists unchanged by it.
#include "parallelreads.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <thread>
#include <vector>

namespace {

// Answers from memory, noting which threads read each side.
class CThreadNotingReader : public CMemoryCompareReader {
public:
    using CMemoryCompareReader::CMemoryCompareReader;
    CompareBytes Read(const CompareRequest& request) override {
        threads[request.side].insert(std::this_thread::get_id());
        return CMemoryCompareReader::Read(request);
    }
    std::set<std::thread::id> threads[2];
};

class CListSink : public CCompareSink {
public:
    bool Difference(const CompareDifference& d) override {
        list.push_back(d);
        return true;
    }
    std::vector<CompareDifference> list;
};

}  // namespace

TEST(ParallelReader, AnswersWhatReadingInTurnAnswersFromTwoThreads) {
    std::mt19937 random(3);
    std::vector<uint8_t> a(1 << 20), b;
    for (uint8_t& x : a) x = uint8_t(random());
    b = a;
    for (int i = 0; i < 200; ++i) b[random() % b.size()] ^= 0x40;
    b.resize(b.size() - 1000);
    CThreadNotingReader inner(a.data(), a.size(), b.data(), b.size());
    CCompareReader& plain = inner;
    std::vector<uint8_t> buffers[4] = {std::vector<uint8_t>(4096), std::vector<uint8_t>(4096),
                                       std::vector<uint8_t>(4096), std::vector<uint8_t>(4096)};
    {
        CParallelReader both(inner);
        for (int i = 0; i < 20000; ++i) {
            const uint64_t at = random() % a.size();
            const size_t count = 1 + random() % 4096;
            const CompareRequest first{kCompareFirst, at, std::min<uint64_t>(count, a.size() - at), buffers[0].data()};
            const CompareRequest second{kCompareSecond, std::min<uint64_t>(at, b.size()),
                                        std::min<uint64_t>(count, b.size() - std::min<uint64_t>(at, b.size())),
                                        buffers[1].data()};
            CompareBytes x, y;
            both.ReadBoth(first, second, x, y);
            const CompareBytes ex = plain.Read(first), ey = plain.Read(second);
            ASSERT_EQ(x.bytes, ex.bytes);
            ASSERT_EQ(y.bytes, ey.bytes);
            ASSERT_EQ(x.data, ex.data);
            ASSERT_EQ(y.data, ey.data);
            // Now and then idle long enough for the helper to go to sleep.
            if (i % 5000 == 4999) std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
    }
    EXPECT_TRUE(inner.threads[kCompareSecond].count(std::this_thread::get_id()) != 0);  // the plain reads
    EXPECT_EQ(inner.threads[kCompareSecond].size(), 2u);

    // The engines give the same lists over it.
    for (bool resync : {false, true}) {
        CListSink alone, together;
        CompareOptions options;
        options.blockSize = 8192;
        CMemoryCompareReader memory(a.data(), a.size(), b.data(), b.size());
        CParallelReader both(memory);
        const CompareResult r1 = resync ? CompareWithResync(memory, options, 0, 0, alone) : CompareAligned(memory, options, 0, 0, alone);
        const CompareResult r2 = resync ? CompareWithResync(both, options, 0, 0, together) : CompareAligned(both, options, 0, 0, together);
        EXPECT_EQ(r1.status, CompareStatus::Done);
        EXPECT_EQ(r2.status, CompareStatus::Done);
        EXPECT_EQ(alone.list, together.list);
        EXPECT_FALSE(alone.list.empty());
    }
}

TEST(ParallelReader, EndsAtOnceWhetherItsThreadRanOrNot) {
    std::vector<uint8_t> a(100, 1);
    CMemoryCompareReader inner(a.data(), a.size(), a.data(), a.size());
    { CParallelReader unused(inner); }
    {
        CParallelReader both(inner);
        uint8_t x[10], y[10];
        CompareBytes ax, ay;
        both.ReadBoth({kCompareFirst, 0, 10, x}, {kCompareSecond, 0, 10, y}, ax, ay);
        EXPECT_EQ(ay.bytes, 10u);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // asleep by now
    }
}
