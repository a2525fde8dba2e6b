/*
 * Counts texts in three global sorted rings, adding a node for a text that equals none the walk
 * meets. StartTallies makes each ring from one node; after that the Tally functions pass their
 * list to WalkTally, which moves the list's cursor and leaves it where the next text starts.
 * Clearing must come before starting again. When memory runs out, the program stops before the
 * ring is changed.
 */
#include "stats/tally.h"

#include <cstring>
#include <new>

#include "platform/platform.h"

TallyList SubjectTally;
NameTallyList AuthorTally;
NameTallyList RecipientTally;

namespace {

// Takes at most textSize - 1 characters: a text of 80 in a field of 73 keeps 72, and the
// terminator still fits.
void CopyText(char* to, const char* text, size_t textSize) {
  const void* end = std::memchr(text, '\0', textSize - 1);
  size_t length = end ? static_cast<size_t>(static_cast<const char*>(end) - text) : textSize - 1;
  std::memcpy(to, text, length);
  to[length] = '\0';
}

template <typename Node>
Node* CreateAfter(Node* after, const char* text, size_t textSize, const char* marker) {
  Node* node = NewTallyNode<Node>(text, textSize, marker);
  LinkAfter(after, node);
  return node;
}

template <typename Node>
void StartList(BasicTallyList<Node>& list, const char* text, size_t textSize, const char* marker) {
  Node* node = NewTallyNode<Node>(text, textSize, marker);
  // Linked to itself, a lone node needs no null checks in LinkAfter, and WalkTally knows a ring of
  // one by this link.
  node->previous = node->next = node;
  list.head = list.cursor = node;
}

template <typename Node>
void ClearList(BasicTallyList<Node>& list) {
  if (list.order != nullptr) GetPlatform().ReleaseWorkspace(list.order);
  list = {nullptr, nullptr, nullptr};
}

}  // namespace

template <typename Node>
void WalkTally(BasicTallyList<Node>& list, const char* text, size_t textSize, const InsertMarkers& markers) {
  bool movedBack = false;
  for (;;) {
    Node* cursor = list.cursor;
    int order = TallyCompare(text, cursor->text);
    if (order == 0) {
      ++cursor->count;
      return;
    }
    if (cursor->next == cursor) {
      list.cursor = CreateAfter(cursor, text, textSize, markers.ringOfOne);
      if (order < 0) list.head = list.cursor;
      return;
    }
    if (order < 0) {
      movedBack = true;
      if (cursor == list.head) {
        // In a ring, the place after the last node is also the place before head; only moving head
        // makes the new node the first.
        list.cursor = CreateAfter(list.head->previous, text, textSize, markers.newHead);
        list.head = list.cursor;
        return;
      }
      list.cursor = cursor->previous;
      continue;
    }
    // The node after this one already sorted higher. In a, c, e with the cursor on a, "d" goes to
    // c, to e, back to c and is linked there; without the flag it would swing between c and e
    // forever.
    if (movedBack) {
      list.cursor = CreateAfter(cursor, text, textSize, markers.afterMovingBack);
      return;
    }
    if (list.head->previous == cursor) {
      list.cursor = CreateAfter(cursor, text, textSize, markers.newLast);
      return;
    }
    list.cursor = cursor->next;
  }
}

template void WalkTally<TallyNode>(TallyList&, const char*, size_t, const InsertMarkers&);
template void WalkTally<NameTallyNode>(NameTallyList&, const char*, size_t, const InsertMarkers&);

int TallyCompare(const char* newText, const char* nodeText) {
  const unsigned char* a = reinterpret_cast<const unsigned char*>(newText);
  const unsigned char* b = reinterpret_cast<const unsigned char*>(nodeText);
  // Without this, an empty text would end the loop at once and equal every text.
  if (*a == 0 || *b == 0) return (*a != 0) - (*b != 0);
  for (; *a != 0 && *b != 0; ++a, ++b) {
    unsigned char x = FoldByte(*a), y = FoldByte(*b);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

void ClearTallies() {
  ClearList(SubjectTally);
  ClearList(AuthorTally);
  ClearList(RecipientTally);
}

void StartTallies(const char* subject, const char* author, const char* recipient) {
  StartList(SubjectTally, subject, kSubjectTextSize, kStartMarkers[0]);
  StartList(AuthorTally, author, kNameTextSize, kStartMarkers[1]);
  StartList(RecipientTally, recipient, kNameTextSize, kStartMarkers[2]);
}

void TallySubject(const char* text) { WalkTally(SubjectTally, text, kSubjectTextSize, kSubjectMarkers); }
void TallyAuthor(const char* text) { WalkTally(AuthorTally, text, kNameTextSize, kAuthorMarkers); }
void TallyRecipient(const char* text) { WalkTally(RecipientTally, text, kNameTextSize, kRecipientMarkers); }

void OutOfMemoryStop(const char* marker) {
  ConsolePrint("%s%s", "Error - Out of Memory at ", marker);
  StopProgram(2);
}

template <typename Node>
Node* NewTallyNode(const char* text, size_t textSize, const char* marker) {
  void* block = GetPlatform().Allocate(sizeof(Node));
  // OutOfMemoryStop does not return, so `block` is not null below.
  if (block == nullptr) OutOfMemoryStop(marker);
  Node* node = new (block) Node{};
  CopyText(node->text, text, textSize < sizeof node->text ? textSize : sizeof node->text);
  node->count = 1;
  return node;
}

template TallyNode* NewTallyNode<TallyNode>(const char*, size_t, const char*);
template NameTallyNode* NewTallyNode<NameTallyNode>(const char*, size_t, const char*);
