#include "stats/text_table.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// The bytes of `text` from `at` to `at` + 8 (or to the end, when fewer are
// left) as a word, byte i in bits 8i to 8i + 7, zeros beyond the end. Reads
// nothing outside the text, and only whole loads: no byte is taken before
// stores of it are done with, as a copy made just before might be.
uint64_t LoadWord(const char* text, size_t at, size_t length) {
  uint64_t word = 0;
  const size_t left = length - at;
  if constexpr (std::endian::native == std::endian::little) {
    if (left >= 8) {
      std::memcpy(&word, text + at, 8);
    } else if (length >= 8) {  // the last eight bytes, shifted down to the ones left
      std::memcpy(&word, text + length - 8, 8);
      word >>= 8 * (8 - left);
    } else if (left >= 4) {  // two overlapping halves
      uint32_t low, high;
      std::memcpy(&low, text + at, 4);
      std::memcpy(&high, text + length - 4, 4);
      word = low | uint64_t{high} << 8 * (left - 4);
    } else {
      const auto byte = [text](size_t i) { return uint64_t{static_cast<unsigned char>(text[i])}; };
      word = byte(at) | byte(at + left / 2) << 8 * (left / 2) | byte(length - 1) << 8 * (left - 1);
    }
  } else {
    for (size_t i = 0; i < left && i < 8; ++i) word |= uint64_t{static_cast<unsigned char>(text[at + i])} << 8 * i;
  }
  return word;
}

// The hash of the folded form of `length` bytes of `text`. Two lanes of
// multiplies, so that each word waits only for the one two before it.
uint64_t HashFolded(const char* text, size_t length) {
  constexpr uint64_t kMultiplier = 0xBF58476D1CE4E5B9u;
  uint64_t first = (length + 1) * 0x9E3779B97F4A7C15u, second = 0x632BE59BD9B4E019u;
  size_t at = 0;
  for (; at + 16 <= length; at += 16) {
    first = (first ^ FoldEight(LoadWord(text, at, length))) * kMultiplier;
    second = (second ^ FoldEight(LoadWord(text, at + 8, length))) * kMultiplier;
  }
  if (at < length) first = (first ^ FoldEight(LoadWord(text, at, length))) * kMultiplier;
  if (at + 8 < length) second = (second ^ FoldEight(LoadWord(text, at + 8, length))) * kMultiplier;
  uint64_t hash = (first ^ (second >> 29)) + (second ^ (first >> 31));
  hash *= 0x94D049BB133111EBu;
  return hash ^ (hash >> 32);
}

// Where a text whose hash has `tag` in its high half is looked for in an
// index of `size` slots, a power of two up to 2^32: by the tag's highest
// bits, so that an index twice as large keeps the texts in the same order
// and growing writes it from start to end.
size_t Home(uint64_t tag, size_t size) { return static_cast<size_t>(tag >> (32 - std::countr_zero(size))); }

// A length-prefixed field's text: the length byte, at most the capacity,
// and up to the first zero byte.
size_t FieldLength(const uint8_t* field, size_t fieldSize) {
  size_t length = field[0] > fieldSize - 1 ? fieldSize - 1 : field[0];
  const void* zero = std::memchr(field + 1, 0, length);
  return zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - (field + 1)) : length;
}

}  // namespace

bool TextTable::GrowIndex(size_t size) {
  if (size > (size_t{1} << 32)) return false;
  WorkArray<uint64_t> grown;
  if (!grown.Resize(size)) return false;
  std::memset(grown.data(), 0, size * sizeof(uint64_t));
  size_t mask = size - 1;
  for (size_t i = 0; i < slots_.size(); ++i) {
    uint64_t slot = slots_[i];
    if (slot == 0) continue;
    size_t at = Home(slot >> 32, size);
    while (grown[at] != 0) at = (at + 1) & mask;
    grown[at] = slot;
  }
  slots_.Swap(grown);
  return true;
}

void TextTable::Expect(size_t texts) {
  // The index is zeroed where it is made, and a board has far fewer
  // distinct texts than headers as a rule: it starts small and grows.
  size_t size = 256;
  while (size < 2 * texts && size < (size_t{1} << 12)) size *= 2;
  if (size > slots_.size()) GrowIndex(size);
  records_.Reserve(texts);
  ids_.Reserve(texts);
}

void TextTable::Prepare(const char* text, size_t length, PendingText* pending) const {
  if (length > textSize_ - 1) length = textSize_ - 1;
  pending->hash = HashFolded(text, length);
  std::memcpy(pending->spelling, text, length);
  std::memset(pending->spelling + length, 0, 16);
  pending->length = static_cast<uint32_t>(length);
}

bool TextTable::MakeRoom(size_t more) {
  // Four times as large at once while the index is small enough to be
  // cleared quickly, so that a board of many distinct texts moves them
  // fewer times; twice as large beyond.
  while ((records_.size() + more) * 2 > slots_.size()) {
    const size_t size = slots_.size();
    if (!GrowIndex(size == 0 ? 256 : size < (size_t{1} << 20) ? 4 * size : 2 * size)) return false;
  }
  return true;
}

void TextTable::Prefetch(const PendingText& pending) const {
  __builtin_prefetch(&slots_[Home(pending.hash >> 32, slots_.size())]);
}

uint32_t TextTable::Intern(const PendingText& pending) {
  const uint64_t tag = pending.hash >> 32;
  const size_t mask = slots_.size() - 1;
  const size_t length = pending.length;
  size_t at = Home(tag, slots_.size());
  for (;; at = (at + 1) & mask) {
    uint64_t slot = slots_[at];
    if (slot == 0) break;
    if (slot >> 32 != tag) continue;
    uint32_t id = static_cast<uint32_t>(slot) - 1;
    const unsigned char* record = records_[id];
    if (RecordLength(record) != length) continue;
    // Eight bytes at a time: both texts have zeros after their end.
    size_t from = 0;
    for (; from < length; from += 8) {
      uint64_t stored, wanted;
      std::memcpy(&stored, record + 1 + from, 8);
      std::memcpy(&wanted, pending.spelling + from, 8);
      if (FoldEight(stored) != FoldEight(wanted)) break;
    }
    if (from >= length) return id;
  }
  if (records_.size() >= kNoMemory - 1) return kNoMemory;
  unsigned char* record = arena_.Take(length + 9);
  if (record == nullptr || !records_.Reserve(records_.size() + 1)) return kNoMemory;
  record[0] = static_cast<unsigned char>(length);
  std::memcpy(record + 1, pending.spelling, length);
  std::memset(record + 1 + length, 0, 8);
  uint32_t id = static_cast<uint32_t>(records_.size());
  records_.Push(record);
  slots_[at] = tag << 32 | (id + 1);
  return id;
}

bool TextTable::TakeFields(const uint8_t* fields, size_t stride, size_t n) {
  if (!ids_.Reserve(ids_.size() + n)) return false;
  for (size_t start = 0; start < n; start += kPending) {
    const size_t count = std::min(kPending, n - start);
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* field = fields + (start + i) * stride;
      Prepare(reinterpret_cast<const char*>(field + 1), FieldLength(field, textSize_), &pending_[i]);
    }
    if (!MakeRoom(count)) return false;
    for (size_t i = 0; i < count; ++i) Prefetch(pending_[i]);
    for (size_t i = 0; i < count; ++i) {
      uint32_t id = Intern(pending_[i]);
      if (id == kNoMemory) return false;
      ids_.Push(id);
    }
  }
  return true;
}

void TextTable::RenumberIds(const uint32_t* newId) {
  uint32_t* ids = ids_.data();
  for (size_t i = 0; i < ids_.size(); ++i) ids[i] = newId[ids[i]];
}
