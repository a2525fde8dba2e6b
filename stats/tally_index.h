// The ordered index over the nodes of one tally list, which finds in
// O(log n) where a walk from the cursor would stop. A B+ tree: each block
// keeps the folded text that all its nodes begin with and, for every node,
// its length and the eight folded bytes that follow that common beginning.
// A search thus compares within the blocks and reads a node's own text only
// when those eight bytes tie.
#ifndef STATS_TALLY_INDEX_H_
#define STATS_TALLY_INDEX_H_

#include <cstddef>
#include <cstdint>

#include "stats/tally.h"

// A to Z as a to z; every other byte as it is.
inline unsigned char FoldByte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 0x20) : c;
}

// A text with A to Z folded to lower case, cut to a list's capacity, and
// zero for sixteen bytes after its end (so sixteen bytes can be read from any
// position up to the end). The bytes after those are not set.
struct FoldedText {
  unsigned char bytes[kSubjectTextSize + 16];
  uint8_t length;
};

void FoldText(const char* text, size_t textSize, FoldedText* folded);

// The index holds the nodes of a list of either width as untyped pointers.
// A node begins with its text, so the index reads a node's text from the
// node's first bytes; the list turns the pointers back into its own nodes.
inline const char* NodeText(const void* node) { return static_cast<const char*>(node); }

// TallyCompare on a folded text and another folded text or a node's text.
int CompareFolded(const FoldedText& a, const FoldedText& b);
int CompareWithNode(const FoldedText& text, const void* node);

struct IndexBlock;
constexpr int kIndexMaxHeight = 24;  // blocks at least half full: far more than any list needs
constexpr int kOrderUnknown = 2;

// Where a search ended: the blocks from the root down and the slot taken in
// each, the last one the place in the leaf where a new node would go. The
// nodes of the leaf on both sides of that place come with the text's
// comparison to them, as far as the search made it.
struct IndexSpot {
  IndexBlock* blocks[kIndexMaxHeight];
  int slots[kIndexMaxHeight];
  int depth;
  void* before;       // the leaf's node before the slot; null at the leaf's start
  int beforeOrder;    // the text against `before`; kOrderUnknown when not compared
  int beforeLength;   // the length of `before`'s text
  void* at;           // the leaf's node at the slot; null at the leaf's end
  int atOrder;        // the text against `at`; kOrderUnknown when not compared
  int atLength;       // the length of `at`'s text
};

struct IndexSlab;

// The index of a list. It lives, with its blocks, in slabs of the platform's
// workspace, not in the heap blocks of the nodes, so the nodes are allocated
// exactly as without it.
struct TallyIndex {
  IndexBlock* root;
  int height;
  size_t size;             // nodes in the index
  size_t textSize;         // the width of the nodes' text fields
  FoldedText cursorText;   // the folded text of the list's cursor, kept by the list
  IndexSlab* slabs;        // the newest slab; each holds the one before
  unsigned char* room;     // where the newest slab's unused part begins
  size_t roomBytes;
};

// An index holding `first` alone, whose folded text is `text`, for nodes
// whose text fields are `textSize` wide; null when no memory is left.
TallyIndex* NewTallyIndex(void* first, const FoldedText& text, size_t textSize);
// Gives the index's slabs back to the platform; null does nothing.
void FreeTallyIndex(TallyIndex* index);

// A search for the first node of the list that `text` does not compare
// higher than (`orEqual`), or that it compares lower than (otherwise); null
// when none. Along a list a text compares higher than a first run of nodes,
// equal to a run after it and lower than the rest, so both are well defined.
// It goes one block at a time, so that the searches of several lists can
// take turns: each step asks for the next block's memory and leaves it to
// arrive while another list searches.
struct IndexSearch {
  const FoldedText* text;
  bool orEqual;
  IndexBlock* block;  // the block to search next
  int depth;
  int height;         // the index's
  void* bound;        // the result, once SearchStep has returned true
};

void StartSearch(const TallyIndex& index, const FoldedText& text, bool orEqual, IndexSearch* search);
// Searches one block; true when the search has ended (`bound` and `spot` set).
bool SearchStep(IndexSearch* search, IndexSpot* spot);

// Puts `node`, whose folded text is `text`, where the search that gave `spot`
// ended. Its text compares unequal to every node, lower than the bound and
// higher than the node before it. Returns false, with the index unchanged,
// when no memory is left.
bool IndexInsert(TallyIndex& index, const IndexSpot& spot, void* node, const FoldedText& text);

// Stores the index's nodes in list order at `nodes`, which holds `index.size`.
void IndexNodes(const TallyIndex& index, void** nodes);

#endif  // STATS_TALLY_INDEX_H_
