#include "stats/tally_index.h"

#include <cstdlib>
#include <new>

namespace {

constexpr int kFanout = 32;

// Keys in rising order. In a leaf, key i is a node; in an inner block, key i
// is the first node under child i (key 0 is never consulted: a search that
// does not go right of key 1 goes to child 0).
struct Key {
  uint64_t head;
  uint8_t length;
  TallyIndexEntry* entry;
  IndexBlock* child;  // inner blocks only
};

}  // namespace

struct IndexBlock {
  int count;
  bool leaf;
  uint64_t heads[kFanout];
  uint8_t lengths[kFanout];
  TallyIndexEntry* entries[kFanout];
  IndexBlock* children[kFanout];
};

namespace {

IndexBlock* NewBlock() {
  void* block = std::malloc(sizeof(IndexBlock));
  return block ? new (block) IndexBlock{} : nullptr;
}

Key KeyOf(const IndexBlock* block, int i) {
  return {block->heads[i], block->lengths[i], block->entries[i], block->leaf ? nullptr : block->children[i]};
}

void PutKey(IndexBlock* block, int i, const Key& key) {
  block->heads[i] = key.head;
  block->lengths[i] = key.length;
  block->entries[i] = key.entry;
  block->children[i] = key.child;
}

void InsertKey(IndexBlock* block, int at, const Key& key) {
  for (int i = block->count; i > at; --i) PutKey(block, i, KeyOf(block, i - 1));
  PutKey(block, at, key);
  ++block->count;
}

inline int CompareKey(const FoldedText& text, const IndexBlock* block, int i) {
  uint8_t length = block->lengths[i];
  return CompareFolded(text.head, text.length, text.bytes, block->heads[i], length,
                       length > 8 ? block->entries[i]->folded.bytes : nullptr);
}

void FreeBlocks(IndexBlock* block) {
  if (!block->leaf)
    for (int i = 0; i < block->count; ++i) FreeBlocks(block->children[i]);
  std::free(block);
}

}  // namespace

void FoldText(const char* text, size_t textSize, FoldedText* folded) {
  size_t n = 0;
  for (; n < textSize - 1 && text[n] != '\0'; ++n) {
    unsigned char c = static_cast<unsigned char>(text[n]);
    folded->bytes[n] = (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 0x20) : c;
  }
  folded->length = static_cast<uint8_t>(n);
  folded->head = 0;
  for (size_t i = 0; i < 8; ++i) folded->head = folded->head << 8 | (i < n ? folded->bytes[i] : 0);
}

TallyIndex* NewTallyIndex(TallyIndexEntry* first) {
  void* memory = std::malloc(sizeof(TallyIndex));
  IndexBlock* root = NewBlock();
  if (memory == nullptr || root == nullptr) {
    std::free(memory);
    std::free(root);
    return nullptr;
  }
  root->leaf = true;
  InsertKey(root, 0, {first->folded.head, first->folded.length, first, nullptr});
  return new (memory) TallyIndex{root, 1};
}

void FreeTallyIndex(TallyIndex* index) {
  if (index == nullptr) return;
  FreeBlocks(index->root);
  std::free(index);
}

TallyNode* IndexBound(const TallyIndex& index, const TallyNode* head, const FoldedText& text, bool orEqual,
                      IndexSpot* spot) {
  IndexBlock* block = index.root;
  for (int depth = 0;; ++depth) {
    int low = 0, high = block->count;  // the first key the bound lies at or before
    while (low < high) {
      int middle = (low + high) / 2;
      int order = CompareKey(text, block, middle);
      if (order < 0 || (orEqual && order == 0))
        high = middle;
      else
        low = middle + 1;
    }
    spot->blocks[depth] = block;
    if (block->leaf) {
      spot->slots[depth] = low;
      spot->depth = depth + 1;
      if (low < block->count) return &block->entries[low]->node;
      // Past this leaf's last node the bound is the node after it in the
      // list, the first of the next leaf; none after the last node.
      TallyNode* next = block->entries[block->count - 1]->node.next;
      return next == head ? nullptr : next;
    }
    int child = low == 0 ? 0 : low - 1;
    spot->slots[depth] = child;
    block = block->children[child];
  }
}

bool IndexInsert(TallyIndex& index, const IndexSpot& spot, TallyIndexEntry* entry) {
  // Every full block on the way up splits, and a full root gains a new root
  // above it: take all their memory before anything changes.
  IndexBlock* spare[kIndexMaxHeight + 1];
  int needed = 0;
  int level = spot.depth - 1;
  while (level >= 0 && spot.blocks[level]->count == kFanout) --level, ++needed;
  if (level < 0) ++needed;
  if (needed > kIndexMaxHeight) return false;
  for (int i = 0; i < needed; ++i) {
    spare[i] = NewBlock();
    if (spare[i] == nullptr) {
      for (int j = 0; j < i; ++j) std::free(spare[j]);
      return false;
    }
  }
  int used = 0;
  Key key = {entry->folded.head, entry->folded.length, entry, nullptr};
  int depth = spot.depth - 1;
  int at = spot.slots[depth];
  for (;;) {
    IndexBlock* block = spot.blocks[depth];
    if (block->count < kFanout) {
      InsertKey(block, at, key);
      return true;
    }
    IndexBlock* right = spare[used++];
    right->leaf = block->leaf;
    constexpr int kHalf = kFanout / 2;
    for (int i = kHalf; i < kFanout; ++i) PutKey(right, i - kHalf, KeyOf(block, i));
    right->count = kFanout - kHalf;
    block->count = kHalf;
    if (at < kHalf)
      InsertKey(block, at, key);
    else
      InsertKey(right, at - kHalf, key);
    key = {right->heads[0], right->lengths[0], right->entries[0], right};
    if (depth == 0) {
      IndexBlock* root = spare[used++];
      root->leaf = false;
      InsertKey(root, 0, {block->heads[0], block->lengths[0], block->entries[0], block});
      InsertKey(root, 1, key);
      index.root = root;
      ++index.height;
      return true;
    }
    --depth;
    at = spot.slots[depth] + 1;
  }
}
