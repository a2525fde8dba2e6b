/*
 * Computes shares in integers and formats them without floating point.
 */
#include "stats/share.h"

uint64_t ShareTenths(uint64_t count, uint64_t total) {
  if (total == 0) return 0;
  // Adding half the divisor rounds halves up: 3 of 16 gives 6016 / 32 = 188.
  return (count * 2000 + total) / (2 * total);
}

std::string FormatShare(uint64_t count, uint64_t total) {
  uint64_t tenths = ShareTenths(count, total);
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "%";
}
