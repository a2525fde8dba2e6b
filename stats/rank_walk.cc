#include "stats/rank_walk.h"

#include <cstring>
#include <new>

template <typename Node>
bool RankWalk<Node>::TakeMemory(TextRanks* ranks) {
  ranks_ = ranks;
  end_ = ranks->end();
  const size_t m = ranks->size();
  if (m == 0) return true;
  return byRank_.ResizeInto(ranks->spareKeys(), m) && occupied_.Init(m);
}

template <typename Node>
uint8_t RankWalk<Node>::Insert(size_t rank, Site site) {
  byRank_[rank].count = 1;
  occupied_.Insert(rank);
  cursor_ = rank;
  if (rank < head_) head_ = rank;
  ++nodes_;
  return site;
}

template <typename Node>
void RankWalk<Node>::Hit(size_t rank) {
  ++byRank_[rank].count;
  cursor_ = rank;
}

// A text below the cursor walks backwards to the highest node at most
// end[r]: a node that the text begins, or one that begins the text, counts
// it; any other lies below the text and the text goes after it. A text above
// walks forwards: first to the node just below r, which counts it when it
// begins the text, then to the lowest node from r on, which counts it when
// the text begins it; else the text goes before that node, or last.
template <typename Node>
uint8_t RankWalk<Node>::Step(size_t r) {
  if (nodes_ == 0) {
    head_ = r;
    return Insert(r, kStart);
  }
  const size_t c = cursor_;
  if ((c <= r && r <= end_[c]) || (r < c && c <= end_[r])) {
    ++byRank_[c].count;
    return kNoNode;
  }
  if (nodes_ == 1) return Insert(r, kRingOfOne);
  if (r < c) {
    size_t p = occupied_.Predecessor(end_[r]);
    if (p == RankSet::kNone) return Insert(r, kNewHead);
    if (p >= r || end_[p] >= r) {
      Hit(p);
      return kNoNode;
    }
    return Insert(r, kAfterMovingBack);
  }
  size_t p = occupied_.Predecessor(r - 1);  // the cursor, or a node above it
  if (p > c && end_[p] >= r) {
    Hit(p);
    return kNoNode;
  }
  size_t q = occupied_.Successor(r);
  if (q == RankSet::kNone) return Insert(r, kNewLast);
  if (q <= end_[r]) {
    Hit(q);
    return kNoNode;
  }
  return Insert(r, kAfterMovingBack);
}

template <typename Node>
void RankWalk<Node>::Walk(const uint32_t* ranks, size_t n, uint8_t* sites) {
  constexpr size_t kAhead = 16;
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) {
      __builtin_prefetch(&end_[ranks[i + kAhead]]);
      __builtin_prefetch(&byRank_[ranks[i + kAhead]], 1);
    }
    sites[i] = Step(ranks[i]);
  }
}

template <typename Node>
void RankWalk<Node>::MakeNode(uint32_t rank, uint8_t site) {
  void* block = GetPlatform().Allocate(sizeof(Node));
  if (block == nullptr) {
    const char* const markers[] = {startMarker_, markers_.ringOfOne, markers_.newHead, markers_.afterMovingBack,
                                   markers_.newLast};
    OutOfMemoryStop(markers[site - kStart]);
  }
  byRank_[rank].node = static_cast<Node*>(block);
}

template <typename Node>
Node* RankWalk<Node>::FillNode(size_t rank) {
  const unsigned char* record = ranks_->recordAt(rank);
  Node* node = new (byRank_[rank].node) Node{};
  std::memcpy(node->text, RecordSpelling(record), RecordLength(record));  // the rest of the field is zero
  node->count = 1;
  return node;
}

template <typename Node>
void RankWalk<Node>::PointAtWalk() {
  if (nodes_ == 0) return;
  list_->head = byRank_[head_].node;
  list_->cursor = byRank_[cursor_].node;
}

template <typename Node>
void RankWalk<Node>::TakeOrder() {
  if (nodes_ == 0) return;
  if (list_->order != nullptr && list_->order->size < nodes_) {
    // Counted further since the last ring was linked: a larger order.
    GiveBackWorkspace(list_->order);
    list_->order = nullptr;
  }
  if (list_->order == nullptr) {
    const size_t pieceSize = sizeof(TallyOrder) + nodes_ * (sizeof(void*) + sizeof(uint64_t));
    list_->order = static_cast<TallyOrder*>(TakeWorkspace(pieceSize));
  }
  if (list_->order != nullptr) {
    void** order = reinterpret_cast<void**>(list_->order + 1);
    list_->order->size = nodes_;
    list_->order->nodes = order;
    list_->order->counts = reinterpret_cast<uint64_t*>(order + nodes_);
  }
}

template <typename Node>
void RankWalk<Node>::LinkRing() {
  if (nodes_ == 0) return;
  void** order = list_->order != nullptr ? list_->order->nodes : nullptr;
  uint64_t* counts = list_->order != nullptr ? list_->order->counts : nullptr;
  RingBuilder<Node> ring;
  size_t placed = 0;
  auto place = [&](size_t rank) {
    Node* node = FillNode(rank);
    node->count = byRank_[rank].count;
    ring.Append(node);
    if (order != nullptr) {
      order[placed] = node;
      counts[placed] = node->count;
    }
    ++placed;
  };
  // The nodes and their texts lie all over memory: each is prefetched some
  // nodes ahead of its place, in rank order.
  constexpr size_t kAhead = 16;
  size_t ahead[kAhead];
  size_t seen = 0;
  const uint64_t* bits = occupied_.Bits();
  for (size_t word = 0; word * 64 < occupied_.size(); ++word) {
    for (uint64_t w = bits[word]; w != 0; w &= w - 1) {
      const size_t rank = word * 64 + static_cast<size_t>(__builtin_ctzll(w));
      __builtin_prefetch(byRank_[rank].node, 1);
      __builtin_prefetch(ranks_->recordAt(rank));
      if (seen >= kAhead) place(ahead[seen % kAhead]);
      ahead[seen++ % kAhead] = rank;
    }
  }
  for (size_t i = seen > kAhead ? seen - kAhead : 0; i < seen; ++i) place(ahead[i % kAhead]);
  list_->head = ring.Close();
  list_->cursor = byRank_[cursor_].node;
}

template class RankWalk<TallyNode>;
template class RankWalk<NameTallyNode>;
