// A row's share of the messages counted, as the reports show it.
#ifndef STATS_SHARE_H_
#define STATS_SHARE_H_

#include <cstdint>
#include <string>

// count * 100 / total in tenths of a percent, rounded half up on the exact
// fraction (1 of 16 is 63, 1 of 2,000 is 1); 0 when `total` is 0.
// REQUIRES: count <= total < 2^53.
uint64_t ShareTenths(uint64_t count, uint64_t total);

// The share with one decimal and a percent sign: "6.3%", "100.0%".
std::string FormatShare(uint64_t count, uint64_t total);

#endif  // STATS_SHARE_H_
