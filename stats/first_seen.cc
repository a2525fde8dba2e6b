#include "stats/first_seen.h"

#include <algorithm>
#include <new>
#include <numeric>

#include "text/ascii_case.h"

namespace {

uint64_t Slot(size_t row, size_t hash) { return (uint64_t{hash} >> 32 << 32) | (row + 1); }

}  // namespace

size_t FirstSeenRows::Row(std::string_view key, size_t hash, bool* isNew) {
  if (slots_.empty()) slots_.assign(16, 0);
  const uint64_t tag = uint64_t{hash} >> 32 << 32;
  const size_t mask = slots_.size() - 1;
  size_t at = hash & mask;
  for (;; at = (at + 1) & mask) {
    const uint64_t slot = slots_[at];
    if (slot == 0) break;
    if ((slot >> 32 << 32) == tag) {
      const size_t row = static_cast<size_t>(slot & 0xFFFFFFFF) - 1;
      if (KeyOf(row) == key) {
        *isNew = false;
        return row;
      }
    }
  }
  // Rows are numbered in 32 bits: more distinct keys than that cannot be
  // held in working memory anyway.
  if (hashes_.size() >= 0xFFFFFFFE) throw std::bad_alloc();
  *isNew = true;
  const size_t row = hashes_.size();
  hashes_.push_back(hash);
  starts_.push_back(keys_.size());
  keys_.append(key);
  slots_[at] = Slot(row, hash);
  if (hashes_.size() * 2 > slots_.size()) Grow();
  return row;
}

void FirstSeenRows::Grow() {
  slots_.assign(slots_.size() * 2, 0);
  const size_t mask = slots_.size() - 1;
  for (size_t row = 0; row < hashes_.size(); ++row) {
    size_t at = hashes_[row] & mask;
    while (slots_[at] != 0) at = (at + 1) & mask;
    slots_[at] = Slot(row, hashes_[row]);
  }
}

size_t NumberRows::Row(uint64_t number, bool* isNew) {
  if (slots_.empty()) slots_.assign(size_t{1} << (64 - shift_), 0);
  const size_t mask = slots_.size() - 1;
  size_t at = SlotOf(number);
  for (;; at = (at + 1) & mask) {
    const uint32_t slot = slots_[at];
    if (slot == 0) break;
    if (numbers_[slot - 1] == number) {
      *isNew = false;
      return slot - 1;
    }
  }
  if (numbers_.size() >= 0xFFFFFFFE) throw std::bad_alloc();
  *isNew = true;
  const size_t row = numbers_.size();
  numbers_.push_back(number);
  slots_[at] = static_cast<uint32_t>(row + 1);
  if (numbers_.size() * 2 > slots_.size()) Grow();
  return row;
}

void NumberRows::Grow() {
  --shift_;
  slots_.assign(slots_.size() * 2, 0);
  const size_t mask = slots_.size() - 1;
  for (size_t row = 0; row < numbers_.size(); ++row) {
    size_t at = SlotOf(numbers_[row]);
    while (slots_[at] != 0) at = (at + 1) & mask;
    slots_[at] = static_cast<uint32_t>(row + 1);
  }
}

std::vector<size_t> RankRows(const std::vector<uint64_t>& counts) {
  std::vector<size_t> order(counts.size());
  uint64_t most = 0;
  for (uint64_t count : counts) most = std::max(most, count);
  if (most > counts.size()) {
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&counts](size_t a, size_t b) { return counts[a] > counts[b]; });
    return order;
  }
  // Counts no higher than the rows, as they mostly are: each count's rows
  // are placed after those of the higher counts, in row order.
  std::vector<size_t> starts(static_cast<size_t>(most) + 2, 0);
  for (uint64_t count : counts) ++starts[static_cast<size_t>(most - count) + 1];
  for (size_t i = 1; i < starts.size(); ++i) starts[i] += starts[i - 1];
  for (size_t row = 0; row < counts.size(); ++row) order[starts[static_cast<size_t>(most - counts[row])]++] = row;
  return order;
}

std::string FoldedKey(std::string_view text) {
  std::string key(text);
  for (char& c : key) c = FoldByte(c);
  return key;
}
