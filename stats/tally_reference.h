// The step-by-step walk of the tally lists and of the ranking, node by node
// from the cursor and from the top. Kept as the reference that a whole
// board's count and the sorted ranking are checked and measured against; the
// program itself does not use it.
#ifndef STATS_TALLY_REFERENCE_H_
#define STATS_TALLY_REFERENCE_H_

#include <cstddef>

#include "stats/tally.h"

// Starts `list` with one node of count 1 (out of memory: `marker`).
void ReferenceStart(TallyList& list, const char* text, size_t textSize, const char* marker);

// Counts `text` by walking from the cursor. `markers`: ring of one, new head,
// after moving back, new last.
void ReferenceTally(TallyList& list, const char* text, size_t textSize, const char* const markers[4]);

// The ranking built by walking from the top for every node. `markers`: top,
// new top, after equal counts, after a higher count. Null for an empty list.
TallyNode* ReferenceRankByCount(const TallyList& list, const char* const markers[4]);

#endif  // STATS_TALLY_REFERENCE_H_
