// Rows keyed by a text, numbered in the order their keys are first seen:
// the pairs, authors, programs and origins of the optional sections, whose
// equal figures keep that order when ranked.
#ifndef STATS_FIRST_SEEN_H_
#define STATS_FIRST_SEEN_H_

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class FirstSeenRows {
 public:
  // The row of `key`: a new one, numbered size() - 1, when the key is new
  // (*isNew then true).
  size_t Row(std::string_view key, bool* isNew) {
    // Looked up by the view: a key is copied only when it is new.
    auto found = rows_.find(key);
    *isNew = found == rows_.end();
    if (*isNew) found = rows_.emplace(std::string(key), rows_.size()).first;
    return found->second;
  }
  size_t size() const { return rows_.size(); }

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
  };
  std::unordered_map<std::string, size_t, Hash, std::equal_to<>> rows_;
};

// The row numbers 0 to counts.size() - 1 ordered by count, highest first,
// equal counts in row order.
std::vector<size_t> RankRows(const std::vector<uint64_t>& counts);

// `text` with A to Z folded, the key of a whole name.
std::string FoldedKey(std::string_view text);

#endif  // STATS_FIRST_SEEN_H_
