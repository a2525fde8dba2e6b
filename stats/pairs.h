// Who writes to whom: author-to-recipient pairs keyed by both whole names
// with A to Z folded ("Al" and "All" are two names here), each shown in the
// spelling of its first header. The index holds each distinct pair's folded
// key once, as eight-byte words in one growing array, its names in another
// and a slot per pair in an open table of twice their number at most:
// memory in proportion to the distinct pairs, and no allocation of its own
// for any pair.
#ifndef STATS_PAIRS_H_
#define STATS_PAIRS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "stats/first_seen.h"  // RankRows

class PairTally {
 public:
  // A pair as counted: the two names as first spelt, in code page 437 as
  // the header holds them, each followed by a zero byte in the tally's
  // memory; valid until the next pair is counted.
  struct Pair {
    std::string_view from;
    std::string_view to;
    uint64_t count = 0;
  };

  // The longest name a pair keeps; longer ones are cut.
  static constexpr size_t kNameCapacity = 35;

  // Counts one header of `from` to `to` (code page 437, as the header holds them).
  void Add(std::string_view from, std::string_view to);
  // The same for a header's two name fields, each a length byte (above 35
  // counts as 35) and the name, which ends at a zero byte. The names are
  // read eight bytes at a time, straight from the header.
  // REQUIRES: 40 bytes can be read after each field's length byte.
  void AddFields(const uint8_t* fromField, const uint8_t* toField);
  // The distinct pairs, numbered in the order they first occur.
  size_t size() const { return entries_.size(); }
  Pair pair(size_t i) const {
    const Entry& entry = entries_[i];
    const char* from = names_.data() + entry.names;
    return {std::string_view(from, entry.fromLength), std::string_view(from + entry.fromLength + 1, entry.toLength),
            entry.count};
  }
  // Indexes into the pairs, most frequent first, ties in the order the
  // pairs first occur.
  std::vector<size_t> Ranked() const;
  // Ranks the pairs counted so far now, so that Ranked gives them without
  // ranking again until the next pair is counted.
  void Rank();

 private:
  // A slot of the open table: the key's hash and its pair's index + 1; 0
  // when free.
  struct Slot {
    uint64_t hash = 0;
    uint32_t row = 0;
  };
  // A pair: its count, where its key is in keyWords_ (the author's words,
  // then the recipient's, each name's last word zero beyond its end), and
  // where its names are in names_.
  struct Entry {
    uint64_t count;
    uint32_t key;
    uint32_t names;
    uint8_t fromLength;
    uint8_t toLength;
  };
  // Counts the pair of the names at `from` and `to` (40 bytes readable
  // after each), of lengths at most kNameCapacity.
  void AddNames(const char* from, size_t fromLength, const char* to, size_t toLength);
  void Grow();

  std::vector<Entry> entries_;      // by pair
  std::vector<uint64_t> keyWords_;  // the folded keys one after the other
  std::string names_;               // each pair's names, each ending in a zero byte
  std::vector<Slot> slots_;         // a power of two in size, at most half full
  std::vector<size_t> ranked_;      // Ranked, when rankedValid_
  bool rankedValid_ = false;
};

#endif  // STATS_PAIRS_H_
