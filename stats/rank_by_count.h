// The ranking of a tally list by count, which the text report and the
// formats read their rows from.
#ifndef STATS_RANK_BY_COUNT_H_
#define STATS_RANK_BY_COUNT_H_

#include "stats/tally.h"

// A new ring holding a copy of every node of `list` (same text, same count),
// counts never rising from its top, equal counts in list order. Out of
// memory ends the program with one of `markers` (top, new top, after equal
// counts, after a higher count) and status 2. Returns null for an empty list.
TallyNode* RankByCount(const TallyList& list, const char* const markers[4]);
NameTallyNode* RankByCount(const NameTallyList& list, const char* const markers[4]);

#endif  // STATS_RANK_BY_COUNT_H_
