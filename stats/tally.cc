#include "stats/tally.h"

#include <cstring>
#include <new>

#include "platform/platform.h"
#include "stats/tally_index.h"

TallyList SubjectTally;
NameTallyList AuthorTally;
NameTallyList RecipientTally;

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

void CopyText(char* to, const char* text, size_t textSize) {
  const void* end = std::memchr(text, '\0', textSize - 1);
  size_t length = end ? static_cast<size_t>(static_cast<const char*>(end) - text) : textSize - 1;
  std::memcpy(to, text, length);
  to[length] = '\0';
}

// Links a new node for the text between `left` and the node after it,
// `right`, and puts it in the index where the search that placed it ended.
// Linking only writes: both neighbours are known.
template <typename Node>
void InsertBetween(BasicTallyList<Node>& list, Node* left, Node* right, const char* text,
                   const FoldedText& folded, size_t textSize, const IndexSpot& spot, const char* marker) {
  Node* node = NewTallyNode<Node>(text, textSize, marker);
  if (!IndexInsert(*list.index, spot, node, folded)) OutOfMemoryStop(marker);
  node->previous = left;
  node->next = right;
  left->next = node;
  right->previous = node;
  list.cursor = node;
  list.index->cursorText = folded;
}

// One text on its way into a list: folded, compared with the cursor, and
// then, unless it equals the cursor's text, searched for in the index.
template <typename Node>
struct PendingTally {
  BasicTallyList<Node>* list;
  const char* text;
  size_t textSize;
  const InsertMarkers* markers;
  FoldedText folded;
  int order;  // against the cursor
  IndexSearch search;
  IndexSpot spot;
};

// Folds the text and compares it with the cursor's; starts the search
// unless they are equal. True when a search was started.
template <typename Node>
bool BeginTally(PendingTally<Node>& t) {
  FoldText(t.text, t.textSize, &t.folded);
  t.order = CompareFolded(t.folded, t.list->index->cursorText);
  if (t.order == 0) return false;
  bool ringOfOne = t.list->cursor->next == t.list->cursor;
  StartSearch(*t.list->index, t.folded, t.order > 0 && !ringOfOne, &t.search);
  return true;
}

// Counts the text where a walk from the cursor would, the search done. Along
// the list the text compares higher than a first run of nodes, equal to a
// run after it (possibly empty), and lower than the rest. A walk backwards
// (the text below the cursor) stops at the first node, going down, that the
// text is not below; a walk forwards at the first node, going up, that the
// text is not above. An equal node there counts it; else the text goes in
// between.
template <typename Node>
void EndTally(PendingTally<Node>& t) {
  BasicTallyList<Node>& list = *t.list;
  const InsertMarkers& markers = *t.markers;
  if (t.order == 0) {
    ++list.cursor->count;
    return;
  }
  Node* cursor = list.cursor;
  const IndexSpot& spot = t.spot;
  if (cursor->next == cursor) {
    InsertBetween(list, cursor, cursor, t.text, t.folded, t.textSize, spot, markers.ringOfOne);
    if (t.order < 0) list.head = list.cursor;
    return;
  }
  // The search's bound and the node before it: the walk stops at one of the
  // two, and a new node goes between them. The leaf knows the node before,
  // except at its start.
  Node* bound = static_cast<Node*>(t.search.bound);
  Node* head = list.head;
  if (t.order < 0 ? bound == head : bound == nullptr) {
    InsertBetween(list, head->previous, head, t.text, t.folded, t.textSize, spot,
                  t.order < 0 ? markers.newHead : markers.newLast);
    if (t.order < 0) list.head = list.cursor;
    return;
  }
  Node* before = spot.before ? static_cast<Node*>(spot.before) : bound->previous;
  // Backwards the walk stops at the node before the bound (the text is not
  // below it); forwards at the bound (the text is not above it).
  Node* stop = t.order < 0 ? before : bound;
  int there = t.order < 0 ? spot.beforeOrder : spot.atOrder;
  bool known = there != kOrderUnknown;
  if (!known) there = CompareWithNode(t.folded, stop);
  if (there == 0) {
    ++stop->count;
    list.cursor = stop;
    // Equal and as long, the two texts fold alike.
    int stopLength = t.order < 0 ? spot.beforeLength : spot.atLength;
    if (known && stopLength == t.folded.length)
      list.index->cursorText = t.folded;
    else
      FoldText(stop->text, t.textSize, &list.index->cursorText);
    return;
  }
  InsertBetween(list, before, bound, t.text, t.folded, t.textSize, spot, markers.afterMovingBack);
}

template <typename Node>
void Tally(BasicTallyList<Node>& list, const char* text, size_t textSize, const InsertMarkers& markers) {
  PendingTally<Node> t;
  t.list = &list;
  t.text = text;
  t.textSize = textSize;
  t.markers = &markers;
  if (BeginTally(t))
    while (!SearchStep(&t.search, &t.spot)) {
    }
  EndTally(t);
}

// The nodes that linking a new node next to the search's place writes to.
template <typename Node>
void FetchNeighbours(const IndexSpot& spot) {
  if (spot.before != nullptr) __builtin_prefetch(&static_cast<Node*>(spot.before)->next, 1);
  if (spot.at != nullptr) __builtin_prefetch(&static_cast<Node*>(spot.at)->previous, 1);
}

template <typename Node>
void StartList(BasicTallyList<Node>& list, const char* text, size_t textSize, const char* marker) {
  FoldedText folded;
  FoldText(text, textSize, &folded);
  Node* node = NewTallyNode<Node>(text, textSize, marker);
  TallyIndex* index = NewTallyIndex(node, folded, textSize);
  if (index == nullptr) OutOfMemoryStop(marker);
  node->previous = node->next = node;
  list.head = list.cursor = node;
  list.index = index;
}

}  // namespace

int TallyCompare(const char* newText, const char* nodeText) {
  const unsigned char* a = reinterpret_cast<const unsigned char*>(newText);
  const unsigned char* b = reinterpret_cast<const unsigned char*>(nodeText);
  if (*a == 0 || *b == 0) return (*a != 0) - (*b != 0);
  for (; *a != 0 && *b != 0; ++a, ++b) {
    unsigned char x = FoldByte(*a), y = FoldByte(*b);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

void ClearTallies() {
  FreeTallyIndex(SubjectTally.index);
  FreeTallyIndex(AuthorTally.index);
  FreeTallyIndex(RecipientTally.index);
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

// The three searches take turns block by block, so the memory each waits for
// arrives while the others search; the three lists are then changed in the
// order subject, author, recipient, as three separate calls would.
void TallyHeader(const char* subject, const char* author, const char* recipient) {
  PendingTally<TallyNode> subjects;
  subjects.list = &SubjectTally;
  subjects.text = subject;
  subjects.textSize = kSubjectTextSize;
  subjects.markers = &kSubjectMarkers;
  PendingTally<NameTallyNode> names[2];
  names[0].list = &AuthorTally;
  names[0].text = author;
  names[0].markers = &kAuthorMarkers;
  names[1].list = &RecipientTally;
  names[1].text = recipient;
  names[1].markers = &kRecipientMarkers;
  names[0].textSize = names[1].textSize = kNameTextSize;
  IndexSearch* searches[3] = {&subjects.search, &names[0].search, &names[1].search};
  IndexSpot* spots[3] = {&subjects.spot, &names[0].spot, &names[1].spot};
  bool searching[3] = {BeginTally(subjects), BeginTally(names[0]), BeginTally(names[1])};
  for (bool any = true; any;) {
    any = false;
    for (int l = 0; l < 3; ++l)
      if (searching[l]) {
        searching[l] = !SearchStep(searches[l], spots[l]);
        if (searching[l])
          any = true;
        else if (l == 0)
          FetchNeighbours<TallyNode>(*spots[l]);
        else
          FetchNeighbours<NameTallyNode>(*spots[l]);
      }
  }
  EndTally(subjects);
  EndTally(names[0]);
  EndTally(names[1]);
}

void OutOfMemoryStop(const char* marker) {
  ConsolePrint("%s%s", "Error - Out of Memory at ", marker);
  StopProgram(2);
}

template <typename Node>
Node* NewTallyNode(const char* text, size_t textSize, const char* marker) {
  void* block = GetPlatform().Allocate(sizeof(Node));
  if (block == nullptr) OutOfMemoryStop(marker);
  Node* node = new (block) Node{};
  CopyText(node->text, text, textSize < sizeof node->text ? textSize : sizeof node->text);
  node->count = 1;
  return node;
}

template TallyNode* NewTallyNode<TallyNode>(const char*, size_t, const char*);
template NameTallyNode* NewTallyNode<NameTallyNode>(const char*, size_t, const char*);
