#include "stats/board_tally.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>

#include "stats/side_by_side.h"

namespace {

constexpr size_t kLongestText = kSubjectTextSize - 1;

// A to Z as a to z in eight bytes at once: bit 5 set where a byte below
// 0x80 lies in 0x41 to 0x5A.
uint64_t FoldEight(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  const uint64_t low = word & (0x7F * kOnes);
  const uint64_t atLeastA = low + (0x80 - 'A') * kOnes;
  const uint64_t aboveZ = low + (0x80 - 'Z' - 1) * kOnes;
  const uint64_t upper = atLeastA & ~aboveZ & ~word & (0x80 * kOnes);
  return word | upper >> 2;
}

// The bytes of `text` from `at` to `at` + 8 (or to the end, when fewer are
// left) as a word, byte i in bits 8i to 8i + 7, zeros beyond the end. Reads
// nothing outside the text, and only whole loads: no byte is taken before
// stores of it are done with, as a copy made just before might be.
uint64_t LoadWord(const char* text, size_t at, size_t length) {
  uint64_t word = 0;
  const size_t left = length - at;
  if constexpr (std::endian::native == std::endian::little) {
    if (left >= 8) {
      std::memcpy(&word, text + at, 8);
    } else if (length >= 8) {  // the last eight bytes, shifted down to the ones left
      std::memcpy(&word, text + length - 8, 8);
      word >>= 8 * (8 - left);
    } else if (left >= 4) {  // two overlapping halves
      uint32_t low, high;
      std::memcpy(&low, text + at, 4);
      std::memcpy(&high, text + length - 4, 4);
      word = low | uint64_t{high} << 8 * (left - 4);
    } else {
      const auto byte = [text](size_t i) { return uint64_t{static_cast<unsigned char>(text[i])}; };
      word = byte(at) | byte(at + left / 2) << 8 * (left / 2) | byte(length - 1) << 8 * (left - 1);
    }
  } else {
    for (size_t i = 0; i < left && i < 8; ++i) word |= uint64_t{static_cast<unsigned char>(text[at + i])} << 8 * i;
  }
  return word;
}

// The hash of the folded form of `length` bytes of `text`. Two lanes of
// multiplies, so that each word waits only for the one two before it.
uint64_t HashFolded(const char* text, size_t length) {
  constexpr uint64_t kMultiplier = 0xBF58476D1CE4E5B9u;
  uint64_t first = (length + 1) * 0x9E3779B97F4A7C15u, second = 0x632BE59BD9B4E019u;
  size_t at = 0;
  for (; at + 16 <= length; at += 16) {
    first = (first ^ FoldEight(LoadWord(text, at, length))) * kMultiplier;
    second = (second ^ FoldEight(LoadWord(text, at + 8, length))) * kMultiplier;
  }
  if (at < length) first = (first ^ FoldEight(LoadWord(text, at, length))) * kMultiplier;
  if (at + 8 < length) second = (second ^ FoldEight(LoadWord(text, at + 8, length))) * kMultiplier;
  uint64_t hash = (first ^ (second >> 29)) + (second ^ (first >> 31));
  hash *= 0x94D049BB133111EBu;
  return hash ^ (hash >> 32);
}

// Where a text whose hash has `tag` in its high half is looked for in a
// table of `size` slots, a power of two up to 2^32: by the tag's highest
// bits, so that a table twice as large keeps the texts in the same order
// and growing writes it from start to end.
size_t Home(uint64_t tag, size_t size) { return static_cast<size_t>(tag >> (32 - std::countr_zero(size))); }

// A length-prefixed field's text: the length byte, at most the capacity,
// and up to the first zero byte.
size_t FieldLength(const uint8_t* field, size_t fieldSize) {
  size_t length = field[0] > fieldSize - 1 ? fieldSize - 1 : field[0];
  const void* zero = std::memchr(field + 1, 0, length);
  return zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - (field + 1)) : length;
}

}  // namespace

template <typename Node>
uint64_t RankedList<Node>::EightBytes(const unsigned char* record, size_t from) {
  const size_t length = Length(record);
  if (from >= length) return 0;
  uint64_t word;
  std::memcpy(&word, record + 1 + from, 8);  // within the record's zeros
  return __builtin_bswap64(FoldEight(word));
}

// Sorts by bits `low` to `high` of `bytes`, where alone the keys differ,
// ties in any order: by digits of kBits bits from the lowest, each digit a
// counting pass, skipping digits that all share.
template <int kBits, typename Key>
void RadixSortBits(Key* keys, Key* scratch, size_t n, int low, int high) {
  constexpr size_t kBuckets = size_t{1} << kBits;
  constexpr int kMostPasses = (64 + kBits - 1) / kBits;
  const int passes = (high - low) / kBits + 1;
  uint32_t counts[kMostPasses][kBuckets];
  std::memset(counts, 0, static_cast<size_t>(passes) * sizeof counts[0]);
  for (size_t i = 0; i < n; ++i)
    for (int p = 0; p < passes; ++p) ++counts[p][(keys[i].bytes >> (low + p * kBits)) & (kBuckets - 1)];
  Key* from = keys;
  Key* to = scratch;
  for (int p = 0; p < passes; ++p) {
    const int shift = low + p * kBits;
    uint32_t* count = counts[p];
    if (count[(keys[0].bytes >> shift) & (kBuckets - 1)] == n) continue;  // one digit for all
    uint32_t at = 0;
    for (size_t d = 0; d < kBuckets; ++d) {
      uint32_t c = count[d];
      count[d] = at;
      at += c;
    }
    for (size_t i = 0; i < n; ++i) to[count[(from[i].bytes >> shift) & (kBuckets - 1)]++] = from[i];
    std::swap(from, to);
  }
  if (from != keys) std::memcpy(keys, from, n * sizeof(Key));
}

template <typename Key>
void SortByBytes(Key* keys, Key* scratch, size_t n);

// Sorts by `bytes`, ties in any order, over the bits where the keys differ:
// with digits of eleven bits for many keys, of eight for fewer, whose
// counts cost less to clear and sum. Many keys whose bits differ over a wide
// span are first split by their eleven highest differing bits, and each part
// is sorted by itself: texts that share their first bytes share more bits,
// and a part fits in the caches, where a pass over all keys does not.
template <typename Key>
void RadixSort(Key* keys, Key* scratch, size_t n) {
  uint64_t varying = 0;
  for (size_t i = 1; i < n; ++i) varying |= keys[i].bytes ^ keys[0].bytes;
  if (varying == 0) return;
  const int low = std::countr_zero(varying), high = 63 - std::countl_zero(varying);
  constexpr int kBits = 11;
  if (n >= 4096 && high - low >= 2 * kBits) {
    constexpr size_t kParts = size_t{1} << kBits;
    const int shift = high + 1 - kBits;
    uint32_t starts[kParts + 1] = {};
    for (size_t i = 0; i < n; ++i) ++starts[((keys[i].bytes >> shift) & (kParts - 1)) + 1];
    for (size_t d = 1; d <= kParts; ++d) starts[d] += starts[d - 1];
    uint32_t at[kParts];
    std::memcpy(at, starts, sizeof at);
    for (size_t i = 0; i < n; ++i) scratch[at[(keys[i].bytes >> shift) & (kParts - 1)]++] = keys[i];
    std::memcpy(keys, scratch, n * sizeof(Key));
    for (size_t d = 0; d < kParts; ++d)
      if (starts[d + 1] - starts[d] > 1) SortByBytes(keys + starts[d], scratch + starts[d], starts[d + 1] - starts[d]);
    return;
  }
  if (n >= 4096)
    RadixSortBits<kBits>(keys, scratch, n, low, high);
  else
    RadixSortBits<8>(keys, scratch, n, low, high);
}

// By `bytes`, ties in any order: a radix sort for many keys, else a
// comparison sort.
template <typename Key>
void SortByBytes(Key* keys, Key* scratch, size_t n) {
  if (n >= 256)
    RadixSort(keys, scratch, n);
  else
    std::sort(keys, keys + n, [](const Key& a, const Key& b) { return a.bytes < b.bytes; });
}

// Sorts `n` texts that agree on their first 8 * depth bytes by the eight
// bytes after those (in `keys[].bytes`), then each run of equal bytes by the
// next eight, and so on: each text is fetched at most once a level, and no
// two whole texts are compared. Sets common[i], the bytes that text i shares
// with text i - 1, for 0 < i < n. A text that ends within the bytes of a
// level has zeros beyond its end there and sorts before its extensions; two
// texts cannot agree on every level, being distinct.
template <typename Node>
void RankedList<Node>::SortTexts(SortKey* keys, SortKey* scratch, size_t n, size_t depth, const uint64_t* second,
                                 unsigned char* common) {
  SortByBytes(keys, scratch, n);
  size_t runStart = 0;
  for (size_t i = 1; i <= n; ++i) {
    if (i < n && keys[i].bytes == keys[i - 1].bytes) continue;
    if (i < n) {
      uint64_t differ = keys[i].bytes ^ keys[i - 1].bytes;
      common[i] = static_cast<unsigned char>(8 * depth + static_cast<size_t>(__builtin_clzll(differ)) / 8);
    }
    if (i - runStart > 1) {
      // Agree on these eight bytes too: on to the next eight, kept aside for
      // the first level and read from the text for the others.
      const size_t from = 8 * (depth + 1);
      constexpr size_t kAhead = 8;
      for (size_t k = runStart; k < i; ++k) {
        if (depth == 0) {
          keys[k].bytes = second[keys[k].id];
          continue;
        }
        if (k + kAhead < i) __builtin_prefetch(records_[keys[k + kAhead].id] + 1 + from);
        keys[k].bytes = EightBytes(records_[keys[k].id], from);
      }
      SortTexts(keys + runStart, scratch + runStart, i - runStart, depth + 1, second, common + runStart);
    }
    runStart = i;
  }
}

template <typename Node>
bool RankedList<Node>::GrowTable(size_t size) {
  if (size > (size_t{1} << 32)) return false;
  WorkArray<uint64_t> grown;
  if (!grown.Resize(size)) return false;
  std::memset(grown.data(), 0, size * sizeof(uint64_t));
  size_t mask = size - 1;
  for (size_t i = 0; i < slots_.size(); ++i) {
    uint64_t slot = slots_[i];
    if (slot == 0) continue;
    size_t at = Home(slot >> 32, size);
    while (grown[at] != 0) at = (at + 1) & mask;
    grown[at] = slot;
  }
  slots_.Swap(grown);
  return true;
}

template <typename Node>
void RankedList<Node>::Expect(size_t texts) {
  // The table is zeroed where it is made, and a board has far fewer
  // distinct texts than headers as a rule: it starts small and grows.
  size_t size = 256;
  while (size < 2 * texts && size < (size_t{1} << 12)) size *= 2;
  if (size > slots_.size()) GrowTable(size);
  records_.Reserve(texts);
  ids_.Reserve(texts);
}

template <typename Node>
void RankedList<Node>::Prepare(const char* text, PendingText* pending) const {
  Prepare(text, strnlen(text, textSize_ - 1), pending);
}

template <typename Node>
void RankedList<Node>::Prepare(const char* text, size_t length, PendingText* pending) const {
  if (length > textSize_ - 1) length = textSize_ - 1;
  pending->hash = HashFolded(text, length);
  std::memcpy(pending->spelling, text, length);
  std::memset(pending->spelling + length, 0, 16);
  pending->length = static_cast<uint32_t>(length);
}

template <typename Node>
bool RankedList<Node>::MakeRoom(size_t more) {
  // Four times as large at once while the table is small enough to be
  // cleared quickly, so that a board of many distinct texts moves them
  // fewer times; twice as large beyond.
  while ((records_.size() + more) * 2 > slots_.size()) {
    const size_t size = slots_.size();
    if (!GrowTable(size == 0 ? 256 : size < (size_t{1} << 20) ? 4 * size : 2 * size)) return false;
  }
  return true;
}

template <typename Node>
void RankedList<Node>::Fetch(const PendingText& pending) const {
  __builtin_prefetch(&slots_[Home(pending.hash >> 32, slots_.size())]);
}

template <typename Node>
uint32_t RankedList<Node>::Intern(const PendingText& pending) {
  const uint64_t tag = pending.hash >> 32;
  const size_t mask = slots_.size() - 1;
  const size_t length = pending.length;
  size_t at = Home(tag, slots_.size());
  for (;; at = (at + 1) & mask) {
    uint64_t slot = slots_[at];
    if (slot == 0) break;
    if (slot >> 32 != tag) continue;
    uint32_t id = static_cast<uint32_t>(slot) - 1;
    const unsigned char* record = records_[id];
    if (Length(record) != length) continue;
    // Eight bytes at a time: both texts have zeros after their end.
    size_t at = 0;
    for (; at < length; at += 8) {
      uint64_t stored, wanted;
      std::memcpy(&stored, record + 1 + at, 8);
      std::memcpy(&wanted, pending.spelling + at, 8);
      if (FoldEight(stored) != FoldEight(wanted)) break;
    }
    if (at >= length) return id;
  }
  if (records_.size() >= kNoMemory - 1) return kNoMemory;
  unsigned char* record = arena_.Take(length + 9);
  if (record == nullptr || !records_.Reserve(records_.size() + 1)) return kNoMemory;
  record[0] = static_cast<unsigned char>(length);
  std::memcpy(record + 1, pending.spelling, length);
  std::memset(record + 1 + length, 0, 8);
  uint32_t id = static_cast<uint32_t>(records_.size());
  records_.Push(record);
  slots_[at] = tag << 32 | (id + 1);
  return id;
}

template <typename Node>
uint32_t RankedList<Node>::Intern(const char* text) {
  PendingText pending;
  Prepare(text, &pending);
  if (!MakeRoom(1)) return kNoMemory;
  return Intern(pending);
}

template <typename Node>
bool RankedList<Node>::TakeFields(const uint8_t* fields, size_t stride, size_t n) {
  if (!ids_.Reserve(ids_.size() + n)) return false;
  for (size_t start = 0; start < n; start += kPending) {
    const size_t count = std::min(kPending, n - start);
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* field = fields + (start + i) * stride;
      Prepare(reinterpret_cast<const char*>(field + 1), FieldLength(field, textSize_), &pending_[i]);
    }
    if (!MakeRoom(count)) return false;
    for (size_t i = 0; i < count; ++i) Fetch(pending_[i]);
    for (size_t i = 0; i < count; ++i) {
      uint32_t id = Intern(pending_[i]);
      if (id == kNoMemory) return false;
      ids_.Push(id);
    }
  }
  return true;
}

template <typename Node>
bool RankedList<Node>::TakeRankMemory() {
  const size_t m = records_.size();
  slots_.Release();  // every text has its id
  if (m == 0) return true;
  return sortKeys_.Resize(m) && scratch_.Resize(m) && second_.Resize(m) && common_.Resize(m) && rankOf_.Resize(m) &&
         recordAt_.Resize(m) && end_.Resize(m) && nodeAt_.Resize(m) && counts_.Resize(m) && occupied_.Init(m);
}

template <typename Node>
void RankedList<Node>::SortAndRank() {
  const size_t m = records_.size();
  if (m == 0) return;
  SortKey* keys = sortKeys_.data();
  uint64_t* second = second_.data();
  for (uint32_t id = 0; id < m; ++id) {
    const unsigned char* record = records_[id];
    keys[id] = {EightBytes(record, 0), id, static_cast<uint32_t>(Length(record))};
    second[id] = EightBytes(record, 8);
  }
  unsigned char* common = common_.data();
  SortTexts(keys, scratch_.data(), m, 0, second, common);
  for (uint32_t r = 0; r < m; ++r) {
    rankOf_[keys[r].id] = r;
    recordAt_[r] = records_[keys[r].id];
  }
  for (size_t i = 0; i < ids_.size(); ++i) ids_[i] = rankOf_[ids_[i]];

  // The texts that begin with a text follow it. A stack holds the chain of
  // texts that begin the previous one; those of them no longer than what
  // the previous and the current text share begin the current one too. The
  // empty text begins no other: it equals only itself.
  uint32_t chain[kLongestText + 1];
  size_t depth = 0;
  for (uint32_t r = 0; r < m; ++r) {
    if (r > 0)
      while (depth > 0 && keys[chain[depth - 1]].length > common[r]) end_[chain[--depth]] = r - 1;
    if (keys[r].length == 0)
      end_[r] = r;
    else
      chain[depth++] = r;
  }
  while (depth > 0) end_[chain[--depth]] = static_cast<uint32_t>(m - 1);
}

template <typename Node>
void RankedList<Node>::DropRankScratch() {
  sortKeys_.Release();
  scratch_.Release();
  second_.Release();
  common_.Release();
  records_.Release();  // the texts are found by rank from now on
}

template <typename Node>
bool RankedList<Node>::Rank() {
  if (!TakeRankMemory()) return false;
  SortAndRank();
  DropRankScratch();
  return true;
}

template <typename Node>
uint8_t RankedList<Node>::Insert(size_t rank, Site site) {
  counts_[rank] = 1;
  occupied_.Insert(rank);
  cursor_ = rank;
  if (rank < head_) head_ = rank;
  ++nodes_;
  return site;
}

template <typename Node>
void RankedList<Node>::Hit(size_t rank) {
  ++counts_[rank];
  cursor_ = rank;
}

// The walk from the cursor, on ranks. A text below the cursor walks
// backwards to the highest node at most end[r]: a node that the text begins,
// or one that begins the text, counts it; any other lies below the text and
// the text goes after it. A text above walks forwards: first to the node just
// below r, which counts it when it begins the text, then to the lowest node
// from r on, which counts it when the text begins it; else the text goes
// before that node, or last.
template <typename Node>
uint8_t RankedList<Node>::Step(size_t r) {
  if (nodes_ == 0) {
    head_ = r;
    return Insert(r, kStart);
  }
  const size_t c = cursor_;
  if ((c <= r && r <= end_[c]) || (r < c && c <= end_[r])) {
    ++counts_[c];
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
void RankedList<Node>::Walk(const uint32_t* ranks, size_t n, uint8_t* sites) {
  constexpr size_t kAhead = 16;
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) FetchRank(ranks[i + kAhead]);
    sites[i] = Step(ranks[i]);
  }
}

template <typename Node>
void RankedList<Node>::MakeNode(uint32_t rank, uint8_t site) {
  void* block = GetPlatform().Allocate(sizeof(Node));
  if (block == nullptr) {
    const char* const markers[] = {startMarker_, markers_.ringOfOne, markers_.newHead, markers_.afterMovingBack,
                                   markers_.newLast};
    OutOfMemoryStop(markers[site - kStart]);
  }
  nodeAt_[rank] = static_cast<Node*>(block);
}

template <typename Node>
Node* RankedList<Node>::FillNode(size_t rank) {
  const unsigned char* record = recordAt_[rank];
  Node* node = new (nodeAt_[rank]) Node{};
  std::memcpy(node->text, Spelling(record), Length(record));  // the rest of the field is zero
  node->count = 1;
  return node;
}

template <typename Node>
void RankedList<Node>::PointAtWalk() {
  if (nodes_ == 0) return;
  list_->head = nodeAt_[head_];
  list_->cursor = nodeAt_[cursor_];
}

template <typename Node>
void RankedList<Node>::Count(uint32_t rank) {
  if (uint8_t site = Step(rank)) {
    MakeNode(rank, site);
    FillNode(rank);
  }
  PointAtWalk();
}

template <typename Node>
void RankedList<Node>::Finish() {
  TakeOrder();
  LinkRing();
}

template <typename Node>
void RankedList<Node>::TakeOrder() {
  if (nodes_ == 0) return;
  if (list_->order != nullptr && list_->order->size < nodes_) {
    // Counted further since the last Finish: a larger order.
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
void RankedList<Node>::LinkRing() {
  if (nodes_ == 0) return;
  void** order = list_->order != nullptr ? list_->order->nodes : nullptr;
  uint64_t* counts = list_->order != nullptr ? list_->order->counts : nullptr;
  RingBuilder<Node> ring;
  size_t placed = 0;
  auto place = [&](size_t rank) {
    Node* node = FillNode(rank);
    node->count = counts_[rank];
    ring.Append(node);
    if (order != nullptr) {
      order[placed] = node;
      counts[placed] = node->count;
    }
    ++placed;
  };
  // The nodes and their texts lie all over memory: each is fetched some
  // nodes ahead of its place, in rank order.
  constexpr size_t kAhead = 16;
  size_t ahead[kAhead];
  size_t seen = 0;
  const uint64_t* bits = occupied_.Bits();
  for (size_t word = 0; word * 64 < occupied_.size(); ++word) {
    for (uint64_t w = bits[word]; w != 0; w &= w - 1) {
      const size_t rank = word * 64 + static_cast<size_t>(__builtin_ctzll(w));
      __builtin_prefetch(nodeAt_[rank], 1);
      __builtin_prefetch(recordAt_[rank]);
      if (seen >= kAhead) place(ahead[seen % kAhead]);
      ahead[seen++ % kAhead] = rank;
    }
  }
  for (size_t i = seen > kAhead ? seen - kAhead : 0; i < seen; ++i) place(ahead[i % kAhead]);
  list_->head = ring.Close();
  list_->cursor = nodeAt_[cursor_];
}

template class RankedList<TallyNode>;
template class RankedList<NameTallyNode>;

BoardTally::BoardTally()
    : subjects_(&SubjectTally, kSubjectTextSize, kSubjectMarkers, kStartMarkers[0]),
      authors_(&AuthorTally, kNameTextSize, kAuthorMarkers, kStartMarkers[1]),
      recipients_(&RecipientTally, kNameTextSize, kRecipientMarkers, kStartMarkers[2]) {}

void BoardTally::Expect(size_t headers) {
  subjects_.Expect(headers);
  authors_.Expect(headers);
  recipients_.Expect(headers);
  // Threads pay for themselves only with thousands of headers.
  constexpr size_t kHeadersForThreads = 4096;
  sideBySide_ = headers >= kHeadersForThreads && taken_ == 0;
}

bool BoardTally::Add(const char* subject, const char* author, const char* recipient) {
  uint8_t fields[3][kSubjectTextSize];
  auto field = [](const char* text, size_t fieldSize, uint8_t* to) {
    const size_t length = strnlen(text, fieldSize - 1);
    to[0] = static_cast<uint8_t>(length);
    std::memcpy(to + 1, text, length);
    return to;
  };
  return AddFields(field(subject, kSubjectTextSize, fields[0]), field(author, kNameTextSize, fields[1]),
                   field(recipient, kNameTextSize, fields[2]));
}

bool BoardTally::AddFields(const uint8_t* subject, const uint8_t* author, const uint8_t* recipient) {
  if (chunks_.size() == 0 && !chunks_.Resize((sideBySide_ ? kChunks : 1) * kChunkHeaders)) return false;
  HeaderFields& to = Chunk(handedOn_)[filled_];
  std::memcpy(to.subject, subject, sizeof to.subject);
  std::memcpy(to.author, author, sizeof to.author);
  std::memcpy(to.recipient, recipient, sizeof to.recipient);
  ++taken_;
  return ++filled_ < kChunkHeaders || HandOn();
}

bool BoardTally::Take(int list, const HeaderFields* headers, size_t n) {
  const uint8_t* first = reinterpret_cast<const uint8_t*>(headers);
  switch (list) {
    case 0:
      return subjects_.TakeFields(first + offsetof(HeaderFields, subject), sizeof(HeaderFields), n);
    case 1:
      return authors_.TakeFields(first + offsetof(HeaderFields, author), sizeof(HeaderFields), n);
    default:
      return recipients_.TakeFields(first + offsetof(HeaderFields, recipient), sizeof(HeaderFields), n);
  }
}

void BoardTally::TakeChunks(int list) {
  for (size_t chunk = 0;; ++chunk) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return handedOn_ > chunk || closing_; });
    if (handedOn_ <= chunk) return;  // closing, and every chunk taken
    const size_t n = chunkSize_[chunk % kChunks];
    lock.unlock();
    // After a failure the chunks are still taken, with nothing done, so
    // that the reading never waits for them in vain.
    if (!failed_ && !Take(list, Chunk(chunk), n)) failed_ = true;
    lock.lock();
    takenBy_[list] = chunk + 1;
    changed_.notify_all();
  }
}

void BoardTally::StartThreads() {
  try {
    for (int list = 0; list < 3; ++list) threads_[list] = std::thread(&BoardTally::TakeChunks, this, list);
  } catch (const std::system_error&) {  // without threads: the lists take the chunks on this one
    StopThreads();
    closing_ = false;
    sideBySide_ = false;
  }
}

void BoardTally::StopThreads() {
  if (!threads_[0].joinable() && !threads_[1].joinable() && !threads_[2].joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
    changed_.notify_all();
  }
  for (std::thread& thread : threads_)
    if (thread.joinable()) thread.join();
}

bool BoardTally::HandOn() {
  if (filled_ == 0) return !failed_;
  if (sideBySide_ && !threads_[0].joinable() && filled_ == kChunkHeaders) StartThreads();
  if (!threads_[0].joinable()) {
    for (int list = 0; list < 3; ++list)
      if (!failed_ && !Take(list, Chunk(handedOn_), filled_)) failed_ = true;
    filled_ = 0;
    return !failed_;
  }
  {
    std::unique_lock<std::mutex> lock(mutex_);
    chunkSize_[handedOn_ % kChunks] = filled_;
    ++handedOn_;
    changed_.notify_all();
    // The next chunk to fill is free once every list has taken what it held.
    changed_.wait(lock, [this] { return std::min({takenBy_[0], takenBy_[1], takenBy_[2]}) + kChunks > handedOn_; });
  }
  filled_ = 0;
  if (failed_) {  // the run stops: nothing more to take
    StopThreads();
    sideBySide_ = false;
  }
  return !failed_;
}

bool BoardTally::Close() {
  const bool handedOn = HandOn();
  StopThreads();
  sideBySide_ = false;
  chunks_.Release();
  return handedOn && !failed_;
}

bool BoardTally::Rank() {
  if (!Close() || !subjects_.TakeRankMemory() || !authors_.TakeRankMemory() || !recipients_.TakeRankMemory())
    return false;
  for (WorkArray<uint8_t>& sites : sites_)
    if (!sites.Resize(headers())) return false;
  // The lists are sorted side by side where there are enough texts to pay
  // for the threads; the sorting touches nothing but its own list's memory.
  constexpr size_t kTextsForThreads = 8192;
  RunSideBySide(subjects_.distinct() + authors_.distinct() + recipients_.distinct() >= kTextsForThreads,
           [this] { subjects_.SortAndRank(); }, [this] { authors_.SortAndRank(); },
           [this] { recipients_.SortAndRank(); });
  subjects_.DropRankScratch();
  authors_.DropRankScratch();
  recipients_.DropRankScratch();
  return true;
}

void BoardTally::WalkUpTo(size_t end) {
  if (end <= walked_) return;
  const size_t n = end - walked_;
  constexpr size_t kHeadersForThreads = 4096;
  RunSideBySide(
      n >= kHeadersForThreads,
      [&] { subjects_.Walk(subjects_.ids().data() + walked_, n, sites_[0].data() + walked_); },
      [&] { authors_.Walk(authors_.ids().data() + walked_, n, sites_[1].data() + walked_); },
      [&] { recipients_.Walk(recipients_.ids().data() + walked_, n, sites_[2].data() + walked_); });
  walked_ = end;
}

void BoardTally::MakeNodesUpTo(size_t end) {
  const uint32_t* ranks[3] = {subjects_.ids().data(), authors_.ids().data(), recipients_.ids().data()};
  const uint8_t* sites[3] = {sites_[0].data(), sites_[1].data(), sites_[2].data()};
  for (; counted_ < end; ++counted_) {
    const size_t h = counted_;
    if (sites[0][h]) subjects_.MakeNode(ranks[0][h], sites[0][h]);
    if (sites[1][h]) authors_.MakeNode(ranks[1][h], sites[1][h]);
    if (sites[2][h]) recipients_.MakeNode(ranks[2][h], sites[2][h]);
  }
}

void BoardTally::CountUpTo(size_t end) {
  const size_t from = counted_;
  WalkUpTo(end);
  MakeNodesUpTo(end);
  if (walked_ != end) return;
  // The lists as the walk leaves them, with the new nodes' texts.
  const uint32_t* ranks[3] = {subjects_.ids().data(), authors_.ids().data(), recipients_.ids().data()};
  for (size_t h = from; h < end; ++h) {
    if (sites_[0][h]) subjects_.FillNode(ranks[0][h]);
    if (sites_[1][h]) authors_.FillNode(ranks[1][h]);
    if (sites_[2][h]) recipients_.FillNode(ranks[2][h]);
  }
  subjects_.PointAtWalk();
  authors_.PointAtWalk();
  recipients_.PointAtWalk();
}

void BoardTally::Finish() {
  subjects_.TakeOrder();
  authors_.TakeOrder();
  recipients_.TakeOrder();
  constexpr size_t kNodesForThreads = 4096;
  RunSideBySide(
      subjects_.nodes() + authors_.nodes() + recipients_.nodes() >= kNodesForThreads, [this] { subjects_.LinkRing(); },
      [this] { authors_.LinkRing(); }, [this] { recipients_.LinkRing(); });
}
