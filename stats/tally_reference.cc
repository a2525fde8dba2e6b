/*
 * Builds a new ring, highest count first and equal counts in the source list's order, by copying
 * each node and walking the ring from just after its top to find the copy's place.
 */
#include "stats/tally_reference.h"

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
        // Only the start, one past the top, can be too low: with 5 and 3 ranked, another 5 steps
        // back from the 3 and lands behind the first 5.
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
