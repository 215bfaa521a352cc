// Counted B+ tree of runs. Leaves hold runs in order and are chained;
// inner nodes hold each child's byte count. Nodes may run underfull after
// removals (empty ones are freed), which keeps every operation O(height).
#include "piecetable.h"

#include <cassert>

CPieceTable::CPieceTable() = default;

CPieceTable::~CPieceTable() { Clear(); }

void CPieceTable::Free(Node* node) {
    if (!node) return;
    if (node->leaf) {
        delete static_cast<Leaf*>(node);
        return;
    }
    auto* inner = static_cast<Inner*>(node);
    for (int i = 0; i < inner->n; ++i) Free(inner->children[i]);
    delete inner;
}

void CPieceTable::Clear() {
    Free(root_);
    root_ = nullptr;
    size_ = 0;
    count_ = 0;
}

void CPieceTable::Assign(const HexPieceRun& run) {
    Clear();
    if (run.length == 0) return;
    auto* leaf = new Leaf;
    leaf->leaf = true;
    leaf->n = 1;
    leaf->runs[0] = run;
    root_ = leaf;
    size_ = run.length;
    count_ = 1;
}

CPieceTable::Position CPieceTable::Locate(uint64_t offset) const {
    if (!root_) return {};
    Node* node = root_;
    if (offset >= size_) {
        while (!node->leaf) {
            auto* inner = static_cast<Inner*>(node);
            node = inner->children[inner->n - 1];
        }
        return {static_cast<Leaf*>(node), node->n, 0};
    }
    while (!node->leaf) {
        auto* inner = static_cast<Inner*>(node);
        int i = 0;
        while (i < inner->n - 1 && offset >= inner->sums[i]) offset -= inner->sums[i++];
        node = inner->children[i];
    }
    auto* leaf = static_cast<Leaf*>(node);
    int i = 0;
    while (i < leaf->n - 1 && offset >= leaf->runs[i].length) offset -= leaf->runs[i++].length;
    return {leaf, i, offset};
}

void CPieceTable::AddToSums(Node* node, int64_t delta) {
    for (Node* n = node; n->parent; n = n->parent) n->parent->sums[n->indexInParent] += uint64_t(delta);
    size_ += uint64_t(delta);
}

void CPieceTable::InsertChild(Inner* parent, int index, Node* child, uint64_t sum) {
    if (parent->n == Inner::kMax) {
        auto* right = new Inner;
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
        AddToSums(parent, -int64_t(moved));
        if (!parent->parent) {
            auto* root = new Inner;
            root->n = 1;
            root->children[0] = parent;
            root->sums[0] = size_;
            parent->parent = root;
            parent->indexInParent = 0;
            root_ = root;
        }
        InsertChild(parent->parent, parent->indexInParent + 1, right, moved);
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
    parent->sums[index] = 0;
    child->parent = parent;
    child->indexInParent = index;
    ++parent->n;
    AddToSums(child, int64_t(sum));
}

void CPieceTable::RemoveChild(Inner* parent, int index) {
    for (int i = index; i < parent->n - 1; ++i) {
        parent->children[i] = parent->children[i + 1];
        parent->sums[i] = parent->sums[i + 1];
        parent->children[i]->indexInParent = i;
    }
    --parent->n;
    if (parent->n == 0 && parent->parent) {
        RemoveChild(parent->parent, parent->indexInParent);
        delete parent;
    }
}

void CPieceTable::InsertEntry(Leaf* leaf, int index, const HexPieceRun& run) {
    if (leaf->n == Leaf::kMax) {
        auto* right = new Leaf;
        right->leaf = true;
        const int half = Leaf::kMax / 2;
        uint64_t moved = 0;
        for (int i = half; i < leaf->n; ++i) {
            right->runs[i - half] = leaf->runs[i];
            moved += leaf->runs[i].length;
        }
        right->n = leaf->n - half;
        leaf->n = half;
        right->next = leaf->next;
        if (right->next) right->next->prev = right;
        right->prev = leaf;
        leaf->next = right;
        AddToSums(leaf, -int64_t(moved));
        if (!leaf->parent) {
            auto* root = new Inner;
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
    for (int i = leaf->n; i > index; --i) leaf->runs[i] = leaf->runs[i - 1];
    leaf->runs[index] = run;
    ++leaf->n;
    ++count_;
    AddToSums(leaf, int64_t(run.length));
}

void CPieceTable::RemoveEntries(Leaf* leaf, int index, int n) {
    uint64_t removed = 0;
    for (int i = index; i < index + n; ++i) removed += leaf->runs[i].length;
    for (int i = index; i + n < leaf->n; ++i) leaf->runs[i] = leaf->runs[i + n];
    leaf->n -= n;
    count_ -= size_t(n);
    AddToSums(leaf, -int64_t(removed));
    if (leaf->n > 0) return;
    if (leaf->parent) {
        if (leaf->prev) leaf->prev->next = leaf->next;
        if (leaf->next) leaf->next->prev = leaf->prev;
        RemoveChild(leaf->parent, leaf->indexInParent);
        delete leaf;
    }
    // Collapse a root left with one child (or none).
    while (root_ && !root_->leaf) {
        auto* inner = static_cast<Inner*>(root_);
        if (inner->n > 1) break;
        root_ = inner->n == 1 ? inner->children[0] : nullptr;
        if (root_) root_->parent = nullptr;
        delete inner;
    }
    if (root_ && root_->leaf && root_->n == 0) {
        delete static_cast<Leaf*>(root_);
        root_ = nullptr;
    }
}

CPieceTable::Position CPieceTable::CutAt(uint64_t offset) {
    Position at = Locate(offset);
    if (!at.leaf || at.within == 0) return at;
    HexPieceRun& run = at.leaf->runs[at.index];
    HexPieceRun tail{run.length - at.within, run.sourceOffset + at.within, run.source};
    run.length = at.within;
    AddToSums(at.leaf, -int64_t(tail.length));
    InsertEntry(at.leaf, at.index + 1, tail);
    return Locate(offset);
}

void CPieceTable::MergeAround(uint64_t offset) {
    if (offset == 0 || offset >= size_) return;
    Position a = Locate(offset - 1);
    Position b = Locate(offset);
    if (b.within != 0) return;
    HexPieceRun& left = a.leaf->runs[a.index];
    const HexPieceRun right = b.leaf->runs[b.index];
    if (left.source != right.source || left.sourceOffset + left.length != right.sourceOffset) return;
    left.length += right.length;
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
    InsertEntry(at.leaf, at.index, run);
    MergeAround(offset + run.length);
    MergeAround(offset);
}

void CPieceTable::InsertRuns(uint64_t offset, const std::vector<HexPieceRun>& runs) {
    for (const HexPieceRun& run : runs) {
        Insert(offset, run);
        offset += run.length;
    }
}

void CPieceTable::Remove(uint64_t offset, uint64_t length, std::vector<HexPieceRun>* removed) {
    assert(offset <= size_ && length <= size_ - offset);
    if (length == 0) return;
    CutAt(offset + length);
    CutAt(offset);
    uint64_t remaining = length;
    while (remaining > 0) {
        Position at = Locate(offset);
        Leaf* leaf = at.leaf;
        int end = at.index;
        uint64_t taken = 0;
        while (end < leaf->n && taken + leaf->runs[end].length <= remaining) {
            if (removed) removed->push_back(leaf->runs[end]);
            taken += leaf->runs[end++].length;
        }
        assert(end > at.index);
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

bool CPieceTable::ValidNode(const Node* node, uint64_t expected, const Leaf*& previous, size_t& runs) const {
    if (node->n <= 0) return false;
    uint64_t total = 0;
    if (node->leaf) {
        auto* leaf = static_cast<const Leaf*>(node);
        if (leaf->prev != previous || (previous && previous->next != leaf)) return false;
        previous = leaf;
        for (int i = 0; i < leaf->n; ++i) {
            if (leaf->runs[i].length == 0) return false;
            total += leaf->runs[i].length;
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
    if (!ValidNode(root_, size_, previous, runs) || runs != count_ || previous->next) return false;
    // Canonical: no two neighbours continue each other.
    std::vector<HexPieceRun> all = Runs();
    for (size_t i = 1; i < all.size(); ++i)
        if (all[i - 1].source == all[i].source && all[i - 1].sourceOffset + all[i - 1].length == all[i].sourceOffset)
            return false;
    return true;
}
