#include "stats/tally_reference.h"

namespace {

TallyNode* CreateAfter(TallyNode* after, const char* text, size_t textSize, const char* marker) {
  TallyNode* node = NewTallyNode<TallyNode>(text, textSize, marker);
  LinkAfter(after, node);
  return node;
}

}  // namespace

void ReferenceStart(TallyList& list, const char* text, size_t textSize, const char* marker) {
  TallyNode* node = NewTallyNode<TallyNode>(text, textSize, marker);
  node->previous = node->next = node;
  list.head = list.cursor = node;
}

// Backwards while the text sorts lower, forwards while it sorts higher, never
// past head or the last node; the first node that compares equal counts it.
void ReferenceTally(TallyList& list, const char* text, size_t textSize, const char* const markers[4]) {
  bool movedBack = false;
  for (;;) {
    TallyNode* cursor = list.cursor;
    int order = TallyCompare(text, cursor->text);
    if (order == 0) {
      ++cursor->count;
      return;
    }
    if (cursor->next == cursor) {
      list.cursor = CreateAfter(cursor, text, textSize, markers[0]);
      if (order < 0) list.head = list.cursor;
      return;
    }
    if (order < 0) {
      movedBack = true;
      if (cursor == list.head) {
        list.cursor = CreateAfter(list.head->previous, text, textSize, markers[1]);
        list.head = list.cursor;
        return;
      }
      list.cursor = cursor->previous;
      continue;
    }
    if (movedBack) {
      list.cursor = CreateAfter(cursor, text, textSize, markers[2]);
      return;
    }
    if (list.head->previous == cursor) {
      list.cursor = CreateAfter(cursor, text, textSize, markers[3]);
      return;
    }
    list.cursor = cursor->next;
  }
}

TallyNode* ReferenceRankByCount(const TallyList& list, const char* const markers[4]) {
  if (list.head == nullptr) return nullptr;
  TallyNode* top = NewTallyNode<TallyNode>(list.head->text, kSubjectTextSize, markers[0]);
  top->count = list.head->count;
  top->previous = top->next = top;
  for (const TallyNode* n = list.head->next; n != list.head; n = n->next) {
    uint64_t c = n->count;
    TallyNode* w = top->next;
    for (;;) {
      TallyNode* after;
      const char* marker;
      if (c > top->count) {
        after = top->previous;
        marker = markers[1];
      } else if (c > w->count) {
        w = w->previous;
        continue;
      } else if (c == w->count) {
        while (w->next != top && w->next->count == c) w = w->next;
        after = w;
        marker = markers[2];
      } else if (w->next->count < c || w->next == top) {
        after = w;
        marker = markers[3];
      } else {
        w = w->next;
        continue;
      }
      TallyNode* node = NewTallyNode<TallyNode>(n->text, kSubjectTextSize, marker);
      node->count = c;
      LinkAfter(after, node);
      if (c > top->count) top = node;
      break;
    }
  }
  return top;
}
