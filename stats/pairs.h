// Who writes to whom: author-to-recipient pairs keyed by both whole names
// with A to Z folded ("Al" and "All" are two names here), each shown in the
// spelling of its first header.
#ifndef STATS_PAIRS_H_
#define STATS_PAIRS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "stats/first_seen.h"

class PairTally {
 public:
  struct Pair {
    std::string from;
    std::string to;
    uint64_t count = 0;
  };

  // Counts one header of `from` to `to` (code page 437, as the header holds them).
  void Add(std::string_view from, std::string_view to);
  const std::vector<Pair>& pairs() const { return pairs_; }
  // Indexes into pairs(), most frequent first, ties in the order the pairs
  // first occur.
  std::vector<size_t> Ranked() const;

 private:
  FirstSeenRows index_;
  std::vector<Pair> pairs_;
  std::string key_;  // reused for each header's key
};

#endif  // STATS_PAIRS_H_
