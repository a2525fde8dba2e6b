#include "stats/pairs.h"

#include <algorithm>
#include <cstring>

#include "text/ascii_case.h"

namespace {

// A hash of the folded key, eight bytes at a time.
uint64_t HashKey(std::string_view key) {
  uint64_t hash = 0x9E3779B97F4A7C15u ^ key.size();
  size_t at = 0;
  for (; at + 8 <= key.size(); at += 8) {
    uint64_t word;
    std::memcpy(&word, key.data() + at, 8);
    hash = (hash ^ word) * 0xFF51AFD7ED558CCDu;
    hash ^= hash >> 32;
  }
  uint64_t tail = 0;
  std::memcpy(&tail, key.data() + at, key.size() - at);
  hash = (hash ^ tail) * 0xC4CEB9FE1A85EC53u;
  return hash ^ (hash >> 29);
}

}  // namespace

void PairTally::Add(std::string_view from, std::string_view to) {
  // A zero byte cannot occur in a name, so it keeps the two names apart.
  key_.assign(from);
  key_ += '\0';
  key_ += to;
  for (char& c : key_) c = FoldByte(c);
  if ((pairs_.size() + 1) * 2 > slots_.size()) Grow();
  const uint64_t hash = HashKey(key_);
  const size_t mask = slots_.size() - 1;
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    if (slot.row == 0) {
      slot = {hash, static_cast<uint32_t>(pairs_.size() + 1)};
      keyStart_.push_back(keys_.size());
      keys_ += key_;
      pairs_.push_back({std::string(from), std::string(to), 1});
      return;
    }
    if (slot.hash != hash) continue;
    const size_t row = slot.row - 1;
    const size_t start = keyStart_[row];
    const size_t end = row + 1 < keyStart_.size() ? keyStart_[row + 1] : keys_.size();
    if (std::string_view(keys_).substr(start, end - start) == key_) {
      ++pairs_[row].count;
      return;
    }
  }
}

void PairTally::Grow() {
  std::vector<Slot> old(std::max<size_t>(64, slots_.size() * 2));
  old.swap(slots_);
  const size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.row == 0) continue;
    size_t at = slot.hash & mask;
    while (slots_[at].row != 0) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

std::vector<size_t> PairTally::Ranked() const {
  std::vector<uint64_t> counts;
  counts.reserve(pairs_.size());
  for (const Pair& pair : pairs_) counts.push_back(pair.count);
  return RankRows(counts);
}
