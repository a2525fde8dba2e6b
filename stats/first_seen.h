// Rows keyed by a text, numbered in the order their keys are first seen:
// the pairs, authors, programs and origins of the optional sections, whose
// equal figures keep that order when ranked.
#ifndef STATS_FIRST_SEEN_H_
#define STATS_FIRST_SEEN_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class FirstSeenRows {
 public:
  // The row of `key`: a new one, numbered size() - 1, when the key is new
  // (*isNew then true).
  size_t Row(std::string_view key, bool* isNew);
  size_t size() const { return hashes_.size(); }

 private:
  std::string_view KeyOf(size_t row) const {
    const size_t end = row + 1 < starts_.size() ? starts_[row + 1] : keys_.size();
    return std::string_view(keys_).substr(starts_[row], end - starts_[row]);
  }
  void Grow();

  // Looked up by the view in a table of open addressing, a power of two of
  // slots at most half full: a key is copied only when it is new, and a
  // look-up costs no division and, mostly, one slot. A slot holds its row
  // + 1 (0 for an empty slot) and the high half of the key's hash, which
  // settles nearly every slot without comparing keys.
  std::vector<uint64_t> slots_;
  std::vector<size_t> hashes_;  // each row's key's hash, for growing
  std::vector<size_t> starts_;  // where each row's key begins in keys_
  std::string keys_;            // the keys, one after the other
};

// The row numbers 0 to counts.size() - 1 ordered by count, highest first,
// equal counts in row order.
std::vector<size_t> RankRows(const std::vector<uint64_t>& counts);

// `text` with A to Z folded, the key of a whole name.
std::string FoldedKey(std::string_view text);

#endif  // STATS_FIRST_SEEN_H_
