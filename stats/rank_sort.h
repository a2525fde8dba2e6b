// The ranks of a list's distinct texts: the texts sorted by their folded
// bytes, each text before its extensions, so that all texts that begin
// with the text of rank r follow it without a gap, up to a rank end[r].
// The sort is a radix sort on eight bytes at a time and runs in a bounded
// stack whatever the texts: its levels are an explicit stack of at most
// kLevels entries, and its counts lie in working memory.
#ifndef STATS_RANK_SORT_H_
#define STATS_RANK_SORT_H_

#include <cstddef>
#include <cstdint>

#include "stats/text_table.h"
#include "stats/work_memory.h"

class TextRanks {
 public:
  // What the sort needs of each distinct text.
  struct SortKey {
    uint64_t bytes;  // eight folded bytes of the text, at the sort's depth
    uint32_t id;
    uint32_t length;
  };

  // Takes the working memory to rank `m` texts. False when none is left
  // (what was taken stays until Release or the next call).
  bool TakeMemory(size_t m);
  // Sorts the `m` records of TakeMemory (by id), and sets rankOf(), end()
  // and recordAt(). Allocates nothing and calls on nothing outside this
  // object, so several lists may be ranked in parallel.
  // REQUIRES: TakeMemory(m) succeeded; the records distinct folded texts.
  void Sort(const unsigned char* const* records);
  // Gives back what only the sort and rankOf() needed; end() and
  // recordAt() stay. The keys' memory is left in spareKeys() for the walk.
  void DropSortMemory();
  // Gives back all memory.
  void Release();

  size_t size() const { return size_; }
  const uint32_t* rankOf() const { return rankOf_.data(); }  // by id, until DropSortMemory
  const uint32_t* end() const { return end_.data(); }        // by rank
  const unsigned char* recordAt(size_t rank) const { return recordAt_[rank]; }
  WorkArray<SortKey>& spareKeys() { return keys_; }

 private:
  // Texts are at most kSubjectTextSize - 1 bytes, eight bytes a level.
  static constexpr size_t kLevels = (kSubjectTextSize - 1 + 7) / 8 + 1;
  void SortTexts(const unsigned char* const* records);
  void SetEnds();

  size_t size_ = 0;
  WorkArray<SortKey> keys_, scratch_;
  WorkArray<uint64_t> second_;                // by id, the folded bytes 8 to 15 of each text
  WorkArray<unsigned char> common_;           // by rank, the bytes each text shares with the one before
  WorkArray<uint32_t> counts_;                // the radix passes' counts
  WorkArray<uint32_t> rankOf_;                // by id, in the scratch's memory
  WorkArray<const unsigned char*> recordAt_;  // by rank, in the second bytes' memory
  WorkArray<uint32_t> end_;                   // by rank
};

#endif  // STATS_RANK_SORT_H_
