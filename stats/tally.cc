#include "stats/tally.h"

#include <cstring>
#include <new>

#include "platform/platform.h"

TallyList SubjectTally;
TallyList AuthorTally;
TallyList RecipientTally;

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

TallyNode* CreateAfter(TallyNode* after, const char* text, size_t textSize, const char* marker) {
  TallyNode* node = NewTallyNode(text, textSize, marker);
  LinkAfter(after, node);
  return node;
}

// The walk from the cursor: backwards while the text sorts lower, forwards
// while it sorts higher, never past head or the last node. The first node
// that compares equal counts the text.
void Tally(TallyList& list, const char* text, size_t textSize, const InsertMarkers& markers) {
  bool movedBack = false;
  for (;;) {
    TallyNode* cursor = list.cursor;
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
        list.cursor = CreateAfter(list.head->previous, text, textSize, markers.newHead);
        list.head = list.cursor;
        return;
      }
      list.cursor = cursor->previous;
      continue;
    }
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

void StartList(TallyList& list, const char* text, size_t textSize, const char* marker) {
  TallyNode* node = NewTallyNode(text, textSize, marker);
  node->previous = node->next = node;
  list.head = list.cursor = node;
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
  SubjectTally = {nullptr, nullptr};
  AuthorTally = {nullptr, nullptr};
  RecipientTally = {nullptr, nullptr};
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
  const void* end = std::memchr(text, '\0', textSize - 1);
  size_t length = end ? static_cast<size_t>(static_cast<const char*>(end) - text) : textSize - 1;
  std::memcpy(node->text, text, length);
  node->text[length] = '\0';
  node->count = 1;
  return node;
}

void LinkAfter(TallyNode* after, TallyNode* node) {
  node->previous = after;
  node->next = after->next;
  after->next->previous = node;
  after->next = node;
}
