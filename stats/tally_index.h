// The ordered index over the nodes of one tally list, which finds in
// O(log n) where a walk from the cursor would stop. A B+ tree: its blocks
// keep, next to each node, the first eight bytes and the length of the
// node's folded text, so a search mostly compares within a block.
#ifndef STATS_TALLY_INDEX_H_
#define STATS_TALLY_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "stats/tally.h"

// A text with A to Z folded to lower case, cut to a list's capacity.
struct FoldedText {
  unsigned char bytes[kSubjectTextSize];
  uint8_t length;
  uint64_t head;  // bytes 0 to 7 as one big-endian number, zero after the end
};

void FoldText(const char* text, size_t textSize, FoldedText* folded);

// TallyCompare on folded texts, given as heads, lengths and bytes.
inline int CompareFolded(uint64_t aHead, size_t aLength, const unsigned char* a, uint64_t bHead,
                         size_t bLength, const unsigned char* b) {
  if (aLength == 0 || bLength == 0) return (aLength != 0) - (bLength != 0);
  size_t shorter = aLength < bLength ? aLength : bLength;
  if (shorter < 8) {
    int unused = static_cast<int>(8 - shorter) * 8;
    aHead >>= unused;
    bHead >>= unused;
  }
  if (aHead != bHead) return aHead < bHead ? -1 : 1;
  return shorter <= 8 ? 0 : std::memcmp(a + 8, b + 8, shorter - 8);
}

inline int CompareFolded(const FoldedText& a, const FoldedText& b) {
  return CompareFolded(a.head, a.length, a.bytes, b.head, b.length, b.bytes);
}

// A node of an indexed list: one allocation holds the node and its folded text.
struct TallyIndexEntry {
  TallyNode node;  // first, so a list's TallyNode* is its entry
  FoldedText folded;
};

inline TallyIndexEntry* EntryOf(TallyNode* node) { return reinterpret_cast<TallyIndexEntry*>(node); }

struct IndexBlock;
constexpr int kIndexMaxHeight = 24;  // blocks at least half full: far more than any list needs

// Where a search ended: the blocks from the root down and the slot taken in
// each, the last one the place in the leaf where a new node would go.
struct IndexSpot {
  IndexBlock* blocks[kIndexMaxHeight];
  int slots[kIndexMaxHeight];
  int depth;
};

// The index of a list. The blocks come from the C heap, not from the nodes'
// allocation function, so the nodes are allocated exactly as without it.
struct TallyIndex {
  IndexBlock* root;
  int height;
};

// An index holding `first` alone; null when no memory is left.
TallyIndex* NewTallyIndex(TallyIndexEntry* first);
void FreeTallyIndex(TallyIndex* index);

// The first node of the list that `text` does not compare higher than
// (`orEqual`), or that it compares lower than (otherwise); null when none.
// Along a list a text compares higher than a first run of nodes, equal to a
// run after it and lower than the rest, so both are well defined. `head` is
// the list's head.
TallyNode* IndexBound(const TallyIndex& index, const TallyNode* head, const FoldedText& text, bool orEqual,
                      IndexSpot* spot);

// Puts `entry` where the search that gave `spot` ended. Its text compares
// unequal to every node, lower than the bound and higher than the node
// before it. Returns false, with the index unchanged, when no memory is left.
bool IndexInsert(TallyIndex& index, const IndexSpot& spot, TallyIndexEntry* entry);

#endif  // STATS_TALLY_INDEX_H_
