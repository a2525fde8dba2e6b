// Who writes to whom: author-to-recipient pairs keyed by both whole names
// with A to Z folded ("Al" and "All" are two names here), each shown in the
// spelling of its first header. The index holds each distinct pair's folded
// key once, in one growing buffer, and a slot per pair in an open table of
// twice their number at most: memory in proportion to the distinct pairs,
// and no allocation for a pair seen before.
#ifndef STATS_PAIRS_H_
#define STATS_PAIRS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "stats/first_seen.h"  // RankRows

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
  // A slot of the open table: the key's hash and its pair's index + 1; 0
  // when free.
  struct Slot {
    uint64_t hash = 0;
    uint32_t row = 0;
  };
  void Grow();

  std::vector<Pair> pairs_;
  std::vector<size_t> keyStart_;  // by pair: where its key starts in keys_; its end is the next one's start
  std::string keys_;              // the folded keys one after the other
  std::vector<Slot> slots_;       // a power of two in size, at most half full
  std::string key_;               // reused for each header's key
};

#endif  // STATS_PAIRS_H_
