#include "stats/first_seen.h"

#include <algorithm>
#include <numeric>

#include "text/ascii_case.h"

std::vector<size_t> RankRows(const std::vector<uint64_t>& counts) {
  std::vector<size_t> order(counts.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&counts](size_t a, size_t b) { return counts[a] > counts[b]; });
  return order;
}

std::string FoldedKey(std::string_view text) {
  std::string key(text);
  for (char& c : key) c = FoldByte(c);
  return key;
}
