#include "stats/pairs.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "text/ascii_case.h"

namespace {

// The folded words of a name of `length` bytes, zero beyond its end; the
// number of words.
size_t NameWords(const char* text, size_t length, uint64_t* words) {
  const size_t n = (length + 7) / 8;
  for (size_t i = 0; i < n; ++i) {
    uint64_t word;
    std::memcpy(&word, text + 8 * i, 8);
    const size_t kept = std::min<size_t>(8, length - 8 * i);
    if (kept < 8) {
      // Only the name's bytes, the first in memory: the low ones of the
      // number on a little-endian machine, the high ones on a big-endian one.
      if constexpr (std::endian::native == std::endian::little)
        word &= (uint64_t{1} << (8 * kept)) - 1;
      else
        word &= ~uint64_t{0} << (8 * (8 - kept));
    }
    words[i] = FoldEight(word);
  }
  return n;
}

uint64_t Mix(uint64_t hash, uint64_t word) {
  hash = (hash ^ word) * 0xFF51AFD7ED558CCDu;
  return hash ^ (hash >> 32);
}

// The place of a pair of ids: a one-to-one mix of both (each step can be
// undone), so that pairs of equal hashes are pairs of equal ids.
uint64_t IdsHash(uint32_t fromId, uint32_t toId) {
  uint64_t hash = uint64_t{fromId} << 32 | toId;
  hash ^= hash >> 33;
  hash *= 0xFF51AFD7ED558CCDu;
  hash ^= hash >> 33;
  hash *= 0xC4CEB9FE1A85EC53u;
  return hash ^ (hash >> 33);
}

// The length of the name in a field: its length byte, at most `capacity`,
// up to a zero byte.
size_t FieldLength(const uint8_t* field, size_t capacity) {
  const size_t length = std::min<size_t>(field[0], capacity);
  const void* zero = std::memchr(field + 1, 0, length);
  return zero == nullptr ? length : static_cast<size_t>(static_cast<const uint8_t*>(zero) - (field + 1));
}

}  // namespace

void PairTally::Add(std::string_view from, std::string_view to) {
  // Room for the eight-byte reads past each name's end.
  char fromText[kNameCapacity + 8] = {};
  char toText[kNameCapacity + 8] = {};
  const size_t fromLength = std::min(from.size(), kNameCapacity);
  const size_t toLength = std::min(to.size(), kNameCapacity);
  std::memcpy(fromText, from.data(), fromLength);
  std::memcpy(toText, to.data(), toLength);
  Key key;
  MakeKey(fromText, fromLength, toText, toLength, &key);
  Count(key);
}

void PairTally::MakeFieldsKey(const uint8_t* fromField, const uint8_t* toField, Key* key) {
  MakeKey(reinterpret_cast<const char*>(fromField + 1), FieldLength(fromField, kNameCapacity),
          reinterpret_cast<const char*>(toField + 1), FieldLength(toField, kNameCapacity), key);
}

void PairTally::AddFields(const uint8_t* fromField, const uint8_t* toField) {
  Key key;
  MakeFieldsKey(fromField, toField, &key);
  Count(key);
}

void PairTally::AddFieldsOf(const uint8_t* records, size_t n, size_t stride, size_t fromOffset, size_t toOffset) {
  // Keys worked out kAhead records ahead, their slots fetched then; the
  // slot of the one kAhead / 2 ahead is read by then, and its pair fetched.
  constexpr size_t kAhead = 8;
  Key keys[kAhead];
  auto prepare = [&](size_t i) {
    Key& key = keys[i % kAhead];
    MakeFieldsKey(records + i * stride + fromOffset, records + i * stride + toOffset, &key);
    if (slots_.size() > 0) __builtin_prefetch(&slots_[key.hash & (slots_.size() - 1)]);
  };
  auto peek = [&](size_t i) {
    if (slots_.size() == 0) return;
    const Key& key = keys[i % kAhead];
    const Slot& slot = slots_[key.hash & (slots_.size() - 1)];
    if (slot.row != 0 && slot.row <= entries_.size()) __builtin_prefetch(&entries_[slot.row - 1]);
  };
  for (size_t i = 0; i < n && i < kAhead; ++i) prepare(i);
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead / 2 < n) peek(i + kAhead / 2);
    Count(keys[i % kAhead]);
    if (i + kAhead < n) prepare(i + kAhead);
  }
}

void PairTally::AddIdsOf(const uint8_t* records, size_t n, size_t stride, size_t fromOffset, size_t toOffset,
                         const TakenIds& fromIds, const TakenIds& toIds) {
  // The slots of the records kAhead on are fetched while one is counted,
  // and where a name is new in the chunk the place of its record (which is
  // not read); the slot of the one kAhead / 2 ahead is read by then, and
  // its pair fetched.
  constexpr size_t kAhead = 16;
  uint64_t hashes[kAhead];
  auto newRecord = [](const TakenIds& taken, size_t i) {
    return taken.ids[i] >= taken.firstNew ? &taken.newRecords[taken.ids[i] - taken.firstNew] : nullptr;
  };
  auto prepare = [&](size_t i) {
    hashes[i % kAhead] = IdsHash(fromIds.ids[i], toIds.ids[i]);
    if (slots_.size() > 0) __builtin_prefetch(&slots_[hashes[i % kAhead] & (slots_.size() - 1)]);
    for (const TakenIds* taken : {&fromIds, &toIds})
      if (const unsigned char* const* record = newRecord(*taken, i)) __builtin_prefetch(record);
  };
  auto peek = [&](size_t i) {
    if (slots_.size() == 0) return;
    const Slot& slot = slots_[hashes[i % kAhead] & (slots_.size() - 1)];
    if (slot.row != 0 && slot.row <= entries_.size()) __builtin_prefetch(&entries_[slot.row - 1]);
  };
  for (size_t i = 0; i < n && i < kAhead; ++i) prepare(i);
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead / 2 < n) peek(i + kAhead / 2);
    const uint8_t* record = records + i * stride;
    CountIds(hashes[i % kAhead], fromIds.ids[i], toIds.ids[i], record + fromOffset, record + toOffset, fromIds, toIds);
    if (i + kAhead < n) prepare(i + kAhead);
  }
}

void PairTally::CountIds(uint64_t hash, uint32_t fromId, uint32_t toId, const uint8_t* fromField,
                         const uint8_t* toField, const TakenIds& fromIds, const TakenIds& toIds) {
  rankedValid_ = false;
  const uint32_t hashHigh = static_cast<uint32_t>(hash >> 32);
  if ((entries_.size() + 1) * 2 > slots_.size()) Grow();
  const size_t mask = slots_.size() - 1;
  size_t at = hash & mask;
  for (;; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.row == 0) break;
    if (slot.hashHigh != hashHigh) continue;
    Entry& entry = entries_[slot.row - 1];
    if (entry.hash == hash) {
      ++entry.count;
      return;
    }
  }
  // A new pair. A name new to its table, the first of its id, was spelt
  // here first: its record holds this spelling. Another name was perhaps
  // spelt otherwise before, and is then kept as spelt here.
  const char* names[2];
  for (int side = 0; side < 2; ++side) {
    const uint32_t id = side == 0 ? fromId : toId;
    WorkArray<const unsigned char*>& byId = idRecords_[side];
    if (id == byId.size()) {
      const TakenIds& taken = side == 0 ? fromIds : toIds;
      const unsigned char* record = taken.newRecords[id - taken.firstNew];
      if (!byId.Push(record)) throw std::bad_alloc();
      names[side] = RecordSpelling(record);  // not read here
      continue;
    }
    const unsigned char* record = byId[id];
    const uint8_t* field = side == 0 ? fromField : toField;
    const size_t length = FieldLength(field, kNameCapacity);
    const bool asRecorded = length == RecordLength(record) &&
                            std::memcmp(field + 1, RecordSpelling(record), length) == 0;
    names[side] = asRecorded ? RecordSpelling(record) : KeepName(reinterpret_cast<const char*>(field + 1), length);
  }
  AddNew(slots_[at], hash, names[0], names[1]);
}

const char* PairTally::KeepName(const char* name, size_t length) {
  auto* kept = reinterpret_cast<char*>(names_.Take(1 + WordsOf(length) * 8));
  if (kept == nullptr) throw std::bad_alloc();
  kept[0] = static_cast<char>(length);
  std::memset(kept + 1, 0, WordsOf(length) * 8);
  std::memcpy(kept + 1, name, length);
  return kept + 1;
}

void PairTally::AddNew(Slot& slot, uint64_t hash, const char* from, const char* to) {
  if (!entries_.Reserve(entries_.size() + 1)) throw std::bad_alloc();
  entries_.Push({1, hash, from, to});
  slot = {static_cast<uint32_t>(entries_.size()), static_cast<uint32_t>(hash >> 32)};
}

void PairTally::KeepRecords(ByteArena* fromRecords, ByteArena* toRecords) {
  records_[0].Swap(*fromRecords);
  records_[1].Swap(*toRecords);
}

void PairTally::MakeKey(const char* from, size_t fromLength, const char* to, size_t toLength, Key* key) {
  const size_t fromWords = NameWords(from, fromLength, key->word);
  const size_t count = fromWords + NameWords(to, toLength, key->word + fromWords);
  uint64_t hash = 0x9E3779B97F4A7C15u ^ (fromLength << 8 | toLength);
  for (size_t i = 0; i < count; ++i) hash = Mix(hash, key->word[i]);
  key->hash = Mix(hash, 0);
  key->from = from;
  key->to = to;
  key->fromLength = static_cast<uint8_t>(fromLength);
  key->toLength = static_cast<uint8_t>(toLength);
  key->fromWords = static_cast<uint8_t>(fromWords);
  key->words = static_cast<uint8_t>(count);
}

void PairTally::Count(const Key& key) {
  rankedValid_ = false;
  const uint64_t hash = key.hash;
  const uint32_t hashHigh = static_cast<uint32_t>(hash >> 32);
  const size_t fromLength = key.fromLength, toLength = key.toLength;
  const size_t fromWords = key.fromWords, count = key.words;
  const uint64_t* words = key.word;

  if ((entries_.size() + 1) * 2 > slots_.size()) Grow();
  const size_t mask = slots_.size() - 1;
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    if (slot.row == 0) {
      const char* from = KeepName(key.from, fromLength);
      AddNew(slot, hash, from, KeepName(key.to, toLength));
      return;
    }
    if (slot.hashHigh != hashHigh) continue;
    Entry& entry = entries_[slot.row - 1];
    if (entry.hash != hash || LengthOf(entry.from) != fromLength || LengthOf(entry.to) != toLength) continue;
    // The same key when the names, folded, are the words of this one.
    auto wordOf = [](const char* name, size_t i) {
      uint64_t word;
      std::memcpy(&word, name + 8 * i, 8);  // within the name's last word
      return FoldEight(word);
    };
    bool same = true;
    for (size_t i = 0; i < fromWords && same; ++i) same = wordOf(entry.from, i) == words[i];
    for (size_t i = fromWords; i < count && same; ++i) same = wordOf(entry.to, i - fromWords) == words[i];
    if (same) {
      ++entry.count;
      return;
    }
  }
}

void PairTally::Grow() {
  WorkArray<Slot> slots;
  const size_t size = std::max<size_t>(64, slots_.size() * 2);
  if (!slots.Resize(size)) throw std::bad_alloc();
  std::memset(slots.data(), 0, size * sizeof(Slot));
  const size_t mask = size - 1;
  for (size_t row = 0; row < entries_.size(); ++row) {
    size_t at = entries_[row].hash & mask;
    while (slots[at].row != 0) at = (at + 1) & mask;
    slots[at] = {static_cast<uint32_t>(row + 1), static_cast<uint32_t>(entries_[row].hash >> 32)};
  }
  slots_.Swap(slots);
}

void PairTally::Rank() {
  rankedValid_ = false;
  ranked_ = Ranked();
  rankedValid_ = true;
}

std::vector<size_t> PairTally::Ranked() const {
  if (rankedValid_) return ranked_;
  std::vector<uint64_t> counts;
  counts.reserve(entries_.size());
  for (size_t i = 0; i < entries_.size(); ++i) counts.push_back(entries_[i].count);
  return RankRows(counts);
}
