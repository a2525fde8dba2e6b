// Rows keyed by a text, numbered in the order their keys are first seen:
// the pairs, authors, programs and origins of the optional sections, whose
// equal figures keep that order when ranked.
#ifndef STATS_FIRST_SEEN_H_
#define STATS_FIRST_SEEN_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "stats/work_memory.h"

// Both tables live in working memory (stats/work_memory.h), so that a
// worker may count into them.
class FirstSeenRows {
 public:
  // A row that could not be made: no working memory was left.
  static constexpr size_t kNoMemory = static_cast<size_t>(-1);

  // The row of `key`: a new one, numbered size() - 1, when the key is new
  // (*isNew then true); kNoMemory, the rows as they were, when a new row
  // finds no memory.
  size_t Row(std::string_view key, bool* isNew) { return Row(key, Hash(key), isNew); }
  // The same with the key's Hash, worked out beforehand (on a worker).
  size_t Row(std::string_view key, size_t hash, bool* isNew);
  // Eight bytes at a time, then mixed so that both the low bits (the slot)
  // and the high ones (the slot's tag) depend on every byte.
  static size_t Hash(std::string_view key) {
    uint64_t h = 0x9E3779B97F4A7C15u ^ key.size();
    size_t at = 0;
    for (; at + 8 <= key.size(); at += 8) {
      uint64_t word;
      std::memcpy(&word, key.data() + at, 8);
      h = (h ^ word) * 0xFF51AFD7ED558CCDu;
      h ^= h >> 32;
    }
    if (at < key.size()) {
      uint64_t word = 0;
      std::memcpy(&word, key.data() + at, key.size() - at);
      h = (h ^ word) * 0xC4CEB9FE1A85EC53u;
    }
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDu;
    h ^= h >> 33;
    return static_cast<size_t>(h);
  }
  size_t size() const { return hashes_.size(); }
  std::string_view KeyOf(size_t row) const {
    const size_t end = row + 1 < starts_.size() ? starts_[row + 1] : keys_.size();
    return end == starts_[row] ? std::string_view() : std::string_view(keys_.data() + starts_[row], end - starts_[row]);
  }

 private:
  // The slot of a new key of `hash`, the table grown first when it would
  // be more than half full; kNoMemory when it cannot grow.
  size_t FreeSlot(size_t hash);

  // Looked up by the view in a table of open addressing, a power of two of
  // slots at most half full: a key is copied only when it is new, and a
  // look-up costs no division and, mostly, one slot. A slot holds its row
  // + 1 (0 for an empty slot) and the high half of the key's hash, which
  // settles nearly every slot without comparing keys.
  WorkArray<uint64_t> slots_;
  WorkArray<size_t> hashes_;  // each row's key's hash, for growing
  WorkArray<size_t> starts_;  // where each row's key begins in keys_
  WorkArray<char> keys_;      // the keys, one after the other
};

// Rows keyed by a number, numbered in the order their numbers are first
// seen: a table of open addressing as above, of the numbers themselves.
class NumberRows {
 public:
  static constexpr size_t kNoMemory = FirstSeenRows::kNoMemory;

  // As FirstSeenRows::Row.
  size_t Row(uint64_t number, bool* isNew);
  size_t size() const { return numbers_.size(); }

 private:
  size_t SlotOf(uint64_t number) const { return static_cast<size_t>((number * 0x9E3779B97F4A7C15u) >> shift_); }
  bool Grow();

  WorkArray<uint32_t> slots_;    // row + 1; 0 for an empty slot
  WorkArray<uint64_t> numbers_;  // each row's number
  unsigned shift_ = 64 - 4;      // 64 less the bits of the slots' count
};

// The row numbers 0 to counts.size() - 1 ordered by count, highest first,
// equal counts in row order.
std::vector<size_t> RankRows(const std::vector<uint64_t>& counts);

// `text` with A to Z folded, the key of a whole name.
std::string FoldedKey(std::string_view text);

#endif  // STATS_FIRST_SEEN_H_
