#include "stats/pairs.h"

#include "text/ascii_case.h"

void PairTally::Add(std::string_view from, std::string_view to) {
  // A zero byte cannot occur in a name, so it keeps the two names apart.
  key_.assign(from);
  key_ += '\0';
  key_ += to;
  for (char& c : key_) c = FoldByte(c);
  bool isNew = false;
  size_t row = index_.Row(key_, &isNew);
  if (isNew) pairs_.push_back({std::string(from), std::string(to), 0});
  ++pairs_[row].count;
}

std::vector<size_t> PairTally::Ranked() const {
  std::vector<uint64_t> counts;
  counts.reserve(pairs_.size());
  for (const Pair& pair : pairs_) counts.push_back(pair.count);
  return RankRows(counts);
}
