#include "stats/board_tally.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kLongestText = kSubjectTextSize - 1;

uint64_t HashFolded(const unsigned char* folded, size_t length) {
  uint64_t hash = (length + 1) * 0x9E3779B97F4A7C15u;
  for (size_t at = 0; at < length; at += 8) {
    uint64_t word;
    std::memcpy(&word, folded + at, 8);  // the bytes past the text are zero
    hash = (hash ^ word) * 0xBF58476D1CE4E5B9u;
    hash ^= hash >> 31;
  }
  hash *= 0x94D049BB133111EBu;
  return hash ^ (hash >> 29);
}

// The first eight folded bytes as one number, the first byte highest, zero
// beyond the end: numbers in the order of the texts' beginnings.
uint64_t LeadingBytes(const unsigned char* folded, size_t length) {
  uint64_t key = 0;
  for (size_t i = 0; i < 8; ++i) key = key << 8 | (i < length ? folded[i] : 0);
  return key;
}

struct SortKey {
  uint64_t leading;
  uint32_t id;
};

}  // namespace

template <typename Node>
bool RankedList<Node>::GrowTable() {
  size_t size = slots_.size() == 0 ? 256 : slots_.size() * 2;
  if (size > (size_t{1} << 32)) return false;
  WorkArray<uint64_t> grown;
  if (!grown.Resize(size)) return false;
  std::memset(grown.data(), 0, size * sizeof(uint64_t));
  size_t mask = size - 1;
  for (size_t i = 0; i < slots_.size(); ++i) {
    uint64_t slot = slots_[i];
    if (slot == 0) continue;
    size_t at = static_cast<size_t>(slot >> 32) & mask;
    while (grown[at] != 0) at = (at + 1) & mask;
    grown[at] = slot;
  }
  slots_.Swap(grown);
  return true;
}

template <typename Node>
uint32_t RankedList<Node>::Intern(const char* text) {
  unsigned char folded[kLongestText + 8];
  size_t capacity = textSize_ - 1;
  size_t length = 0;
  for (; length < capacity && text[length] != '\0'; ++length)
    folded[length] = FoldByte(static_cast<unsigned char>(text[length]));
  std::memset(folded + length, 0, 8);
  uint64_t hash = HashFolded(folded, length);
  if ((records_.size() + 1) * 2 > slots_.size() && !GrowTable()) return kNoMemory;
  const uint64_t tag = hash >> 32;
  const size_t mask = slots_.size() - 1;
  size_t at = static_cast<size_t>(tag) & mask;
  for (;; at = (at + 1) & mask) {
    uint64_t slot = slots_[at];
    if (slot == 0) break;
    if (slot >> 32 != tag) continue;
    uint32_t id = static_cast<uint32_t>(slot) - 1;
    const unsigned char* record = records_[id];
    if (Length(record) == length && std::memcmp(Folded(record), folded, length) == 0) return id;
  }
  if (records_.size() >= kNoMemory - 1) return kNoMemory;
  unsigned char* record = arena_.Take(2 * length + 2);
  if (record == nullptr || !records_.Reserve(records_.size() + 1)) return kNoMemory;
  record[0] = static_cast<unsigned char>(length);
  std::memcpy(record + 1, folded, length);
  std::memcpy(record + 1 + length, text, length);
  record[1 + 2 * length] = '\0';
  uint32_t id = static_cast<uint32_t>(records_.size());
  records_.Push(record);
  slots_[at] = tag << 32 | (id + 1);
  return id;
}

template <typename Node>
bool RankedList<Node>::Rank() {
  const size_t m = records_.size();
  slots_.Release();  // every text has its id
  if (m == 0) return true;
  WorkArray<SortKey> keys;
  if (!keys.Resize(m) || !rankOf_.Resize(m) || !end_.Resize(m) || !nodeAt_.Resize(m) || !occupied_.Init(m))
    return false;
  for (uint32_t id = 0; id < m; ++id) keys[id] = {LeadingBytes(Folded(records_[id]), Length(records_[id])), id};
  // By bytes, unsigned; a text before its extensions. Texts are distinct,
  // so no two keys are equal.
  std::sort(keys.data(), keys.data() + m, [this](const SortKey& a, const SortKey& b) {
    if (a.leading != b.leading) return a.leading < b.leading;
    const unsigned char* x = records_[a.id];
    const unsigned char* y = records_[b.id];
    size_t lx = Length(x), ly = Length(y);
    if (lx > 8 && ly > 8) {
      int order = std::memcmp(Folded(x) + 8, Folded(y) + 8, std::min(lx, ly) - 8);
      if (order != 0) return order < 0;
    }
    return lx < ly;
  });
  for (uint32_t r = 0; r < m; ++r) rankOf_[keys[r].id] = r;

  // The texts that begin with a text follow it; a stack holds the chain of
  // texts that begin the current one. The empty text begins no other: it
  // equals only itself.
  auto begins = [this](const unsigned char* prefix, const unsigned char* text) {
    return Length(prefix) <= Length(text) && std::memcmp(Folded(prefix), Folded(text), Length(prefix)) == 0;
  };
  uint32_t chain[kLongestText + 1];
  size_t depth = 0;
  for (uint32_t r = 0; r < m; ++r) {
    const unsigned char* text = records_[keys[r].id];
    while (depth > 0 && !begins(records_[keys[chain[depth - 1]].id], text)) end_[chain[--depth]] = r - 1;
    if (Length(text) == 0)
      end_[r] = r;
    else
      chain[depth++] = r;
  }
  while (depth > 0) end_[chain[--depth]] = static_cast<uint32_t>(m - 1);
  return true;
}

template <typename Node>
void RankedList<Node>::Insert(size_t rank, uint32_t id, const char* marker) {
  Node* node = NewTallyNode<Node>(Spelling(records_[id]), textSize_, marker);
  nodeAt_[rank] = node;
  occupied_.Insert(rank);
  cursor_ = rank;
  list_->cursor = node;
  ++nodes_;
}

template <typename Node>
void RankedList<Node>::Hit(size_t rank) {
  Node* node = nodeAt_[rank];
  ++node->count;
  cursor_ = rank;
  list_->cursor = node;
}

// The walk from the cursor, on ranks. A text below the cursor walks
// backwards to the highest node at most end[r]: a node that the text begins,
// or one that begins the text, counts it; any other lies below the text and
// the text goes after it. A text above walks forwards: first to the node just
// below r, which counts it when it begins the text, then to the lowest node
// from r on, which counts it when the text begins it; else the text goes
// before that node, or last.
template <typename Node>
void RankedList<Node>::Count(uint32_t id) {
  const size_t r = rankOf_[id];
  if (nodes_ == 0) {
    Insert(r, id, startMarker_);
    list_->head = list_->cursor;
    return;
  }
  const size_t c = cursor_;
  if ((c <= r && r <= end_[c]) || (r < c && c <= end_[r])) {
    ++nodeAt_[c]->count;
    return;
  }
  const bool below = r < c;
  if (nodes_ == 1) {
    Insert(r, id, markers_.ringOfOne);
    if (below) list_->head = list_->cursor;
    return;
  }
  if (below) {
    size_t p = occupied_.Predecessor(end_[r]);
    if (p == RankSet::kNone) {
      Insert(r, id, markers_.newHead);
      list_->head = list_->cursor;
    } else if (p >= r || end_[p] >= r) {
      Hit(p);
    } else {
      Insert(r, id, markers_.afterMovingBack);
    }
    return;
  }
  size_t p = occupied_.Predecessor(r - 1);  // the cursor, or a node above it
  if (p > c && end_[p] >= r) {
    Hit(p);
    return;
  }
  size_t q = occupied_.Successor(r);
  if (q == RankSet::kNone)
    Insert(r, id, markers_.newLast);
  else if (q <= end_[r])
    Hit(q);
  else
    Insert(r, id, markers_.afterMovingBack);
}

template <typename Node>
void RankedList<Node>::Finish() {
  if (nodes_ == 0) return;
  if (list_->order == nullptr) {
    void* piece = GetPlatform().AllocateWorkspace(sizeof(TallyOrder) + nodes_ * sizeof(void*));
    if (piece != nullptr) list_->order = static_cast<TallyOrder*>(piece);
  } else if (list_->order->size < nodes_) {
    // Counted further since the last Finish: a larger order.
    GetPlatform().ReleaseWorkspace(list_->order);
    list_->order = static_cast<TallyOrder*>(GetPlatform().AllocateWorkspace(sizeof(TallyOrder) + nodes_ * sizeof(void*)));
  }
  // Without memory for the order the ranking walks the ring instead.
  void** order = nullptr;
  if (list_->order != nullptr) {
    order = reinterpret_cast<void**>(list_->order + 1);
    list_->order->size = nodes_;
    list_->order->nodes = order;
  }
  const uint64_t* bits = occupied_.Bits();
  Node* first = nullptr;
  Node* previous = nullptr;
  size_t placed = 0;
  for (size_t word = 0; word * 64 < occupied_.size(); ++word) {
    for (uint64_t w = bits[word]; w != 0; w &= w - 1) {
      Node* node = nodeAt_[word * 64 + static_cast<size_t>(__builtin_ctzll(w))];
      if (order != nullptr) order[placed] = node;
      ++placed;
      if (previous != nullptr) {
        previous->next = node;
        node->previous = previous;
      } else {
        first = node;
      }
      previous = node;
    }
  }
  previous->next = first;
  first->previous = previous;
  list_->head = first;
  list_->cursor = nodeAt_[cursor_];
}

template class RankedList<TallyNode>;
template class RankedList<NameTallyNode>;

BoardTally::BoardTally()
    : subjects_(&SubjectTally, kSubjectTextSize, kSubjectMarkers, kStartMarkers[0]),
      authors_(&AuthorTally, kNameTextSize, kAuthorMarkers, kStartMarkers[1]),
      recipients_(&RecipientTally, kNameTextSize, kRecipientMarkers, kStartMarkers[2]) {}

bool BoardTally::Add(const char* subject, const char* author, const char* recipient) {
  if (!ids_.Reserve(ids_.size() + 3)) return false;
  uint32_t ids[3] = {subjects_.Intern(subject), authors_.Intern(author), recipients_.Intern(recipient)};
  for (uint32_t id : ids)
    if (id == RankedList<TallyNode>::kNoMemory) return false;
  for (uint32_t id : ids) ids_.Push(id);
  return true;
}

bool BoardTally::Rank() { return subjects_.Rank() && authors_.Rank() && recipients_.Rank(); }

void BoardTally::CountUpTo(size_t end) {
  for (; counted_ < end; ++counted_) {
    const uint32_t* ids = ids_.data() + 3 * counted_;
    subjects_.Count(ids[0]);
    authors_.Count(ids[1]);
    recipients_.Count(ids[2]);
  }
}

void BoardTally::Finish() {
  subjects_.Finish();
  authors_.Finish();
  recipients_.Finish();
}
