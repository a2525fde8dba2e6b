#include "stats/tally.h"

#include <cstddef>
#include <cstring>
#include <new>

#include "platform/platform.h"

TallyList SubjectTally;
TallyList AuthorTally;
TallyList RecipientTally;

// A list node with its place in the list's search tree (a treap: ordered by
// text, heap-ordered by a priority drawn at random, so its depth stays
// logarithmic whatever order the texts arrive in). One allocation holds both.
// The tree compares the texts with A to Z folded to lower case, done once
// when the node is made. What a search reads of a node comes first and is
// small (links, priority and the first eight folded bytes as one number), so
// that most steps touch one cache line.
struct TallyIndexEntry {
  TallyIndexEntry* left;
  TallyIndexEntry* right;
  uint64_t foldedHead;  // folded bytes 0 to 7, big-endian, zero after the end
  uint32_t priority;
  uint8_t foldedLength;
  unsigned char folded[kSubjectTextSize];
  TallyNode node;
};

namespace {

// Where an insertion can run out of memory, per list.
struct InsertMarkers {
  const char* ringOfOne;
  const char* newHead;
  const char* afterMovingBack;
  const char* newLast;
};

constexpr InsertMarkers kSubjectMarkers = {"<01>", "<02>", "<03>", "<04>"};
constexpr InsertMarkers kAuthorMarkers = {"<05>", "<06>", "<07>", "<08>"};
constexpr InsertMarkers kRecipientMarkers = {"<09>", "<10>", "<11>", "<12>"};

inline unsigned char Fold(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 0x20) : c;
}

uint32_t NextPriority() {
  static uint32_t state = 0x9E3779B9u;  // xorshift32
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

void CopyText(char* to, const char* text, size_t textSize) {
  const void* end = std::memchr(text, '\0', textSize - 1);
  size_t length = end ? static_cast<size_t>(static_cast<const char*>(end) - text) : textSize - 1;
  std::memcpy(to, text, length);
  to[length] = '\0';
}

// A text with A to Z folded to lower case, cut to the list's capacity.
struct FoldedText {
  unsigned char bytes[kSubjectTextSize];
  size_t length;
  uint64_t head;  // as TallyIndexEntry::foldedHead
};

void Fold(const char* text, size_t textSize, FoldedText* folded) {
  size_t n = 0;
  for (; n < textSize - 1 && text[n] != '\0'; ++n) folded->bytes[n] = Fold(static_cast<unsigned char>(text[n]));
  folded->length = n;
  folded->head = 0;
  for (size_t i = 0; i < 8; ++i) folded->head = folded->head << 8 | (i < n ? folded->bytes[i] : 0);
}

// TallyCompare on folded texts: the empty text first, then the bytes over
// the shorter length; the first eight of them compared as one number.
inline int CompareFolded(uint64_t aHead, const unsigned char* a, size_t aLength, uint64_t bHead,
                         const unsigned char* b, size_t bLength) {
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

inline int Compare(const FoldedText& text, const TallyIndexEntry* entry) {
  return CompareFolded(text.head, text.bytes, text.length, entry->foldedHead, entry->folded,
                       entry->foldedLength);
}

// The entry around a node of a run's list.
TallyIndexEntry* EntryOf(TallyNode* node) {
  return reinterpret_cast<TallyIndexEntry*>(reinterpret_cast<char*>(node) - offsetof(TallyIndexEntry, node));
}

TallyIndexEntry* NewEntry(const char* text, const FoldedText& folded, size_t textSize, const char* marker) {
  void* block = GetPlatform().Allocate(sizeof(TallyIndexEntry));
  if (block == nullptr) OutOfMemoryStop(marker);
  TallyIndexEntry* entry = new (block) TallyIndexEntry{};
  CopyText(entry->node.text, text, textSize);
  entry->node.count = 1;
  entry->priority = NextPriority();
  entry->foldedHead = folded.head;
  entry->foldedLength = static_cast<uint8_t>(folded.length);
  std::memcpy(entry->folded, folded.bytes, folded.length);
  return entry;
}

// The links followed by the last search, from the root's down to the empty
// one where a text that equals no node would go: a text strictly between
// two neighbours takes the same turns at every node as the search did.
struct SearchPath {
  static constexpr int kDepth = 128;  // a treap of random priorities stays far below
  TallyIndexEntry** links[kDepth + 1];
  int depth;  // links[depth] is the empty link; -1 when the tree was deeper
};

// The first node that the text does not compare higher than (`orEqual`) or
// that it compares lower than (else); null when none.
TallyNode* Bound(TallyIndexEntry** root, const FoldedText& text, bool orEqual, SearchPath* path) {
  TallyIndexEntry* found = nullptr;
  TallyIndexEntry** link = root;
  int depth = 0;
  while (*link != nullptr) {
    if (depth < SearchPath::kDepth) path->links[depth] = link;
    ++depth;
    int order = Compare(text, *link);
    if (order < 0 || (orEqual && order == 0)) {
      found = *link;
      link = &found->left;
    } else {
      link = &(*link)->right;
    }
  }
  path->depth = depth <= SearchPath::kDepth ? depth : -1;
  if (path->depth >= 0) path->links[depth] = link;
  return found ? &found->node : nullptr;
}

// Puts `entry` into the tree under `root` by comparing; returns the new root.
TallyIndexEntry* IndexInsert(TallyIndexEntry* root, TallyIndexEntry* entry) {
  if (root == nullptr) return entry;
  if (CompareFolded(entry->foldedHead, entry->folded, entry->foldedLength, root->foldedHead, root->folded,
                    root->foldedLength) < 0) {
    root->left = IndexInsert(root->left, entry);
    if (root->left->priority > root->priority) {
      TallyIndexEntry* lifted = root->left;
      root->left = lifted->right;
      lifted->right = root;
      return lifted;
    }
  } else {
    root->right = IndexInsert(root->right, entry);
    if (root->right->priority > root->priority) {
      TallyIndexEntry* lifted = root->right;
      root->right = lifted->left;
      lifted->left = root;
      return lifted;
    }
  }
  return root;
}

// Hangs `entry` on the empty link of `path`, then rotates it up while its
// priority is above its parent's.
void IndexInsertAlong(TallyList& list, const SearchPath& path, TallyIndexEntry* entry) {
  if (path.depth < 0) {
    list.indexRoot = IndexInsert(list.indexRoot, entry);
    return;
  }
  *path.links[path.depth] = entry;
  for (int d = path.depth; d > 0; --d) {
    TallyIndexEntry** parentLink = path.links[d - 1];
    TallyIndexEntry* parent = *parentLink;
    if (entry->priority <= parent->priority) break;
    if (parent->left == entry) {
      parent->left = entry->right;
      entry->right = parent;
    } else {
      parent->right = entry->left;
      entry->left = parent;
    }
    *parentLink = entry;
  }
}

// Links a new node for the text after `after` and puts it in the tree along
// the path of the search that placed it.
void InsertAfter(TallyList& list, TallyNode* after, const char* text, const FoldedText& folded,
                 size_t textSize, const SearchPath& path, const char* marker) {
  TallyIndexEntry* entry = NewEntry(text, folded, textSize, marker);
  LinkAfter(after, &entry->node);
  IndexInsertAlong(list, path, entry);
  list.cursor = &entry->node;
}

// Along a list, a text compares higher than a first run of nodes, equal to a
// run after it (possibly empty), and lower than the rest.
// Counts the text where a walk from the cursor would: a walk backwards
// (the text below the cursor) stops at the first node, going down, that the
// text is not below; a walk forwards at the first node, going up, that the
// text is not above. An equal node there counts it; else the text goes in
// between.
void Tally(TallyList& list, const char* text, size_t textSize, const InsertMarkers& markers) {
  TallyNode* cursor = list.cursor;
  FoldedText folded;
  Fold(text, textSize, &folded);
  int order = Compare(folded, EntryOf(cursor));
  if (order == 0) {
    ++cursor->count;
    return;
  }
  SearchPath path;
  if (cursor->next == cursor) {
    Bound(&list.indexRoot, folded, false, &path);
    InsertAfter(list, cursor, text, folded, textSize, path, markers.ringOfOne);
    if (order < 0) list.head = list.cursor;
    return;
  }
  TallyNode* stop;
  if (order < 0) {
    TallyNode* above = Bound(&list.indexRoot, folded, false, &path);  // the cursor at the latest
    if (above == list.head) {
      InsertAfter(list, list.head->previous, text, folded, textSize, path, markers.newHead);
      list.head = list.cursor;
      return;
    }
    stop = above->previous;
  } else {
    stop = Bound(&list.indexRoot, folded, true, &path);  // after the cursor, if any
    if (stop == nullptr) {
      InsertAfter(list, list.head->previous, text, folded, textSize, path, markers.newLast);
      return;
    }
  }
  int there = Compare(folded, EntryOf(stop));
  if (there == 0) {
    ++stop->count;
    list.cursor = stop;
    return;
  }
  InsertAfter(list, there > 0 ? stop : stop->previous, text, folded, textSize, path,
              markers.afterMovingBack);
}

void StartList(TallyList& list, const char* text, size_t textSize, const char* marker) {
  FoldedText folded;
  Fold(text, textSize, &folded);
  TallyIndexEntry* entry = NewEntry(text, folded, textSize, marker);
  entry->node.previous = entry->node.next = &entry->node;
  list.head = list.cursor = &entry->node;
  list.indexRoot = entry;
}

}  // namespace

int TallyCompare(const char* newText, const char* nodeText) {
  const unsigned char* a = reinterpret_cast<const unsigned char*>(newText);
  const unsigned char* b = reinterpret_cast<const unsigned char*>(nodeText);
  if (*a == 0 || *b == 0) return (*a != 0) - (*b != 0);
  for (; *a != 0 && *b != 0; ++a, ++b) {
    unsigned char x = Fold(*a), y = Fold(*b);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

void ClearTallies() {
  SubjectTally = {nullptr, nullptr, nullptr};
  AuthorTally = {nullptr, nullptr, nullptr};
  RecipientTally = {nullptr, nullptr, nullptr};
}

void StartTallies(const char* subject, const char* author, const char* recipient) {
  StartList(SubjectTally, subject, kSubjectTextSize, "<13>");
  StartList(AuthorTally, author, kNameTextSize, "<14>");
  StartList(RecipientTally, recipient, kNameTextSize, "<15>");
}

void TallySubject(const char* text) { Tally(SubjectTally, text, kSubjectTextSize, kSubjectMarkers); }
void TallyAuthor(const char* text) { Tally(AuthorTally, text, kNameTextSize, kAuthorMarkers); }
void TallyRecipient(const char* text) { Tally(RecipientTally, text, kNameTextSize, kRecipientMarkers); }

void OutOfMemoryStop(const char* marker) {
  ConsolePrint("%s%s", "Error - Out of Memory at ", marker);
  StopProgram(2);
}

TallyNode* NewTallyNode(const char* text, size_t textSize, const char* marker) {
  void* block = GetPlatform().Allocate(sizeof(TallyNode));
  if (block == nullptr) OutOfMemoryStop(marker);
  TallyNode* node = new (block) TallyNode{};
  CopyText(node->text, text, textSize);
  node->count = 1;
  return node;
}

void LinkAfter(TallyNode* after, TallyNode* node) {
  node->previous = after;
  node->next = after->next;
  after->next->previous = node;
  after->next = node;
}
