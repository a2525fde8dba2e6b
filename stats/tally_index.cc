#include "stats/tally_index.h"

#include <bit>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/platform.h"

namespace {

constexpr int kFanout = 32;

// Eight bytes with A to Z folded to lower case: a byte from 0x41 to 0x5A
// gains 0x20. Each byte's low seven bits plus 0x3F reach 0x80 from 0x41 on,
// plus 0x25 from 0x5B on; bytes with the high bit set are never letters.
inline uint64_t FoldWord(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101;
  uint64_t low = word & (0x7F * kOnes);
  uint64_t upper = (low + 0x3F * kOnes) & ~(low + 0x25 * kOnes) & ~word & (0x80 * kOnes);
  return word | upper >> 2;
}

// Eight bytes from `bytes` as one big-endian number, so that numbers compare
// as the bytes do.
inline uint64_t Window(const unsigned char* bytes) {
  uint64_t window;
  std::memcpy(&window, bytes, sizeof window);
  if constexpr (std::endian::native == std::endian::little) window = __builtin_bswap64(window);
  return window;
}

}  // namespace

// Keys in rising order. In a leaf, key i is a node; in an inner block, key i
// is the first node under child i (key 0 is never consulted: a search that
// does not go right of key 1 goes to child 0).
//
// Every key begins with the block's prefix (folded) and is at least as long;
// windows[i] holds key i's folded bytes from the prefix's end on, zero after
// the key's end.
struct alignas(64) IndexBlock {
  // The first cache line: what every search reads before its first key.
  uint8_t count;
  bool leaf;
  uint8_t prefixLength;
  uint8_t lengths[kFanout];
  unsigned char prefix[kSubjectTextSize + 16];  // zero after prefixLength
  uint64_t windows[kFanout];
  void* nodes[kFanout];
  IndexBlock* nextLeaf;  // leaves only: the leaf after this one, null for the last
};

namespace {

// An inner block: a block and, after it, each key's next eight folded bytes
// after its window, and the children (leaves have neither). Every search
// passes the few inner keys, so they keep sixteen bytes past the prefix where
// a leaf keeps eight, and a search seldom reads an inner key's node.
struct alignas(64) InnerBlock {
  IndexBlock block;
  uint64_t windows2[kFanout];
  IndexBlock* children[kFanout];
};

inline uint64_t* Windows2(IndexBlock* block) { return reinterpret_cast<InnerBlock*>(block)->windows2; }
inline const uint64_t* Windows2(const IndexBlock* block) {
  return reinterpret_cast<const InnerBlock*>(block)->windows2;
}

// The children of an inner block.
inline IndexBlock** Children(IndexBlock* block) { return reinterpret_cast<InnerBlock*>(block)->children; }
inline IndexBlock* const* Children(const IndexBlock* block) {
  return reinterpret_cast<const InnerBlock*>(block)->children;
}

// A first slab of 64 KB holds a list of a few hundred texts. Larger lists
// go on in slabs of 2 MB and then 4 MB: few of them, each of huge pages
// where the platform has them (a search that misses the translation cache at
// every block costs more than the search itself), while a small list does
// not pay for making a huge page.
constexpr size_t kFirstSlab = size_t{64} << 10;
constexpr size_t kSecondSlab = size_t{2} << 20;
constexpr size_t kLargestSlab = size_t{4} << 20;

}  // namespace

struct alignas(64) IndexSlab {
  IndexSlab* previous;
  size_t bytes;
};

namespace {

// Makes room for `blocks` blocks (and `extra` bytes before them), in a new
// slab if the newest has too little left. False, with nothing changed, when
// no memory is left.
bool Reserve(TallyIndex& index, int blocks, size_t extra = 0) {
  size_t needed = extra + static_cast<size_t>(blocks) * sizeof(InnerBlock);
  if (index.roomBytes >= needed) return true;
  size_t bytes = index.slabs == nullptr ? kFirstSlab : index.slabs->bytes < kSecondSlab ? kSecondSlab
                                                                                      : index.slabs->bytes * 2;
  if (bytes > kLargestSlab) bytes = kLargestSlab;
  if (bytes < sizeof(IndexSlab) + needed) bytes = sizeof(IndexSlab) + needed;
  void* memory = GetPlatform().AllocateWorkspace(bytes);
  if (memory == nullptr) return false;
  IndexSlab* slab = new (memory) IndexSlab{index.slabs, bytes};
  index.slabs = slab;
  index.room = static_cast<unsigned char*>(memory) + sizeof(IndexSlab);
  index.roomBytes = bytes - sizeof(IndexSlab);
  return true;
}

// A block from the room that Reserve made.
IndexBlock* NewBlock(TallyIndex& index, bool leaf) {
  size_t size = leaf ? sizeof(IndexBlock) : sizeof(InnerBlock);
  IndexBlock* block = leaf ? new (index.room) IndexBlock{} : &(new (index.room) InnerBlock{})->block;
  index.room += size;
  index.roomBytes -= size;
  block->leaf = leaf;
  return block;
}

// How a text stands to the keys of a block, found once per block: below,
// above or equal to all of them when it differs from the block's prefix or
// ends within it; else key by key.
enum class Standing { kAllLower, kAllHigher, kAllEqual, kEmptyText, kKeyByKey };

Standing StandingIn(const FoldedText& text, const IndexBlock* block) {
  if (text.length == 0) return Standing::kEmptyText;
  size_t prefixLength = block->prefixLength;
  size_t common = text.length < prefixLength ? text.length : prefixLength;
  // Eight bytes at a time; both are readable eight bytes past `common`.
  for (size_t i = 0; i < common; i += 8) {
    uint64_t a = Window(text.bytes + i), b = Window(block->prefix + i);
    if (common - i < 8) {
      a >>= (8 - (common - i)) * 8;
      b >>= (8 - (common - i)) * 8;
    }
    if (a != b) return a < b ? Standing::kAllLower : Standing::kAllHigher;
  }
  if (text.length <= prefixLength) return Standing::kAllEqual;
  return Standing::kKeyByKey;
}

// TallyCompare of the text with key i, from bytes `from` to `to` of both
// (the bytes before are known to agree).
[[gnu::noinline]] int CompareTail(const FoldedText& text, const void* node, size_t from, size_t to) {
  const unsigned char* key = static_cast<const unsigned char*>(node);
  size_t i = from;
  for (; i + 8 <= to; i += 8) {
    uint64_t a = Window(text.bytes + i), b = FoldWord(Window(key + i));
    if (a != b) return a < b ? -1 : 1;
  }
  for (; i < to; ++i) {
    unsigned char x = text.bytes[i], y = FoldByte(key[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

// TallyCompare of a text that begins with the block's prefix and goes on
// past it (`window`: its next eight bytes) with key i.
inline int CompareWindows(uint64_t a, uint64_t b, size_t span) {
  uint64_t differ = a ^ b;
  if (differ == 0 || static_cast<size_t>(std::countl_zero(differ) / 8) >= span) return 0;
  return a < b ? -1 : 1;
}

inline int CompareKey(const FoldedText& text, uint64_t window, uint64_t window2, const IndexBlock* block,
                      int i) {
  size_t keyLength = block->lengths[i];
  if (keyLength == 0) return 1;  // the empty text sorts before every other text
  size_t prefixLength = block->prefixLength;
  size_t shorter = text.length < keyLength ? text.length : keyLength;
  size_t span = shorter - prefixLength;  // the bytes to compare past the prefix
  uint64_t differ = window ^ block->windows[i];
  if (differ == 0) {
    if (span <= 8) return 0;
    if (block->leaf) return CompareTail(text, block->nodes[i], prefixLength + 8, shorter);
    int order = CompareWindows(window2, Windows2(block)[i], span - 8);
    if (order != 0 || span <= 16) return order;
    return CompareTail(text, block->nodes[i], prefixLength + 16, shorter);
  }
  // Both windows are zero after their text's end: a difference there is no
  // difference of the texts.
  if (static_cast<size_t>(std::countl_zero(differ) / 8) >= span) return 0;
  return window < block->windows[i] ? -1 : 1;
}

// Where in the block a search ends: the first key that the text compares
// lower than (or not higher than, when `orEqual`), with the comparisons that
// binary search made with the keys on both sides of it.
struct BlockBound {
  int slot;
  int beforeOrder;  // with key slot - 1, when slot > 0
  int atOrder;      // with key slot, when slot < count
};

BlockBound SearchBlock(const FoldedText& text, const IndexBlock* block, bool orEqual) {
  int count = block->count;
  Standing standing = StandingIn(text, block);
  switch (standing) {
    case Standing::kAllLower:
      return {0, kOrderUnknown, -1};
    case Standing::kAllHigher:
      return {count, 1, kOrderUnknown};
    case Standing::kAllEqual:
      return orEqual ? BlockBound{0, kOrderUnknown, 0} : BlockBound{count, 0, kOrderUnknown};
    case Standing::kEmptyText:
    case Standing::kKeyByKey:
      break;
  }
  bool keyByKey = standing == Standing::kKeyByKey;
  uint64_t window = keyByKey ? Window(text.bytes + block->prefixLength) : 0;
  uint64_t window2 = keyByKey && !block->leaf ? Window(text.bytes + block->prefixLength + 8) : 0;
  BlockBound bound = {0, kOrderUnknown, kOrderUnknown};
  int high = count;
  while (bound.slot < high) {
    int middle = (bound.slot + high) / 2;
    int order = standing == Standing::kEmptyText ? (block->lengths[middle] == 0 ? 0 : -1)
                                                 : CompareKey(text, window, window2, block, middle);
    if (order < 0 || (orEqual && order == 0)) {
      high = middle;
      bound.atOrder = order;
    } else {
      bound.slot = middle + 1;
      bound.beforeOrder = order;
    }
  }
  return bound;
}

void SetPrefix(IndexBlock* block, const unsigned char* bytes, size_t length);
void SetWindows(IndexBlock* block);

// Cuts the block's prefix to `length` bytes. In a leaf the bytes cut off
// move to the front of every window (the prefix is zero after its end, so
// its bytes from `length` on are the cut bytes and then zeros); an inner
// block, where this is rare, takes its windows from the keys' texts again.
void ShortenPrefix(IndexBlock* block, size_t length) {
  size_t cut = block->prefixLength - length;
  if (!block->leaf) {
    unsigned char prefix[sizeof block->prefix];
    std::memcpy(prefix, block->prefix, sizeof prefix);
    SetPrefix(block, prefix, length);
    SetWindows(block);
    return;
  }
  uint64_t front = Window(block->prefix + length);
  for (int i = 0; i < block->count; ++i)
    block->windows[i] = cut >= 8 ? front : front | (block->windows[i] >> (cut * 8));
  std::memset(block->prefix + length, 0, cut);
  block->prefixLength = static_cast<uint8_t>(length);
}

void SetPrefix(IndexBlock* block, const unsigned char* bytes, size_t length) {
  std::memset(block->prefix, 0, sizeof block->prefix);
  std::memcpy(block->prefix, bytes, length);
  block->prefixLength = static_cast<uint8_t>(length);
}

// Puts a key (its node, folded text and child) at position `at`.
void InsertKey(IndexBlock* block, int at, void* node, const FoldedText& text, IndexBlock* child) {
  if (block->count == 0) {
    SetPrefix(block, text.bytes, text.length);
  } else {
    size_t limit = text.length < block->prefixLength ? text.length : block->prefixLength;
    size_t common = 0;
    while (common < limit && text.bytes[common] == block->prefix[common]) ++common;
    if (common < block->prefixLength) ShortenPrefix(block, common);
  }
  int move = block->count - at;
  std::memmove(block->windows + at + 1, block->windows + at, move * sizeof block->windows[0]);
  std::memmove(block->lengths + at + 1, block->lengths + at, move * sizeof block->lengths[0]);
  std::memmove(block->nodes + at + 1, block->nodes + at, move * sizeof block->nodes[0]);
  if (!block->leaf) {
    IndexBlock** children = Children(block);
    std::memmove(children + at + 1, children + at, move * sizeof children[0]);
    children[at] = child;
    uint64_t* windows2 = Windows2(block);
    std::memmove(windows2 + at + 1, windows2 + at, move * sizeof windows2[0]);
    windows2[at] = Window(text.bytes + block->prefixLength + 8);
  }
  block->windows[at] = Window(text.bytes + block->prefixLength);
  block->lengths[at] = text.length;
  block->nodes[at] = node;
  ++block->count;
}

// Moves keys `from` to the end of `block` to the empty block `to`; they keep
// the prefix and windows, which hold for them as well.
void MoveKeys(IndexBlock* block, int from, IndexBlock* to) {
  int n = block->count - from;
  std::memcpy(to->prefix, block->prefix, sizeof to->prefix);
  to->prefixLength = block->prefixLength;
  std::memcpy(to->windows, block->windows + from, n * sizeof block->windows[0]);
  std::memcpy(to->lengths, block->lengths + from, n * sizeof block->lengths[0]);
  std::memcpy(to->nodes, block->nodes + from, n * sizeof block->nodes[0]);
  if (!block->leaf) {
    std::memcpy(Children(to), Children(block) + from, n * sizeof(IndexBlock*));
    std::memcpy(Windows2(to), Windows2(block) + from, n * sizeof(uint64_t));
  }
  to->count = static_cast<uint8_t>(n);
  block->count = static_cast<uint8_t>(from);
}

// After a split the keys of a half may share a longer beginning. When they
// all go on with the same byte, the prefix is found again from the nodes'
// texts, and the windows with it.
void LengthenPrefix(IndexBlock* block, size_t textSize) {
  size_t prefixLength = block->prefixLength;
  for (int i = 0; i < block->count; ++i)
    if (block->lengths[i] <= prefixLength || block->windows[i] >> 56 != block->windows[0] >> 56) return;
  FoldedText first;
  FoldText(NodeText(block->nodes[0]), textSize, &first);
  size_t length = first.length;
  for (int i = 1; i < block->count && length > prefixLength; ++i) {
    const unsigned char* key = static_cast<const unsigned char*>(block->nodes[i]);
    size_t limit = length < block->lengths[i] ? length : block->lengths[i];
    size_t common = prefixLength;
    while (common < limit && first.bytes[common] == FoldByte(key[common])) ++common;
    length = common;
  }
  if (length == prefixLength) return;
  SetPrefix(block, first.bytes, length);
  SetWindows(block);
}

// Every key's window (and second window in an inner block) from the key's
// text, for the block's prefix.
void SetWindows(IndexBlock* block) {
  size_t length = block->prefixLength;
  size_t windowBytes = block->leaf ? 8 : 16;
  for (int i = 0; i < block->count; ++i) {
    const unsigned char* key = static_cast<const unsigned char*>(block->nodes[i]);
    uint64_t window[2] = {0, 0};
    for (size_t k = length; k < length + windowBytes; ++k) {
      uint64_t& part = window[(k - length) / 8];
      part = part << 8 | (k < block->lengths[i] ? FoldByte(key[k]) : 0);
    }
    block->windows[i] = window[0];
    if (!block->leaf) Windows2(block)[i] = window[1];
  }
}

}  // namespace

void FoldText(const char* text, size_t textSize, FoldedText* folded) {
  const void* end = std::memchr(text, '\0', textSize - 1);
  size_t n = end ? static_cast<size_t>(static_cast<const char*>(end) - text) : textSize - 1;
  std::memcpy(folded->bytes, text, n);
  std::memset(folded->bytes + n, 0, 16);
  folded->length = static_cast<uint8_t>(n);
  for (size_t i = 0; i < n; i += 8) {  // eight bytes at a time
    uint64_t word;
    std::memcpy(&word, folded->bytes + i, sizeof word);
    word = FoldWord(word);
    std::memcpy(folded->bytes + i, &word, sizeof word);
  }
}

int CompareFolded(const FoldedText& a, const FoldedText& b) {
  if (a.length == 0 || b.length == 0) return (a.length != 0) - (b.length != 0);
  int order = std::memcmp(a.bytes, b.bytes, a.length < b.length ? a.length : b.length);
  return (order > 0) - (order < 0);
}

int CompareWithNode(const FoldedText& text, const void* node) {
  size_t length = std::strlen(NodeText(node));
  if (text.length == 0 || length == 0) return (text.length != 0) - (length != 0);
  return CompareTail(text, node, 0, text.length < length ? text.length : length);
}

TallyIndex* NewTallyIndex(void* first, const FoldedText& text, size_t textSize) {
  // The index itself lies at the start of its first slab.
  TallyIndex start{};
  constexpr size_t kHeader = (sizeof(TallyIndex) + alignof(IndexBlock) - 1) & ~(alignof(IndexBlock) - 1);
  if (!Reserve(start, 1, kHeader)) return nullptr;
  TallyIndex* index = new (start.room) TallyIndex(start);
  index->room += kHeader;
  index->roomBytes -= kHeader;
  index->root = NewBlock(*index, true);
  index->height = 1;
  index->size = 1;
  index->textSize = textSize;
  index->cursorText = text;
  InsertKey(index->root, 0, first, text, nullptr);
  return index;
}

void FreeTallyIndex(TallyIndex* index) {
  if (index == nullptr) return;
  IndexSlab* slab = index->slabs;  // the index lies in the oldest, released last
  while (slab != nullptr) {
    IndexSlab* previous = slab->previous;
    GetPlatform().ReleaseWorkspace(slab);
    slab = previous;
  }
}

void StartSearch(const TallyIndex& index, const FoldedText& text, bool orEqual, IndexSearch* search) {
  *search = {&text, orEqual, index.root, 0, index.height, nullptr};
}

bool SearchStep(IndexSearch* search, IndexSpot* spot) {
  IndexBlock* block = search->block;
  int depth = search->depth;
  BlockBound bound = SearchBlock(*search->text, block, search->orEqual);
  int low = bound.slot;
  spot->blocks[depth] = block;
  if (!block->leaf) {
    int child = low == 0 ? 0 : low - 1;
    spot->slots[depth] = child;
    block = Children(block)[child];
    // What the next step reads first: the block's first line and its windows.
    for (size_t line = 0; line < offsetof(IndexBlock, nodes); line += 64)
      __builtin_prefetch(reinterpret_cast<const char*>(block) + line);
    if (depth + 2 < search->height)  // an inner block: its second windows as well
      for (size_t line = 0; line < sizeof(uint64_t) * kFanout; line += 64)
        __builtin_prefetch(reinterpret_cast<const char*>(Windows2(block)) + line);
    search->block = block;
    search->depth = depth + 1;
    return false;
  }
  spot->slots[depth] = low;
  spot->depth = depth + 1;
  // Binary search compared the keys on both sides of where it ended.
  spot->before = low > 0 ? block->nodes[low - 1] : nullptr;
  spot->beforeOrder = low > 0 ? bound.beforeOrder : kOrderUnknown;
  spot->beforeLength = low > 0 ? block->lengths[low - 1] : 0;
  spot->at = low < block->count ? block->nodes[low] : nullptr;
  spot->atOrder = low < block->count ? bound.atOrder : kOrderUnknown;
  spot->atLength = low < block->count ? block->lengths[low] : 0;
  // Past this leaf's last node the bound is the first node of the next leaf.
  search->bound = spot->at ? spot->at : block->nextLeaf ? block->nextLeaf->nodes[0] : nullptr;
  return true;
}

bool IndexInsert(TallyIndex& index, const IndexSpot& spot, void* node, const FoldedText& text) {
  // Every full block on the way up splits, and a full root gains a new root
  // above it: take all their memory before anything changes.
  IndexBlock* spare[kIndexMaxHeight + 1];
  int needed = 0;
  int level = spot.depth - 1;
  while (level >= 0 && spot.blocks[level]->count == kFanout) --level, ++needed;
  if (level < 0) ++needed;
  if (needed > kIndexMaxHeight || !Reserve(index, needed)) return false;
  for (int i = 0; i < needed; ++i) spare[i] = NewBlock(index, i == 0);  // the first splits the leaf
  ++index.size;
  int used = 0;
  void* keyNode = node;
  FoldedText keyText = text;
  IndexBlock* keyChild = nullptr;
  int depth = spot.depth - 1;
  int at = spot.slots[depth];
  for (;;) {
    IndexBlock* block = spot.blocks[depth];
    if (block->count < kFanout) {
      InsertKey(block, at, keyNode, keyText, keyChild);
      return true;
    }
    IndexBlock* right = spare[used++];
    if (block->leaf) {
      right->nextLeaf = block->nextLeaf;
      block->nextLeaf = right;
    }
    constexpr int kHalf = kFanout / 2;
    MoveKeys(block, kHalf, right);
    if (at < kHalf)
      InsertKey(block, at, keyNode, keyText, keyChild);
    else
      InsertKey(right, at - kHalf, keyNode, keyText, keyChild);
    LengthenPrefix(block, index.textSize);
    LengthenPrefix(right, index.textSize);
    keyNode = right->nodes[0];
    FoldText(NodeText(keyNode), index.textSize, &keyText);
    keyChild = right;
    if (depth == 0) {
      IndexBlock* root = spare[used++];  // an inner block
      FoldedText first;
      FoldText(NodeText(block->nodes[0]), index.textSize, &first);
      InsertKey(root, 0, block->nodes[0], first, block);
      InsertKey(root, 1, keyNode, keyText, right);
      index.root = root;
      ++index.height;
      return true;
    }
    --depth;
    at = spot.slots[depth] + 1;
  }
}

void IndexNodes(const TallyIndex& index, void** nodes) {
  const IndexBlock* block = index.root;
  while (!block->leaf) block = Children(block)[0];
  for (; block != nullptr; block = block->nextLeaf) {
    std::memcpy(nodes, block->nodes, block->count * sizeof block->nodes[0]);
    nodes += block->count;
  }
}
