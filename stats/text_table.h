// The distinct texts of one tally list, interned: each text taken is cut to
// the list's capacity, folded (A to Z as a to z, FoldByte) and hashed, and
// gets the id of its folded form, new ids counting up from 0 in the order
// first seen. The first spelling of each folded text is kept as its record.
#ifndef STATS_TEXT_TABLE_H_
#define STATS_TEXT_TABLE_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "stats/tally.h"
#include "stats/work_memory.h"
#include "text/ascii_case.h"

// A distinct text's record: its length byte, its first spelling, then zeros
// up to eight bytes past its end, so that eight bytes can be read from any
// place within it. Records never move until the table is released.
inline size_t RecordLength(const unsigned char* record) { return record[0]; }
inline const char* RecordSpelling(const unsigned char* record) { return reinterpret_cast<const char*>(record + 1); }

// The eight folded bytes of a record's text from `from` on as a number, the
// first byte highest, zeros beyond the end: numbers compare as the bytes do.
inline uint64_t RecordEightBytes(const unsigned char* record, size_t from) {
  if (from >= RecordLength(record)) return 0;
  uint64_t word;
  std::memcpy(&word, record + 1 + from, 8);  // within the record's zeros
  if constexpr (std::endian::native == std::endian::little) return __builtin_bswap64(FoldEight(word));
  return FoldEight(word);
}

// The ids a table gave a run of the texts it took, for work beside the
// table: ids[i] that of the run's text i; and the records of the texts
// first seen in the run, newRecords[id - firstNew] that of each id from
// firstNew on (the ids before firstNew were given before the run).
struct TakenIds {
  const uint32_t* ids = nullptr;
  const unsigned char* const* newRecords = nullptr;
  size_t firstNew = 0;
};

class TextTable {
 public:
  // A table for texts of at most `textSize` - 1 characters.
  explicit TextTable(size_t textSize) : textSize_(textSize) {}

  // Room for `texts` texts taken, as many distinct, without growing; a
  // hint, whose memory may be refused (the table then grows as it goes).
  void Expect(size_t texts);
  // Takes the texts of `n` fields, each a length byte, then the text (a
  // length above the list's capacity counts as the capacity, and the text
  // ends at a zero byte), `stride` bytes apart; their ids go to ids(), after
  // those taken before. False when no working memory is left; the ids of
  // the fields taken before the refusal stay.
  bool TakeFields(const uint8_t* fields, size_t stride, size_t n);

  // The ids of the texts taken, in order (ranks after RenumberIds).
  const WorkArray<uint32_t>& ids() const { return ids_; }
  size_t distinct() const { return records_.size(); }
  // The record of id `id`, until ReleaseRecords.
  const unsigned char* const* records() const { return records_.data(); }

  // Keeps the records in small pieces of memory at first: for one of many
  // tables filled at once. Before the first text only.
  void StartSmall() { arena_.StartSmall(); }

  // Gives back the search index: no text can be taken after it.
  void ReleaseIndex() { slots_.Release(); }
  // Replaces each id in ids() by newId[id].
  void RenumberIds(const uint32_t* newId);
  // Gives back the records by id; the records themselves stay.
  void ReleaseRecords() { records_.Release(); }
  // Hands the records' memory to `keeper`, empty, which keeps them from
  // then on. The table takes no text after it, and reads no record.
  void HandOverRecords(ByteArena* keeper) { keeper->Swap(arena_); }

 private:
  // A text on its way in: cut to the list's capacity, folded and hashed.
  struct PendingText {
    uint64_t hash;
    uint32_t length;
    char spelling[kSubjectTextSize + 16];  // as given, then at least 16 zeros
  };
  void Prepare(const char* text, size_t length, PendingText* pending) const;
  // Room in the index for `more` new texts. False when no memory is left.
  bool MakeRoom(size_t more);
  bool GrowIndex(size_t size);
  void Prefetch(const PendingText& pending) const;
  // The id of the text's folded form, new when it was not seen before;
  // kNoMemory when no working memory is left.
  static constexpr uint32_t kNoMemory = UINT32_MAX;
  uint32_t Intern(const PendingText& pending);

  size_t textSize_;
  static constexpr size_t kPending = 16;  // texts whose index places are prefetched together
  PendingText pending_[kPending];
  WorkArray<uint32_t> ids_;                  // by text taken
  WorkArray<const unsigned char*> records_;  // by id
  WorkArray<uint64_t> slots_;                // hash (high half) and id + 1 (low half); 0 is free
  ByteArena arena_;
};

#endif  // STATS_TEXT_TABLE_H_
