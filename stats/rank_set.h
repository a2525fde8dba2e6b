// A set of ranks 0 to size - 1: one bit a rank, with a summary above it
// (bit i of a level is set when word i of the level below holds a rank), so
// that the next rank above or below any place is found in a few words.
#ifndef STATS_RANK_SET_H_
#define STATS_RANK_SET_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "stats/work_memory.h"

class RankSet {
 public:
  static constexpr size_t kNone = static_cast<size_t>(-1);

  // An empty set of `size` ranks. False when no memory is left.
  bool Init(size_t size) {
    size_ = size;
    levels_ = 0;
    size_t words = 0;
    size_t bits = size == 0 ? 1 : size;
    for (;;) {
      size_t levelWords = (bits + 63) / 64;
      if (levels_ == kMaxLevels) return false;
      start_[levels_++] = words;
      words += levelWords;
      if (levelWords == 1) break;
      bits = levelWords;
    }
    if (!words_.Resize(words)) return false;
    std::memset(words_.data(), 0, words * sizeof(uint64_t));
    return true;
  }

  void Insert(size_t rank) {
    for (int level = 0; level < levels_; ++level) {
      uint64_t& word = Word(level, rank >> 6);
      bool wasEmpty = word == 0;
      word |= uint64_t{1} << (rank & 63);
      if (!wasEmpty) return;  // the levels above know this word already
      rank >>= 6;
    }
  }

  bool Contains(size_t rank) const { return rank < size_ && (Word(0, rank >> 6) >> (rank & 63) & 1) != 0; }

  // The lowest rank in the set that is at least `from`; kNone when none is.
  size_t Successor(size_t from) const {
    if (from >= size_) return kNone;
    size_t at = from;
    int level = 0;
    for (;;) {
      uint64_t bits = Word(level, at >> 6) & (~uint64_t{0} << (at & 63));
      if (bits != 0) {
        at = (at & ~size_t{63}) | static_cast<size_t>(__builtin_ctzll(bits));
        break;
      }
      if (level + 1 == levels_) return kNone;
      at = (at >> 6) + 1;
      ++level;
      if (at >> 6 >= Words(level)) return kNone;
    }
    for (; level > 0; --level) at = at << 6 | static_cast<size_t>(__builtin_ctzll(Word(level - 1, at)));
    return at;
  }

  // The highest rank in the set that is at most `upTo`; kNone when none is.
  size_t Predecessor(size_t upTo) const {
    if (size_ == 0) return kNone;
    size_t at = upTo < size_ ? upTo : size_ - 1;
    int level = 0;
    for (;;) {
      unsigned shift = 63 - static_cast<unsigned>(at & 63);
      uint64_t bits = Word(level, at >> 6) << shift;  // the bits up to `at`, at the top
      if (bits != 0) {
        at = at - static_cast<size_t>(__builtin_clzll(bits));
        break;
      }
      if (level + 1 == levels_ || at >> 6 == 0) return kNone;
      at = (at >> 6) - 1;
      ++level;
    }
    for (; level > 0; --level) at = at << 6 | static_cast<size_t>(63 - __builtin_clzll(Word(level - 1, at)));
    return at;
  }

  // The level-0 words, for a walk over every rank in order.
  const uint64_t* Bits() const { return words_.data(); }
  size_t size() const { return size_; }

 private:
  static constexpr int kMaxLevels = 12;

  uint64_t& Word(int level, size_t index) { return words_[start_[level] + index]; }
  const uint64_t& Word(int level, size_t index) const { return words_[start_[level] + index]; }
  size_t Words(int level) const { return (level + 1 < levels_ ? start_[level + 1] : words_.size()) - start_[level]; }

  WorkArray<uint64_t> words_;
  size_t start_[kMaxLevels] = {};
  int levels_ = 0;
  size_t size_ = 0;
};

#endif  // STATS_RANK_SET_H_
