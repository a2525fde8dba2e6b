// The ranking of a tally list by count: copies of its nodes in a new ring,
// the highest count first, as the report's sections and formats read them.
#include "stats/rank_by_count.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

#include "platform/platform.h"
#include "stats/work_memory.h"

namespace {

// The marker of the site where the step-by-step ranking would have put
// `failed`, the first node that could not be copied: a new top when its count
// is above every count before it, after the nodes of its count when one came
// before, else after a node of higher count.
template <typename Node>
const char* RankingSite(const BasicTallyList<Node>& list, const Node* failed, const char* const markers[4]) {
  if (failed == list.head) return markers[0];
  uint64_t highest = 0;
  bool seen = false;
  for (const Node* n = list.head; n != failed; n = n->next) {
    if (n->count > highest) highest = n->count;
    if (n->count == failed->count) seen = true;
  }
  if (failed->count > highest) return markers[1];
  return seen ? markers[2] : markers[3];
}

// A ranking node holding `source`'s text and count, the copy that the
// step-by-step ranking makes of `inListOrder`; out of memory ends the program
// with the marker of that copy's site.
template <typename Node>
Node* NewRankingNode(const BasicTallyList<Node>& list, const Node* inListOrder, const Node* source,
                     const char* const markers[4]) {
  void* block = GetPlatform().Allocate(sizeof(Node));
  if (block == nullptr) OutOfMemoryStop(RankingSite(list, inListOrder, markers));
  Node* copy = new (block) Node;
  std::memcpy(copy->text, source->text, sizeof copy->text);
  copy->count = source->count;
  copy->previous = copy->next = nullptr;
  return copy;
}

// Sorts a chain linked through `next` by count, highest first; nodes of equal
// count keep their order. A merge sort: O(n log n) steps, no memory.
template <typename Node>
Node* SortByCount(Node* chain, size_t length) {
  if (length <= 1) {
    if (chain) chain->next = nullptr;
    return chain;
  }
  size_t half = length / 2;
  Node* second = chain;
  for (size_t i = 0; i < half; ++i) second = second->next;
  Node* left = SortByCount(chain, half);
  Node* right = SortByCount(second, length - half);
  Node merged{};
  Node* tail = &merged;
  while (left && right) {
    Node*& from = right->count > left->count ? right : left;  // ties from the left
    tail->next = from;
    tail = from;
    from = from->next;
  }
  tail->next = left ? left : right;
  return merged.next;
}

// Copies the list in list order (so memory runs out at the same node as in
// the step-by-step ranking), then sorts the copies and closes the ring. Needs
// no memory besides the copies.
template <typename Node>
Node* RankByWalking(const BasicTallyList<Node>& list, const char* const markers[4]) {
  Node* first = nullptr;
  Node* last = nullptr;
  size_t length = 0;
  const Node* n = list.head;
  do {
    Node* copy = NewRankingNode(list, n, n, markers);
    (last ? last->next : first) = copy;
    last = copy;
    ++length;
    n = n->next;
  } while (n != list.head);
  Node* top = SortByCount(first, length);
  Node* previous = top;
  for (Node* node = top->next; node != nullptr; node = node->next) {
    node->previous = previous;
    previous = node;
  }
  previous->next = top;
  top->previous = previous;
  return top;
}

// Takes the nodes in list order from the list's order and sorts them by
// count before any copy is made, so the copies are made, and later read, in
// ranking order. The k-th copy is still the k-th allocation, so memory runs
// out where the k-th node in list order would have been copied. Null, with
// nothing allocated, when there is no memory for the sorting.
template <typename Node>
Node* RankFromOrder(const BasicTallyList<Node>& list, const char* const markers[4]) {
  const size_t n = list.order->size;
  void* const* inOrder = list.order->nodes;
  auto nodes = [inOrder](size_t i) { return static_cast<Node*>(inOrder[i]); };
  // Scratch from the workspace, where the pieces the count gave back wait
  // with their pages in place.
  WorkArray<Node*> ranked;
  if (!ranked.Resize(n)) return nullptr;
  constexpr size_t kAhead = 16;                 // nodes fetched ahead of the one being read
  const uint64_t* counts = list.order->counts;  // the nodes' counts side by side, as the count left them
  const uint64_t highest = n == 0 ? 0 : *std::max_element(counts, counts + n);
  // A stable sort, highest count first: by counting when the counts are few
  // enough, else by merging.
  WorkArray<size_t> starts;
  if (highest <= 4 * n + 1024 && starts.Resize(static_cast<size_t>(highest) + 2)) {
    std::memset(starts.data(), 0, starts.size() * sizeof(size_t));
    for (size_t i = 0; i < n; ++i) ++starts[highest - counts[i] + 1];
    for (uint64_t c = 1; c <= highest + 1; ++c) starts[c] += starts[c - 1];
    for (size_t i = 0; i < n; ++i) ranked[starts[highest - counts[i]]++] = nodes(i);
  } else {
    WorkArray<size_t> order;
    if (!order.Resize(n)) return nullptr;
    for (size_t i = 0; i < n; ++i) order[i] = i;
    std::stable_sort(order.data(), order.data() + n, [&](size_t a, size_t b) { return counts[a] > counts[b]; });
    for (size_t i = 0; i < n; ++i) ranked[i] = nodes(order[i]);
  }
  RingBuilder<Node> ring;
  for (size_t r = 0; r < n; ++r) {
    if (r + kAhead < n) {
      __builtin_prefetch(ranked[r + kAhead]->text);
      __builtin_prefetch(&ranked[r + kAhead]->count);
    }
    ring.Append(NewRankingNode(list, nodes(r), ranked[r], markers));
  }
  return ring.Close();
}

template <typename Node>
Node* RankList(const BasicTallyList<Node>& list, const char* const markers[4]) {
  if (list.head == nullptr) return nullptr;
  if (list.order != nullptr)
    if (Node* top = RankFromOrder(list, markers)) return top;
  return RankByWalking(list, markers);
}

}  // namespace

TallyNode* RankByCount(const TallyList& list, const char* const markers[4]) { return RankList(list, markers); }

NameTallyNode* RankByCount(const NameTallyList& list, const char* const markers[4]) { return RankList(list, markers); }
