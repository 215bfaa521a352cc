// Counted B+ tree of runs. Leaves hold runs in order and are chained;
// inner nodes hold each child's byte count. Nodes may run underfull after
// removals (empty ones are freed), which keeps every operation O(height).
#include "piecetable.h"

#include <cassert>

namespace {
// Two neighbours that continue each other in one source are one run.
bool Continues(const HexPieceRun& left, const HexPieceRun& right) {
    // The order of the arguments matters: 10 bytes from source offset 100 followed by 5 bytes from
    // 110 make one run of 15 from 100, while the same two the other way round do not join.
    return left.source == right.source && left.sourceOffset + left.length == right.sourceOffset;
}
}  // namespace

CPieceTable::CPieceTable() = default;

CPieceTable::~CPieceTable() { Clear(); }

// Nodes come from chunks of their own kind, so that the few inner nodes sit
// close together and stay in the cache while the many leaves stream past.
template <typename T>
void CPieceTable::Pool<T>::Reserve(size_t n) {
    // Everything that can throw comes before the new nodes are listed, so a failed step leaves the
    // pool as it was apart from spare capacity. Whole chunks are made: asking an empty pool for
    // 300 nodes creates two chunks, 512 nodes.
    while (free.size() < n) {
        chunks.reserve(chunks.size() + 1);
        auto chunk = std::make_unique<T[]>(kChunk);
        // Room for every node ever made, so that giving one back never allocates.
        free.reserve((chunks.size() + 1) * kChunk);
        // Pushed from the last node to the first because Take pops from the back, so nodes are
        // handed out in address order.
        for (size_t i = kChunk; i-- > 0;) free.push_back(&chunk[i]);
        chunks.push_back(std::move(chunk));
    }
}

// Memory is allocated only when no node is free. A recycled node still holds its old links and
// counts, so it is reset here rather than in Give.
template <typename T>
T* CPieceTable::Pool<T>::Take() {
    Reserve(1);
    T* node = free.back();
    free.pop_back();
    *node = T{};
    return node;
}

template <typename T>
void CPieceTable::Pool<T>::Give(T* node) {
    free.push_back(node);
}

// The free list points into the chunks, so the two must be dropped together; every node pointer
// into this pool is dead afterwards.
template <typename T>
void CPieceTable::Pool<T>::Reset() {
    free.clear();
    chunks.clear();
}

// Counts the inner levels: 0 for an empty table or a lone leaf. Following the first child is
// enough, because splits add siblings on the same level and the tree grows and shrinks at the
// root, which keeps all leaves equally deep.
int CPieceTable::Height() const {
    int height = 0;
    for (const Node* node = root_; node && !node->leaf; node = static_cast<const Inner*>(node)->children[0]) ++height;
    return height;
}

void CPieceTable::Reserve(size_t entries, size_t places) {
    // Runs inserted side by side fill the leaf they land in: after the first
    // few, a leaf splits at most once per half leaf of new runs, and an inner
    // node once per half node of new children, plus one split per level.
    // Each further place may split its own leaf and path to the root.
    if (places == 0) places = 1;
    // Two entries at one place give 2 + 1 = 3 leaves; a hundred give 100 / 8 + 8 = 20. With a tree
    // of height 0 those 20 leaves ask for 20 / 16 + 4 = 5 inner nodes.
    const size_t leaves = entries <= 16 * places ? entries + places : entries / (Leaf::kMax / 4) + 8 * places;
    const size_t inners = leaves / (Inner::kMax / 4) + 2 * size_t(Height() + 2) * places;
    leaves_.Reserve(leaves);
    inners_.Reserve(inners);
}

// A run that is only partly inside the range counts as a whole one. The walk visits each run in
// the range, so the cost grows with the result.
size_t CPieceTable::CountRuns(uint64_t offset, uint64_t length) const {
    size_t runs = 0;
    ForEach(offset, length, [&](const HexPieceRun&, uint64_t, uint64_t) {
        ++runs;
        return true;
    });
    return runs;
}

CPieceTable::Leaf* CPieceTable::NewLeaf() {
    Leaf* leaf = leaves_.Take();
    // Take returns nodes with the flag off, and the flag decides which type a Node is cast to, so
    // it must be set before the node is linked in.
    leaf->leaf = true;
    return leaf;
}

CPieceTable::Inner* CPieceTable::NewInner() { return inners_.Take(); }

void CPieceTable::Clear() {
    leaves_.Reset();
    inners_.Reset();
    root_ = nullptr;
    size_ = 0;
    count_ = 0;
}

void CPieceTable::Assign(const HexPieceRun& run) {
    Clear();
    if (run.length == 0) return;
    Leaf* leaf = NewLeaf();
    leaf->n = 1;
    leaf->SetRun(0, run);
    root_ = leaf;
    size_ = run.length;
    count_ = 1;
}

// With runs of 10, 20 and 5 bytes, offset 12 gives run 1 with 2 bytes before it, and offset 10
// gives run 1 with none: a boundary belongs to the run on its right. Offset 35 gives the end
// position, index 3.
CPieceTable::Position CPieceTable::Locate(uint64_t offset) const {
    if (!root_) return {};
    Node* node = root_;
    if (offset >= size_) {
        // The end position is one past the last run of the last leaf, which is where an append has
        // to go; there is no run to read at that index.
        while (!node->leaf) {
            auto* inner = static_cast<Inner*>(node);
            node = inner->children[inner->n - 1];
        }
        return {static_cast<Leaf*>(node), node->n, 0};
    }
    while (!node->leaf) {
        auto* inner = static_cast<Inner*>(node);
        // Each skipped child's bytes are taken off, so offset becomes relative to the child
        // entered. The last child is never compared, as it must hold whatever is left.
        int i = 0;
        while (i < inner->n - 1 && offset >= inner->sums[i]) offset -= inner->sums[i++];
        node = inner->children[i];
    }
    auto* leaf = static_cast<Leaf*>(node);
    int i = 0;
    while (i < leaf->n - 1 && offset >= leaf->lengths[i]) offset -= leaf->lengths[i++];
    return {leaf, i, offset};
}

// Corrects the sum for this node in its parent, then each ancestor's and the total. The parent
// links and indexes must already be right. A negative delta works through unsigned wrap-around:
// adding uint64_t(-5) takes 5 away.
void CPieceTable::AddToSums(Node* node, int64_t delta) {
    for (Node* n = node; n->parent; n = n->parent) n->parent->sums[n->indexInParent] += uint64_t(delta);
    size_ += uint64_t(delta);
}

// Links child in at index and credits its bytes all the way up. A full parent is first split in
// two, which may split its own parent in turn and finally add a level above the root.
void CPieceTable::InsertChild(Inner* parent, int index, Node* child, uint64_t sum) {
    if (parent->n == Inner::kMax) {
        Inner* right = NewInner();
        const int half = Inner::kMax / 2;
        uint64_t moved = 0;
        for (int i = half; i < parent->n; ++i) {
            int j = i - half;
            right->children[j] = parent->children[i];
            right->sums[j] = parent->sums[i];
            right->children[j]->parent = right;
            right->children[j]->indexInParent = j;
            moved += parent->sums[i];
        }
        right->n = parent->n - half;
        parent->n = half;
        // The moved bytes leave the whole path and the total here, because inserting the right
        // half below adds them again.
        AddToSums(parent, -int64_t(moved));
        if (!parent->parent) {
            Inner* root = NewInner();
            root->n = 1;
            root->children[0] = parent;
            // At this point size_ lacks the moved bytes, so it is exactly what the left half
            // holds.
            root->sums[0] = size_;
            parent->parent = root;
            parent->indexInParent = 0;
            root_ = root;
        }
        InsertChild(parent->parent, parent->indexInParent + 1, right, moved);
        // With 32 children kept on the left, index 40 becomes 8 in the right node; index 32 itself
        // is an append to the left one.
        if (index > half) {
            parent = right;
            index -= half;
        }
    }
    for (int i = parent->n; i > index; --i) {
        parent->children[i] = parent->children[i - 1];
        parent->sums[i] = parent->sums[i - 1];
        parent->children[i]->indexInParent = i;
    }
    parent->children[index] = child;
    // Starts at zero since AddToSums adds the bytes at this level too. It climbs from the child,
    // so the child's links are set before the call.
    parent->sums[index] = 0;
    child->parent = parent;
    child->indexInParent = index;
    ++parent->n;
    AddToSums(child, int64_t(sum));
}

// Leaves the sums of the ancestors alone: the child is already empty and its bytes were subtracted
// by RemoveEntries. An inner node that loses its last child is removed from its parent as well,
// while an empty root is left for RemoveEntries to collapse.
void CPieceTable::RemoveChild(Inner* parent, int index) {
    for (int i = index; i < parent->n - 1; ++i) {
        parent->children[i] = parent->children[i + 1];
        parent->sums[i] = parent->sums[i + 1];
        parent->children[i]->indexInParent = i;
    }
    --parent->n;
    if (parent->n == 0 && parent->parent) {
        RemoveChild(parent->parent, parent->indexInParent);
        inners_.Give(parent);
    }
}

// Index may be 0 to leaf->n. A full leaf of 32 is split 16 and 16, so index 20 lands at 4 in the
// new right leaf; callers must go on with the returned position, not the one they passed. No
// merging happens here.
CPieceTable::Position CPieceTable::InsertEntry(Leaf* leaf, int index, const HexPieceRun& run) {
    if (leaf->n == Leaf::kMax) {
        Leaf* right = NewLeaf();
        const int half = Leaf::kMax / 2;
        uint64_t moved = 0;
        for (int i = half; i < leaf->n; ++i) {
            right->SetRun(i - half, leaf->Run(i));
            moved += leaf->lengths[i];
        }
        right->n = leaf->n - half;
        leaf->n = half;
        right->next = leaf->next;
        if (right->next) right->next->prev = right;
        right->prev = leaf;
        leaf->next = right;
        // Only bytes are taken off, to be added back with the right leaf; the moved runs still
        // exist, so count_ stays.
        AddToSums(leaf, -int64_t(moved));
        if (!leaf->parent) {
            Inner* root = NewInner();
            root->n = 1;
            root->children[0] = leaf;
            root->sums[0] = size_;
            leaf->parent = root;
            leaf->indexInParent = 0;
            root_ = root;
        }
        InsertChild(leaf->parent, leaf->indexInParent + 1, right, moved);
        if (index > half) {
            leaf = right;
            index -= half;
        }
    }
    for (int i = leaf->n; i > index; --i) leaf->SetRun(i, leaf->Run(i - 1));
    leaf->SetRun(index, run);
    ++leaf->n;
    ++count_;
    AddToSums(leaf, int64_t(run.length));
    return {leaf, index, 0};
}

// The leaf may be freed here, so a caller must not use it afterwards unless it knows that runs
// remain in it.
void CPieceTable::RemoveEntries(Leaf* leaf, int index, int n) {
    uint64_t removed = 0;
    for (int i = index; i < index + n; ++i) removed += leaf->lengths[i];
    for (int i = index; i + n < leaf->n; ++i) leaf->SetRun(i, leaf->Run(i + n));
    leaf->n -= n;
    count_ -= size_t(n);
    AddToSums(leaf, -int64_t(removed));
    if (leaf->n > 0) return;
    if (leaf->parent) {
        // The leaf leaves the chain before its node goes back to the pool, or ForEach would walk
        // into a recycled node.
        if (leaf->prev) leaf->prev->next = leaf->next;
        if (leaf->next) leaf->next->prev = leaf->prev;
        RemoveChild(leaf->parent, leaf->indexInParent);
        leaves_.Give(leaf);
    }
    // Collapse a root left with one child (or none).
    while (root_ && !root_->leaf) {
        auto* inner = static_cast<Inner*>(root_);
        if (inner->n > 1) break;
        root_ = inner->n == 1 ? inner->children[0] : nullptr;
        // AddToSums stops at the node without a parent, so the new root must not keep a link to
        // the freed one.
        if (root_) root_->parent = nullptr;
        inners_.Give(inner);
    }
    // Reached when the only leaf has lost its last run: an empty table has no root at all.
    if (root_ && root_->leaf && root_->n == 0) {
        leaves_.Give(static_cast<Leaf*>(root_));
        root_ = nullptr;
    }
}

// Cutting a 10-byte run from source offset 100 after 4 bytes leaves 4 from 100 and adds 6 from
// 104. At a boundary, at the end or in an empty table nothing changes. The two halves continue
// each other, so the caller has to change what lies between them or merge again.
CPieceTable::Position CPieceTable::CutAt(uint64_t offset) {
    Position at = Locate(offset);
    if (!at.leaf || at.within == 0) return at;
    const HexPieceRun run = at.leaf->Run(at.index);
    HexPieceRun tail{run.length - at.within, run.sourceOffset + at.within, run.source};
    at.leaf->lengths[at.index] = at.within;
    // InsertEntry adds the tail's bytes again, so the total ends up unchanged.
    AddToSums(at.leaf, -int64_t(tail.length));
    return InsertEntry(at.leaf, at.index + 1, tail);
}

void CPieceTable::MergeAround(uint64_t offset) {
    if (offset == 0 || offset >= size_) return;
    Position b = Locate(offset);
    if (b.within != 0) return;
    Position a = b;
    if (a.index > 0) {
        --a.index;
    } else {
        // A previous leaf exists: offset is above 0 and no leaf in the tree is empty.
        a.leaf = b.leaf->prev;
        a.index = a.leaf->n - 1;
    }
    const HexPieceRun right = b.leaf->Run(b.index);
    if (!Continues(a.leaf->Run(a.index), right)) return;
    a.leaf->lengths[a.index] += right.length;
    // The right run's bytes count twice until RemoveEntries takes its own entry away.
    AddToSums(a.leaf, int64_t(right.length));
    RemoveEntries(b.leaf, b.index, 1);
}

void CPieceTable::Insert(uint64_t offset, const HexPieceRun& run) {
    assert(offset <= size_);
    if (run.length == 0) return;
    if (!root_) {
        Assign(run);
        return;
    }
    Position at = CutAt(offset);
    MergeWithNeighbours(InsertEntry(at.leaf, at.index, run));
}

// Putting back 5 bytes from source offset 10 between a run covering 0 to 10 and one starting at 15
// joins all three: the following run is folded in first, then the result goes into the run before.
// The position passed in may be dead afterwards.
void CPieceTable::MergeWithNeighbours(Position at) {
    // The run after: fold it into this one.
    Position next = at.index + 1 < at.leaf->n ? Position{at.leaf, at.index + 1, 0} : Position{at.leaf->next, 0, 0};
    if (next.leaf && Continues(at.leaf->Run(at.index), next.leaf->Run(next.index))) {
        const uint64_t length = next.leaf->lengths[next.index];
        at.leaf->lengths[at.index] += length;
        AddToSums(at.leaf, int64_t(length));
        RemoveEntries(next.leaf, next.index, 1);  // never this leaf's own run: at stays valid
    }
    // The run before: fold this one into it.
    Position prev = at.index > 0 ? Position{at.leaf, at.index - 1, 0}
                                 : Position{at.leaf->prev, at.leaf->prev ? at.leaf->prev->n - 1 : 0, 0};
    if (prev.leaf && Continues(prev.leaf->Run(prev.index), at.leaf->Run(at.index))) {
        const uint64_t length = at.leaf->lengths[at.index];
        prev.leaf->lengths[prev.index] += length;
        AddToSums(prev.leaf, int64_t(length));
        RemoveEntries(at.leaf, at.index, 1);
    }
}

// Moving offset on by each length keeps the runs in order, even where one merges with the run
// before it.
void CPieceTable::InsertRuns(uint64_t offset, const std::vector<HexPieceRun>& runs) {
    for (const HexPieceRun& run : runs) {
        Insert(offset, run);
        offset += run.length;
    }
}

void CPieceTable::Remove(uint64_t offset, uint64_t length, std::vector<HexPieceRun>* removed) {
    assert(offset <= size_ && length <= size_ - offset);
    if (length == 0) return;
    // The end is cut first, because the cut at the start may move runs to another leaf and only
    // the position from the last cut is still valid.
    CutAt(offset + length);
    Position at = CutAt(offset);
    uint64_t remaining = length;
    for (bool first = true; remaining > 0; first = false) {
        // Each pass empties part of one leaf, which may free it. The bytes behind have moved up to
        // offset, so the next run to remove is looked up there again.
        if (!first) at = Locate(offset);
        Leaf* leaf = at.leaf;
        int end = at.index;
        uint64_t taken = 0;
        while (end < leaf->n && taken + leaf->lengths[end] <= remaining) {
            // Runs are appended in data order, so a list that began empty can go back through
            // InsertRuns at the same offset.
            if (removed) removed->push_back(leaf->Run(end));
            taken += leaf->lengths[end++];
        }
        assert(end > at.index);
        // Where assertions are compiled out, this ends the loop instead of letting it spin without
        // progress.
        if (end == at.index) break;
        RemoveEntries(leaf, at.index, end - at.index);
        remaining -= taken;
    }
    MergeAround(offset);
}

std::vector<HexPieceRun> CPieceTable::Runs() const {
    std::vector<HexPieceRun> runs;
    ForEach(0, size_, [&](const HexPieceRun& run, uint64_t, uint64_t) {
        runs.push_back(run);
        return true;
    });
    return runs;
}

// Compares the bytes below a node with the sum its parent keeps. previous carries the last leaf
// seen across the recursion, so the chain is checked in the same order as the tree.
bool CPieceTable::ValidNode(const Node* node, uint64_t expected, const Leaf*& previous, size_t& runs) const {
    if (node->n <= 0) return false;
    uint64_t total = 0;
    if (node->leaf) {
        auto* leaf = static_cast<const Leaf*>(node);
        if (leaf->prev != previous || (previous && previous->next != leaf)) return false;
        previous = leaf;
        for (int i = 0; i < leaf->n; ++i) {
            if (leaf->lengths[i] == 0) return false;
            total += leaf->lengths[i];
        }
        runs += size_t(leaf->n);
        return total == expected;
    }
    auto* inner = static_cast<const Inner*>(node);
    for (int i = 0; i < inner->n; ++i) {
        const Node* child = inner->children[i];
        if (child->parent != inner || child->indexInParent != i) return false;
        if (!ValidNode(child, inner->sums[i], previous, runs)) return false;
        total += inner->sums[i];
    }
    return total == expected;
}

bool CPieceTable::Valid() const {
    if (!root_) return size_ == 0 && count_ == 0;
    if (root_->parent) return false;
    const Leaf* previous = nullptr;
    size_t runs = 0;
    // previous is read last: a valid root has led to at least one leaf by then, and that last leaf
    // must end the chain.
    if (!ValidNode(root_, size_, previous, runs) || runs != count_ || previous->next) return false;
    // Canonical: no two neighbours continue each other.
    std::vector<HexPieceRun> all = Runs();
    for (size_t i = 1; i < all.size(); ++i)
        if (Continues(all[i - 1], all[i])) return false;
    return true;
}
