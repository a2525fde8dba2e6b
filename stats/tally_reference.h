// The step-by-step ranking, node by node from the top for every node. Kept
// as the reference that the sorted ranking is checked and measured against;
// the program itself does not use it. (The step-by-step walk of the lists,
// the reference of a whole board's count, is WalkTally itself.)
#ifndef STATS_TALLY_REFERENCE_H_
#define STATS_TALLY_REFERENCE_H_

#include <cstddef>

#include "stats/tally.h"

// The ranking built by walking from the top for every node. `markers`: top,
// new top, after equal counts, after a higher count. Null for an empty list.
TallyNode* ReferenceRankByCount(const TallyList& list, const char* const markers[4]);

#endif  // STATS_TALLY_REFERENCE_H_
