// Who writes to whom: author-to-recipient pairs keyed by both whole names
// with A to Z folded ("Al" and "All" are two names here), each shown in the
// spelling of its first header. The pairs are found through an open table of
// twice their number of slots at most, by their names or by ids the names
// were given ahead; each distinct pair's names are kept once, in pieces of
// working memory that never move, or are those of records kept with the
// tally: memory in proportion to the distinct pairs, taken from the
// platform's workspace a piece at a time, on whatever thread counts them.
#ifndef STATS_PAIRS_H_
#define STATS_PAIRS_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "stats/first_seen.h"  // RankRows
#include "stats/text_table.h"  // TakenIds
#include "stats/work_memory.h"

class PairTally {
 public:
  // Small pieces of memory at first: one of many boards' tallies at once
  // costs its pairs, not a large piece each.
  PairTally() { names_.StartSmall(); }
  PairTally(const PairTally&) = delete;
  PairTally& operator=(const PairTally&) = delete;

  // A pair as counted: the two names as first spelt, in code page 437 as
  // the header holds them, each followed by a zero byte in the tally's
  // memory, where they stay as long as the tally.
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
  // AddFields for `n` records of `stride` bytes each, in order, whose name
  // fields lie `fromOffset` and `toOffset` bytes into each: the table's
  // places of the records ahead are fetched while one is counted.
  void AddFieldsOf(const uint8_t* records, size_t n, size_t stride, size_t fromOffset, size_t toOffset);
  // AddFieldsOf for records whose names were given ids ahead by two text
  // tables (stats/text_table.h) of names of kNameCapacity characters at
  // most, the authors' and the recipients', in the records' order: equal
  // ids for equal names as this tally keys them. A name is read only when
  // its pair is new; a name new to its table (it gets the next id), or
  // spelt as when it was, is that of its record, which is not copied: the
  // records must stay until KeepRecords, or as long as the tally's pairs
  // are read.
  // REQUIRES: every pair of the tally counted by ids, from the first of the
  // tables' texts on; or none.
  void AddIdsOf(const uint8_t* records, size_t n, size_t stride, size_t fromOffset, size_t toOffset,
                const TakenIds& fromIds, const TakenIds& toIds);
  // Keeps the tables' records the pairs found by ids may be spelt in: the
  // memory of the two arenas is the tally's from now on, and they are left
  // empty.
  void KeepRecords(ByteArena* fromRecords, ByteArena* toRecords);
  // The distinct pairs, numbered in the order they first occur.
  size_t size() const { return entries_.size(); }
  Pair pair(size_t i) const {
    const Entry& entry = entries_[i];
    return {std::string_view(entry.from, LengthOf(entry.from)), std::string_view(entry.to, LengthOf(entry.to)),
            entry.count};
  }
  // Indexes into the pairs, most frequent first, ties in the order the
  // pairs first occur.
  std::vector<size_t> Ranked() const;
  // Ranks the pairs counted so far now, so that Ranked gives them without
  // ranking again until the next pair is counted.
  void Rank();

 private:
  // A slot of the open table: its pair's index + 1 (0 when free) and the
  // high half of the pair's hash, which settles nearly every slot without
  // comparing names.
  struct Slot {
    uint32_t row;
    uint32_t hashHigh;
  };
  // A pair: its count, its hash, and its names. Each name is preceded by
  // its length byte and followed by at least one zero byte, as in a text
  // table's record; names kept by the tally are each zero beyond its end up
  // to the end of its last word. A pair made from records need not read
  // them until its names are read.
  struct Entry {
    uint64_t count;
    uint64_t hash;  // by ids: one to one with them
    const char* from;
    const char* to;
  };
  static size_t LengthOf(const char* name) { return static_cast<unsigned char>(name[-1]); }
  static size_t WordsOf(size_t length) { return length / 8 + 1; }  // with the zero byte after
  // A pair's key worked out from its names: the names as read, their
  // folded words (the author's, then the recipient's) and the hash.
  struct Key {
    const char* from;
    const char* to;
    uint64_t hash;
    uint8_t fromLength;
    uint8_t toLength;
    uint8_t fromWords;
    uint8_t words;
    uint64_t word[2 * ((kNameCapacity + 7) / 8)];
  };
  // The key of the names at `from` and `to` (40 bytes readable after each),
  // of lengths at most kNameCapacity.
  static void MakeKey(const char* from, size_t fromLength, const char* to, size_t toLength, Key* key);
  static void MakeFieldsKey(const uint8_t* fromField, const uint8_t* toField, Key* key);
  // Counts the pair of `key`. Out of memory throws std::bad_alloc.
  void Count(const Key& key);
  // Counts the pair of the ids `fromId` and `toId`, whose hash is `hash`,
  // of a record whose name fields are `fromField` and `toField`.
  void CountIds(uint64_t hash, uint32_t fromId, uint32_t toId, const uint8_t* fromField, const uint8_t* toField,
                const TakenIds& fromIds, const TakenIds& toIds);
  // A new pair of `hash` and of the names at `from` and `to`, which stay as
  // long as the tally, in the free slot `slot`.
  void AddNew(Slot& slot, uint64_t hash, const char* from, const char* to);
  // The bytes of a name as the tally keeps it, after its length byte, in
  // whole words with a zero byte after it.
  const char* KeepName(const char* name, size_t length);
  void Grow();

  WorkArray<Entry> entries_;  // by pair
  WorkArray<Slot> slots_;     // a power of two in size, at most half full
  ByteArena names_;           // the entries' names kept by the tally
  ByteArena records_[2];      // KeepRecords
  // Counting by ids: the authors' and the recipients' records by id, as
  // given so far; a name of the next id is new to its table. A pair's name
  // spelt as its record is the record's, not a copy.
  WorkArray<const unsigned char*> idRecords_[2];
  std::vector<size_t> ranked_;  // Ranked, when rankedValid_
  bool rankedValid_ = false;
};

#endif  // STATS_PAIRS_H_
