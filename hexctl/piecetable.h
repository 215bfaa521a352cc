// Piece table: the edited data as runs over immutable sources, kept in a
// counted B+ tree so that look-ups, inserts, deletes and overwrites cost
// O(log n) in the number of pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// One run of the edited data: length bytes of source `source` from sourceOffset.
// Source 0 is the data as opened; source k is the bytes of edit record k - 1.
struct HexPieceRun {
    uint64_t length = 0;
    uint64_t sourceOffset = 0;
    uint32_t source = 0;
    bool operator==(const HexPieceRun&) const = default;
};

class CPieceTable {
public:
    CPieceTable();
    ~CPieceTable();
    CPieceTable(const CPieceTable&) = delete;
    CPieceTable& operator=(const CPieceTable&) = delete;

    uint64_t Size() const { return size_; }
    size_t Count() const { return count_; }

    void Clear();
    // One run over everything (an empty run leaves the table empty).
    void Assign(const HexPieceRun& run);

    // Inserts a run at offset (0..Size()). Runs that continue each other in
    // the same source are kept as one, so the table is always canonical.
    void Insert(uint64_t offset, const HexPieceRun& run);
    // Inserts several runs in order at offset.
    void InsertRuns(uint64_t offset, const std::vector<HexPieceRun>& runs);
    // Removes [offset, offset + length), which must lie inside the data;
    // the removed runs are appended to *removed when it is given.
    void Remove(uint64_t offset, uint64_t length, std::vector<HexPieceRun>* removed = nullptr);

    // Makes room so that the next `entries` runs inserted (by Insert,
    // InsertRuns or the cuts of Remove), at neighbouring places as those
    // calls make them or spread over `places` such places, allocate nothing:
    // an edit or undo that reserves first cannot fail half done. Throws
    // std::bad_alloc, changing nothing.
    void Reserve(size_t entries, size_t places = 1);
    // The number of runs over [offset, offset + length).
    size_t CountRuns(uint64_t offset, uint64_t length) const;

    // Calls visit(run, offsetInRun, bytes) for the runs over [offset, offset + length),
    // clipped to the data, in order; visit returns false to stop.
    template <typename Visit>
    void ForEach(uint64_t offset, uint64_t length, Visit visit) const;

    std::vector<HexPieceRun> Runs() const;
    // Checks the tree's bookkeeping (for tests); false when something is off.
    bool Valid() const;

private:
    struct Node;
    struct Leaf;
    struct Inner;
    struct Position {
        Leaf* leaf = nullptr;
        int index = 0;
        uint64_t within = 0;  // offset inside the run
    };

    Position Locate(uint64_t offset) const;  // the run holding offset; end position at Size()
    Position CutAt(uint64_t offset);         // a run boundary at offset
    Position InsertEntry(Leaf* leaf, int index, const HexPieceRun& run);  // where the run landed
    void RemoveEntries(Leaf* leaf, int index, int n);
    void AddToSums(Node* node, int64_t delta);
    void InsertChild(Inner* parent, int index, Node* child, uint64_t sum);
    void RemoveChild(Inner* parent, int index);
    void MergeAround(uint64_t offset);            // the runs meeting at offset
    void MergeWithNeighbours(Position at);        // the run at `at` and those beside it
    template <typename T>
    struct Pool {
        static constexpr size_t kChunk = 256;
        std::vector<std::unique_ptr<T[]>> chunks;
        std::vector<T*> free;
        T* Take();
        void Give(T* node);
        void Reset();
        void Reserve(size_t n);  // at least n nodes free
    };
    int Height() const;
    Leaf* NewLeaf();
    Inner* NewInner();
    bool ValidNode(const Node* node, uint64_t expected, const Leaf*& previous, size_t& runs) const;

    Pool<Leaf> leaves_;
    Pool<Inner> inners_;
    Node* root_ = nullptr;
    uint64_t size_ = 0;
    size_t count_ = 0;

    friend struct PieceTableAccess;
};

// ---- implementation details needed by ForEach

struct CPieceTable::Node {
    Inner* parent = nullptr;
    int indexInParent = 0;
    int n = 0;
    bool leaf = false;
};

struct CPieceTable::Leaf : Node {
    static constexpr int kMax = 32;
    // Look-ups scan only the lengths, so they are kept apart from the rest.
    uint64_t lengths[kMax];
    uint64_t offsets[kMax];
    uint32_t sources[kMax];
    Leaf* prev = nullptr;
    Leaf* next = nullptr;
    HexPieceRun Run(int i) const { return {lengths[i], offsets[i], sources[i]}; }
    void SetRun(int i, const HexPieceRun& run) {
        lengths[i] = run.length;
        offsets[i] = run.sourceOffset;
        sources[i] = run.source;
    }
};

struct CPieceTable::Inner : Node {
    static constexpr int kMax = 64;
    uint64_t sums[kMax];
    Node* children[kMax];
};

template <typename Visit>
void CPieceTable::ForEach(uint64_t offset, uint64_t length, Visit visit) const {
    if (offset >= size_ || length == 0) return;
    if (length > size_ - offset) length = size_ - offset;
    Position at = Locate(offset);
    Leaf* leaf = at.leaf;
    int index = at.index;
    uint64_t within = at.within;
    while (leaf && length > 0) {
        if (index >= leaf->n) {
            leaf = leaf->next;
            index = 0;
            continue;
        }
        const HexPieceRun run = leaf->Run(index);
        uint64_t take = run.length - within;
        if (take > length) take = length;
        if (!visit(run, within, take)) return;
        length -= take;
        within = 0;
        ++index;
    }
}
