#include "stats/rank_sort.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <utility>

namespace {

constexpr int kWideBits = 11;       // digits for many keys
constexpr int kNarrowBits = 8;      // digits for fewer, whose counts cost less to clear and sum
constexpr size_t kRadixFrom = 256;  // fewer keys: a comparison sort
constexpr size_t kWideFrom = 4096;  // keys from which digits are wide and a wide span is split first
constexpr size_t kParts = size_t{1} << kWideBits;
constexpr size_t kPassWords = ((64 + kWideBits - 1) / kWideBits) << kWideBits;  // the counts of every pass
constexpr size_t kCountWords = kPassWords + kParts + 1;                         // and the parts' starts

using SortKey = TextRanks::SortKey;

// Sorts by bits `low` to `high` of `bytes`, where alone the keys differ,
// ties in any order: by digits of kBits bits from the lowest, each digit a
// counting pass, skipping digits that all share. `counts`: kPassWords words.
template <int kBits>
void RadixSortBits(SortKey* keys, SortKey* scratch, size_t n, int low, int high, uint32_t* counts) {
  constexpr size_t kBuckets = size_t{1} << kBits;
  const int passes = (high - low) / kBits + 1;
  std::memset(counts, 0, static_cast<size_t>(passes) * kBuckets * sizeof(uint32_t));
  for (size_t i = 0; i < n; ++i)
    for (int p = 0; p < passes; ++p) ++counts[p * kBuckets + ((keys[i].bytes >> (low + p * kBits)) & (kBuckets - 1))];
  SortKey* from = keys;
  SortKey* to = scratch;
  for (int p = 0; p < passes; ++p) {
    const int shift = low + p * kBits;
    uint32_t* count = counts + p * kBuckets;
    if (count[(keys[0].bytes >> shift) & (kBuckets - 1)] == n) continue;  // one digit for all
    uint32_t at = 0;
    for (size_t d = 0; d < kBuckets; ++d) {
      uint32_t c = count[d];
      count[d] = at;
      at += c;
    }
    for (size_t i = 0; i < n; ++i) to[count[(from[i].bytes >> shift) & (kBuckets - 1)]++] = from[i];
    std::swap(from, to);
  }
  if (from != keys) std::memcpy(keys, from, n * sizeof(SortKey));
}

// The bits where the keys differ: none when `low` > `high`.
void VaryingBits(const SortKey* keys, size_t n, int* low, int* high) {
  uint64_t varying = 0;
  for (size_t i = 1; i < n; ++i) varying |= keys[i].bytes ^ keys[0].bytes;
  *low = varying == 0 ? 64 : std::countr_zero(varying);
  *high = varying == 0 ? -1 : 63 - std::countl_zero(varying);
}

// By `bytes`, ties in any order: a comparison sort for few keys, else a
// radix sort over the bits where the keys differ.
void SortRange(SortKey* keys, SortKey* scratch, size_t n, uint32_t* counts) {
  if (n < kRadixFrom) {
    std::sort(keys, keys + n, [](const SortKey& a, const SortKey& b) { return a.bytes < b.bytes; });
    return;
  }
  int low, high;
  VaryingBits(keys, n, &low, &high);
  if (low > high) return;
  if (n >= kWideFrom)
    RadixSortBits<kWideBits>(keys, scratch, n, low, high, counts);
  else
    RadixSortBits<kNarrowBits>(keys, scratch, n, low, high, counts);
}

// SortRange, where many keys whose bits differ over a wide span are first
// split by their highest differing bits and each part sorted by itself:
// texts that share their first bytes share more bits, and a part fits in
// the caches, where a pass over all keys does not.
void SortByBytes(SortKey* keys, SortKey* scratch, size_t n, uint32_t* counts) {
  int low = 0, high = 0;
  if (n >= kWideFrom) VaryingBits(keys, n, &low, &high);
  if (n < kWideFrom || high - low < 2 * kWideBits) {
    SortRange(keys, scratch, n, counts);
    return;
  }
  const int shift = high + 1 - kWideBits;
  uint32_t* starts = counts + kPassWords;
  uint32_t* at = counts;  // free until the parts are sorted
  std::memset(starts, 0, (kParts + 1) * sizeof(uint32_t));
  for (size_t i = 0; i < n; ++i) ++starts[((keys[i].bytes >> shift) & (kParts - 1)) + 1];
  for (size_t d = 1; d <= kParts; ++d) starts[d] += starts[d - 1];
  std::memcpy(at, starts, kParts * sizeof(uint32_t));
  for (size_t i = 0; i < n; ++i) scratch[at[(keys[i].bytes >> shift) & (kParts - 1)]++] = keys[i];
  std::memcpy(keys, scratch, n * sizeof(SortKey));
  for (size_t d = 0; d < kParts; ++d)
    if (starts[d + 1] - starts[d] > 1)
      SortRange(keys + starts[d], scratch + starts[d], starts[d + 1] - starts[d], counts);
}

}  // namespace

bool TextRanks::TakeMemory(size_t m) {
  size_ = m;
  if (m == 0) return true;
  return keys_.Resize(m) && scratch_.Resize(m) && second_.Resize(m) && common_.Resize(m) &&
         counts_.Resize(kCountWords) && end_.Resize(m);
}

// Sorts the texts that agree on their first 8 * depth bytes by the eight
// bytes after those (in `keys[].bytes`), then each run of equal bytes by the
// next eight, and so on: each text is read at most once a level, and no two
// whole texts are compared. Sets common[i], the bytes that text i shares
// with text i - 1. A text that ends within the bytes of a level has zeros
// beyond its end there and sorts before its extensions. The runs still to
// sort are kept on a stack of one entry a level: distinct texts of at most
// kSubjectTextSize - 1 bytes share fewer, so the levels end within kLevels.
void TextRanks::SortTexts(const unsigned char* const* records) {
  struct Level {
    size_t end;       // the level's texts end here
    size_t runStart;  // the run being scanned
    size_t next;      // the next text to look at
  };
  Level stack[kLevels];
  SortKey* keys = keys_.data();
  SortKey* scratch = scratch_.data();
  unsigned char* common = common_.data();
  uint32_t* counts = counts_.data();
  SortByBytes(keys, scratch, size_, counts);
  size_t depth = 0;
  stack[0] = {size_, 0, 1};
  for (;;) {
    Level& level = stack[depth];
    size_t i = level.next;
    while (i < level.end && keys[i].bytes == keys[i - 1].bytes) ++i;
    if (i < level.end) {
      const uint64_t differ = keys[i].bytes ^ keys[i - 1].bytes;
      common[i] = static_cast<unsigned char>(8 * depth + static_cast<size_t>(std::countl_zero(differ)) / 8);
    }
    const size_t runStart = level.runStart;
    level.runStart = i;
    level.next = i + 1;
    if (i - runStart > 1) {
      // Agree on these eight bytes too: on to the next eight, kept aside for
      // the first level and read from the text for the others.
      const size_t from = 8 * (depth + 1);
      constexpr size_t kAhead = 8;
      for (size_t k = runStart; k < i; ++k) {
        if (depth == 0) {
          keys[k].bytes = second_[keys[k].id];
          continue;
        }
        if (k + kAhead < i) __builtin_prefetch(records[keys[k + kAhead].id] + 1 + from);
        keys[k].bytes = RecordEightBytes(records[keys[k].id], from);
      }
      SortByBytes(keys + runStart, scratch + runStart, i - runStart, counts);
      ++depth;
      assert(depth < kLevels);
      stack[depth] = {i, runStart, runStart + 1};
      continue;
    }
    while (stack[depth].next > stack[depth].end) {
      if (depth == 0) return;
      --depth;
    }
  }
}

// The texts that begin with a text follow it. A stack holds the chain of
// texts that begin the previous one; those of them no longer than what the
// previous and the current text share begin the current one too. The empty
// text begins no other: it equals only itself.
void TextRanks::SetEnds() {
  const SortKey* keys = keys_.data();
  const unsigned char* common = common_.data();
  uint32_t* end = end_.data();
  uint32_t chain[kSubjectTextSize];
  size_t depth = 0;
  for (uint32_t r = 0; r < size_; ++r) {
    if (r > 0)
      while (depth > 0 && keys[chain[depth - 1]].length > common[r]) end[chain[--depth]] = r - 1;
    if (keys[r].length == 0)
      end[r] = r;
    else
      chain[depth++] = r;
  }
  while (depth > 0) end[chain[--depth]] = static_cast<uint32_t>(size_ - 1);
}

void TextRanks::Sort(const unsigned char* const* records) {
  const size_t m = size_;
  if (m == 0) return;
  SortKey* keys = keys_.data();
  for (uint32_t id = 0; id < m; ++id) {
    const unsigned char* record = records[id];
    keys[id] = {RecordEightBytes(record, 0), id, static_cast<uint32_t>(RecordLength(record))};
    second_[id] = RecordEightBytes(record, 8);
  }
  SortTexts(records);
  // The scratch and the second bytes are done with: their memory holds the
  // ranks by id and the records by rank (both large enough, so nothing is
  // allocated here).
  rankOf_.ResizeInto(scratch_, m);
  recordAt_.ResizeInto(second_, m);
  for (uint32_t r = 0; r < m; ++r) {
    rankOf_[keys[r].id] = r;
    recordAt_[r] = records[keys[r].id];
  }
  SetEnds();
}

void TextRanks::DropSortMemory() {
  scratch_.Release();
  second_.Release();
  common_.Release();
  counts_.Release();
  rankOf_.Release();
}

void TextRanks::Release() {
  DropSortMemory();
  keys_.Release();
  recordAt_.Release();
  end_.Release();
}
