// edit-scaling and undo-scaling: the cost of one edit and of one undo plus
// redo must not grow with the number of pieces or the depth of the log
// beyond the logarithm the piece table promises.
#include "bench_util.h"
#include "hexdata.h"

#include <random>

namespace {

// No run of these benchmarks reads the source.
class NoSource : public CHexSource {
public:
    explicit NoSource(uint64_t size) : CHexSource(HexSourceKind::File, L"big.bin", size, 512) {}
    HexReadResult Read(uint64_t, uint8_t*, uint64_t) const override { return {0, 31}; }
};

constexpr uint64_t kSourceSize = uint64_t(1) << 40;

int InsertByte(CHexData& data, std::mt19937_64& rng) {
    const uint8_t byte = uint8_t(rng());
    HexEdit e{};
    e.operation = HexEditOp::Insert;
    e.offset = rng() % (data.size() + 1);
    e.count = e.newLength = 1;
    e.sourceKind = HexSourceKind::Memory;
    e.data = &byte;
    return data.Apply(e);
}

// Mean seconds of one random 1-byte insert at about `pieces` pieces.
double InsertCost(size_t pieces) {
    CHexData data;
    data.Open(std::make_shared<NoSource>(kSourceSize));
    std::mt19937_64 rng(pieces);
    while (data.Pieces().Count() < pieces) InsertByte(data, rng);
    constexpr int kBatch = 200;
    std::vector<double> batches;
    for (int round = 0; round < 25; ++round) {
        double start = NowSeconds();
        for (int i = 0; i < kBatch; ++i) InsertByte(data, rng);
        batches.push_back((NowSeconds() - start) / kBatch);
        for (int i = 0; i < kBatch; ++i) data.Undo();  // back to the same number of pieces
    }
    return Median(batches);
}

// Mean seconds of one undo plus one redo at log depth `depth`.
double UndoRedoCost(size_t depth) {
    CHexData data;
    data.Open(std::make_shared<NoSource>(kSourceSize));
    std::mt19937_64 rng(depth);
    for (size_t i = 0; i < depth; ++i) InsertByte(data, rng);
    constexpr int kPairs = 2000;
    std::vector<double> batches;
    for (int round = 0; round < 15; ++round) {
        double start = NowSeconds();
        for (int i = 0; i < kPairs; ++i) {
            data.Undo();
            data.Redo();
        }
        batches.push_back((NowSeconds() - start) / kPairs);
    }
    return Median(batches);
}

}  // namespace

int main() {
    bool ok = true;
    double small = InsertCost(1000);
    double large = InsertCost(1000000);
    ok &= Report("edit-scaling", large * 1e9, small * 1e9, "ns", true, 5.0);
    double shallow = UndoRedoCost(10);
    double deep = UndoRedoCost(100000);
    ok &= Report("undo-scaling", deep * 1e9, shallow * 1e9, "ns", true, 10.0);
    return ok ? 0 : 1;
}
