#include "stats/tally.h"

#include <cstring>
#include <new>

#include "platform/platform.h"

TallyList SubjectTally;
TallyList AuthorTally;
TallyList RecipientTally;

// A list node with its place in the list's search tree (a treap: ordered by
// text, heap-ordered by a priority drawn at random, so its depth stays
// logarithmic whatever order the texts arrive in). One allocation holds both.
struct TallyIndexEntry {
  TallyNode node;  // first, so a list's TallyNode* is its entry
  TallyIndexEntry* left;
  TallyIndexEntry* right;
  uint32_t priority;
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

TallyIndexEntry* NewEntry(const char* text, size_t textSize, const char* marker) {
  void* block = GetPlatform().Allocate(sizeof(TallyIndexEntry));
  if (block == nullptr) OutOfMemoryStop(marker);
  TallyIndexEntry* entry = new (block) TallyIndexEntry{};
  CopyText(entry->node.text, text, textSize);
  entry->node.count = 1;
  entry->priority = NextPriority();
  return entry;
}

// Puts `entry` into the tree under `root`; returns the new root. The text is
// strictly between its neighbours in the list, so it compares unequal to
// every node of the tree.
TallyIndexEntry* IndexInsert(TallyIndexEntry* root, TallyIndexEntry* entry) {
  if (root == nullptr) return entry;
  if (TallyCompare(entry->node.text, root->node.text) < 0) {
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

// Along a list, a text compares higher than a first run of nodes, equal to a
// run after it (possibly empty), and lower than the rest. The two bounds
// below find where those runs meet.

// The first node the text does not compare higher than; null when none.
TallyNode* FirstNotBelow(TallyIndexEntry* root, const char* text) {
  TallyIndexEntry* found = nullptr;
  while (root != nullptr) {
    if (TallyCompare(text, root->node.text) <= 0) {
      found = root;
      root = root->left;
    } else {
      root = root->right;
    }
  }
  return found ? &found->node : nullptr;
}

// The first node the text compares lower than; null when none.
TallyNode* FirstAbove(TallyIndexEntry* root, const char* text) {
  TallyIndexEntry* found = nullptr;
  while (root != nullptr) {
    if (TallyCompare(text, root->node.text) < 0) {
      found = root;
      root = root->left;
    } else {
      root = root->right;
    }
  }
  return found ? &found->node : nullptr;
}

void InsertAfter(TallyList& list, TallyNode* after, const char* text, size_t textSize, const char* marker) {
  TallyIndexEntry* entry = NewEntry(text, textSize, marker);
  LinkAfter(after, &entry->node);
  list.indexRoot = IndexInsert(list.indexRoot, entry);
  list.cursor = &entry->node;
}

// Counts the text where a walk from the cursor would: a walk backwards
// (the text below the cursor) stops at the first node, going down, that the
// text is not below; a walk forwards at the first node, going up, that the
// text is not above. An equal node there counts it; else the text goes in
// between.
void Tally(TallyList& list, const char* text, size_t textSize, const InsertMarkers& markers) {
  TallyNode* cursor = list.cursor;
  int order = TallyCompare(text, cursor->text);
  if (order == 0) {
    ++cursor->count;
    return;
  }
  if (cursor->next == cursor) {
    InsertAfter(list, cursor, text, textSize, markers.ringOfOne);
    if (order < 0) list.head = list.cursor;
    return;
  }
  if (order < 0) {
    TallyNode* above = FirstAbove(list.indexRoot, text);  // the cursor at the latest
    if (above == list.head) {
      InsertAfter(list, list.head->previous, text, textSize, markers.newHead);
      list.head = list.cursor;
      return;
    }
    TallyNode* stop = above->previous;
    if (TallyCompare(text, stop->text) == 0) {
      ++stop->count;
      list.cursor = stop;
      return;
    }
    InsertAfter(list, stop, text, textSize, markers.afterMovingBack);
    return;
  }
  TallyNode* stop = FirstNotBelow(list.indexRoot, text);  // after the cursor, if any
  if (stop == nullptr) {
    InsertAfter(list, list.head->previous, text, textSize, markers.newLast);
    return;
  }
  if (TallyCompare(text, stop->text) == 0) {
    ++stop->count;
    list.cursor = stop;
    return;
  }
  InsertAfter(list, stop->previous, text, textSize, markers.afterMovingBack);
}

void StartList(TallyList& list, const char* text, size_t textSize, const char* marker) {
  TallyIndexEntry* entry = NewEntry(text, textSize, marker);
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
