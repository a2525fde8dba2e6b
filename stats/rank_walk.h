// The walk of a tally list from its cursor (WalkTally), worked out on the
// ranks of its texts (stats/rank_sort.h), and the making of its nodes. The
// nodes of a list never begin one another, so list order is rank order: a
// text of rank r equals either the node of rank p just below r that it
// begins with (end[p] >= r), or the nodes within [r, end[r]]; which of them
// the walk meets first, or where it inserts, follows from the set of
// occupied ranks. The walk makes no node; it tells for each text where it
// made one, and the nodes are then allocated in the order of the walk, so
// that memory runs out at the same node, with the same marker, as
// WalkTally's would.
#ifndef STATS_RANK_WALK_H_
#define STATS_RANK_WALK_H_

#include <cstddef>
#include <cstdint>

#include "stats/rank_set.h"
#include "stats/rank_sort.h"
#include "stats/tally.h"
#include "stats/work_memory.h"

template <typename Node>
class RankWalk {
 public:
  // The walk of `list`, whose first node's allocation stops at
  // `startMarker`, its insertions' at `markers`.
  RankWalk(BasicTallyList<Node>* list, const InsertMarkers& markers, const char* startMarker)
      : list_(list), markers_(markers), startMarker_(startMarker) {}

  // Takes the walk's memory for the texts of `ranks`, in the memory of its
  // spare keys where they are large enough. False when none is left.
  // REQUIRES: ranks sorted; `ranks` outlives the walk's use.
  bool TakeMemory(TextRanks* ranks);

  // Where a walked text made a node; kNoNode where it counted on one.
  static constexpr uint8_t kNoNode = 0;
  // Walks the texts of ranks ranks[0] to ranks[n - 1], the first text of
  // all starting the list, and sets sites[i] for the i-th. Allocates
  // nothing and calls on nothing outside this object, so lists may be
  // walked in parallel.
  void Walk(const uint32_t* ranks, size_t n, uint8_t* sites);
  // Allocates the node that a walked text of rank `rank` made at `site`
  // from the platform's heap; out of memory ends the program with the
  // site's marker. Calling thread only: nodes are allocated in walk order.
  void MakeNode(uint32_t rank, uint8_t site);
  // Gives the node of rank `rank` its text, count 1 and no links.
  Node* FillNode(size_t rank);
  // Points the list's cursor and head at the walk's.
  // REQUIRES: the nodes of every walked text made and filled.
  void PointAtWalk();
  // The order's workspace, through the platform (without it the ranking
  // walks the ring). Calling thread only.
  // REQUIRES: the nodes of every walked text made.
  void TakeOrder();
  // Links the ring in rank order, gives the nodes their texts and counts
  // and fills the list's order; calls on nothing outside the list, so
  // lists may be linked in parallel.
  // REQUIRES: TakeOrder done after the last walk.
  void LinkRing();
  size_t nodes() const { return nodes_; }

 private:
  enum Site : uint8_t { kStart = 1, kRingOfOne, kNewHead, kAfterMovingBack, kNewLast };
  // By rank, where occupied: the node and the count while the walk runs,
  // kept apart from the nodes, which lie all over memory; LinkRing puts the
  // counts in.
  struct RankState {
    Node* node;
    uint64_t count;
  };
  uint8_t Step(size_t rank);
  uint8_t Insert(size_t rank, Site site);
  void Hit(size_t rank);

  BasicTallyList<Node>* list_;
  InsertMarkers markers_;
  const char* startMarker_;
  const TextRanks* ranks_ = nullptr;
  const uint32_t* end_ = nullptr;  // ranks_->end()
  WorkArray<RankState> byRank_;
  RankSet occupied_;
  size_t nodes_ = 0;
  size_t cursor_ = 0;  // the cursor's rank
  size_t head_ = 0;    // the lowest occupied rank
};

#endif  // STATS_RANK_WALK_H_
