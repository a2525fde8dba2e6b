/*
 * Numbers texts and 64-bit numbers by first appearance, and orders rows by count. Both tables
 * probe linearly from a key's home slot until they meet the key or an empty slot, so at least one
 * slot must stay empty, which growing past half full ensures. Rows are never removed once a call
 * has returned them, and growing rebuilds only the slots, so row numbers stay valid. A failed
 * allocation comes back as kNoMemory with the rows unchanged.
 */
#include "stats/first_seen.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "text/ascii_case.h"

namespace {

uint64_t Slot(size_t row, size_t hash) { return (uint64_t{hash} >> 32 << 32) | (row + 1); }

}  // namespace

size_t FirstSeenRows::Row(std::string_view key, size_t hash, bool* isNew) {
  const uint64_t tag = uint64_t{hash} >> 32 << 32;
  const size_t mask = slots_.size() - 1;
  // Before the first key there are no slots and the mask wraps to all ones; the size test ends the
  // loop before anything is read.
  for (size_t at = hash & mask; slots_.size() != 0 && slots_[at] != 0; at = (at + 1) & mask) {
    const uint64_t slot = slots_[at];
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
  const size_t row = hashes_.size();
  // All room is reserved before anything changes, so the pushes below need no checks and a failure
  // leaves no half-made row.
  if (row >= 0xFFFFFFFE || !hashes_.Reserve(row + 1) || !starts_.Reserve(row + 1) ||
      !keys_.Reserve(keys_.size() + key.size()))
    return kNoMemory;
  const size_t at = FreeSlot(hash);
  if (at == kNoMemory) return kNoMemory;
  *isNew = true;
  hashes_.Push(hash);
  starts_.Push(keys_.size());
  const size_t keyAt = keys_.size();
  keys_.Resize(keyAt + key.size());
  if (!key.empty()) std::memcpy(keys_.data() + keyAt, key.data(), key.size());
  slots_[at] = Slot(row, hash);
  return row;
}

size_t FirstSeenRows::FreeSlot(size_t hash) {
  // The + 1 counts the key about to be added, whose hash is not pushed yet: with 16 slots the
  // ninth key gives 18 > 16 and doubles the table.
  if ((hashes_.size() + 1) * 2 > slots_.size()) {
    WorkArray<uint64_t> grown;
    const size_t size = slots_.size() == 0 ? 16 : slots_.size() * 2;
    if (!grown.Resize(size)) return kNoMemory;
    std::memset(grown.data(), 0, size * sizeof(uint64_t));
    for (size_t row = 0; row < hashes_.size(); ++row) {
      size_t at = hashes_[row] & (size - 1);
      while (grown[at] != 0) at = (at + 1) & (size - 1);
      grown[at] = Slot(row, hashes_[row]);
    }
    slots_ = std::move(grown);
  }
  const size_t mask = slots_.size() - 1;
  size_t at = hash & mask;
  while (slots_[at] != 0) at = (at + 1) & mask;
  return at;
}

size_t NumberRows::Row(uint64_t number, bool* isNew) {
  if (slots_.size() == 0) {
    if (!slots_.Resize(size_t{1} << (64 - shift_))) return kNoMemory;
    std::memset(slots_.data(), 0, slots_.size() * sizeof(uint32_t));
  }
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
  const size_t row = numbers_.size();
  if (row >= 0xFFFFFFFE || !numbers_.Push(number)) return kNoMemory;
  slots_[at] = static_cast<uint32_t>(row + 1);
  *isNew = true;
  // Clearing the slot is enough to undo the row: it was filled last, so no other number's probe
  // runs through it.
  if (numbers_.size() * 2 > slots_.size() && !Grow()) {
    // The table stays as it was, the new row out of it again.
    slots_[at] = 0;
    numbers_.Resize(row);
    return kNoMemory;
  }
  return row;
}

bool NumberRows::Grow() {
  WorkArray<uint32_t> grown;
  if (!grown.Resize(slots_.size() * 2)) return false;
  std::memset(grown.data(), 0, grown.size() * sizeof(uint32_t));
  // Changed only once the new slots exist, so a failure keeps the old home slots, and before
  // SlotOf below, which must yield one more bit for the doubled table.
  --shift_;
  const size_t mask = grown.size() - 1;
  for (size_t row = 0; row < numbers_.size(); ++row) {
    size_t at = SlotOf(numbers_[row]);
    while (grown[at] != 0) at = (at + 1) & mask;
    grown[at] = static_cast<uint32_t>(row + 1);
  }
  slots_ = std::move(grown);
  return true;
}

std::vector<size_t> RankRows(const std::vector<uint64_t>& counts) {
  std::vector<size_t> order(counts.size());
  uint64_t most = 0;
  for (uint64_t count : counts) most = std::max(most, count);
  // The counting pass needs an array as long as the highest count, so a few rows with huge counts
  // are sorted instead.
  if (most > counts.size()) {
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&counts](size_t a, size_t b) { return counts[a] > counts[b]; });
    return order;
  }
  // Counts no higher than the rows, as they mostly are: each count's rows
  // are placed after those of the higher counts, in row order.
  std::vector<size_t> starts(static_cast<size_t>(most) + 2, 0);
  // Counts {2, 3, 2} give starts {0, 1, 2, 0, 0}, summed to {0, 1, 3, 3, 3}: row 1 goes to place
  // 0, rows 0 and 2 to places 1 and 2.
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
