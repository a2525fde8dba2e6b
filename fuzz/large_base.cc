/*
 * Turns a short byte description into message headers, the arguments of one run over them and the
 * results that run must give. ExpandLargeBase first fixes the arguments and options, then draws
 * lists of texts, then writes the headers one by one and counts each from what it has just
 * written. One generator, seeded from the description, feeds the random draws, so adding, removing
 * or reordering a draw changes the bases that existing descriptions give.
 */
#include "fuzz/large_base.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "fuzz/statistics_run_check.h"
#include "msgbase/records.h"

namespace {

// splitmix64: a small fixed generator, so a description always gives the same base.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  // The limit must not be 0; the result lies between 0 and limit - 1.
  uint32_t Below(uint32_t limit) { return static_cast<uint32_t>(Next() % limit); }
  // True with a chance of share / 256; a share of 255 is always.
  bool Share(uint8_t share) { return share == 255 || (Next() & 0xFF) < share; }

 private:
  uint64_t state_;
};

using Text = std::string;

// Texts of lengths from `shortest` to `longest`, drawn from `pool`.
std::vector<Text> MakeTexts(Random& random, size_t count, size_t shortest, size_t longest, const std::string& pool) {
  std::vector<Text> texts(count);
  for (Text& text : texts) {
    // Both ends are included: lengths 5 to 8 give 5 + Below(4). The longest must not be below the
    // shortest.
    text.resize(shortest + random.Below(static_cast<uint32_t>(longest - shortest + 1)));
    size_t at = pool.empty() ? 0 : random.Below(static_cast<uint32_t>(pool.size()));
    for (char& c : text) {
      if (pool.empty()) {
        const uint32_t r = random.Below(30);
        c = r < 26 ? static_cast<char>('a' + r) : r < 28 ? 'R' : ' ';
      } else {
        // Reads on from the random start and wraps round: pool "abc" from index 2 gives "cabca".
        c = pool[at++ % pool.size()];
      }
    }
  }
  return texts;
}

// A text's index, drawn so that low indices come up more often (counts of
// every size, and ties).
size_t Pick(Random& random, size_t count) {
  const size_t i = random.Below(static_cast<uint32_t>(count));
  // Half of the draws are scaled down by a second one and so never exceed i: with count 100, i =
  // 80 and a second draw of 50 give 40. The result stays below count, which must not be 0.
  return random.Below(2) == 0 ? i : i * random.Below(static_cast<uint32_t>(count)) / count;
}

// Writes a length-prefixed field of `fieldSize` bytes. A damaged length byte
// is any value, with the field's unused bytes filled as well.
void PutField(uint8_t* field, size_t fieldSize, const Text& text, bool damaged, Random& random) {
  // The text must fit in fieldSize - 1 bytes; nothing here cuts it. The bytes after it are left as
  // they were, which is zero in a new header.
  field[0] = static_cast<uint8_t>(text.size());
  std::memcpy(field + 1, text.data(), text.size());
  if (!damaged) return;
  // Damage comes after the text is in place, so a short length cuts it and a long one runs into
  // the filler. About a third of the filler bytes are zero and can end the text early.
  field[0] = static_cast<uint8_t>(random.Next());
  for (size_t i = 1 + text.size(); i < fieldSize; ++i)
    field[i] = static_cast<uint8_t>(random.Below(3) ? 'a' + random.Below(26) : 0);
}

// The text the field holds: a length above the capacity is the capacity,
// and a zero byte ends the text; A to Z folded to a to z.
std::string FoldedText(const uint8_t* field, size_t fieldSize) {
  const size_t length = std::min<size_t>(field[0], fieldSize - 1);
  // strnlen stops at the capped length, so a full field without a zero byte is not read past its
  // end.
  std::string text(reinterpret_cast<const char*>(field + 1), strnlen(reinterpret_cast<const char*>(field + 1), length));
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The number of distinct texts, when none begins another (the tally lists'
// comparison then tells every one apart); else none.
std::optional<uint64_t> DistinctWhenNoneBeginsAnother(const std::unordered_set<std::string>& texts) {
  std::vector<std::string> sorted(texts.begin(), texts.end());
  // After sorting, texts that share a beginning stand together, so comparing neighbours is enough:
  // "re" begins "reed", and with "red" between them the pair "re", "red" already shows it. An
  // empty text begins every other one.
  std::sort(sorted.begin(), sorted.end());
  for (size_t i = 1; i < sorted.size(); ++i)
    if (sorted[i].starts_with(sorted[i - 1])) return std::nullopt;  // sorted: a beginning comes just before
  return sorted.size();
}

// Where a header's date lies against the period 1995-06-15 to 2005-03-31.
enum class When { kInside, kEarly, kLate, kUnreadable };

// Writes the date field and says where it lies.
When PutDate(uint8_t* field, const uint8_t* shares, Random& random) {
  // The length byte is passed separately from the text so that the two can disagree. At most 8
  // characters are copied, and a shorter text such as "06-15-9" leaves the last place zero.
  auto put = [field](const char* text, size_t length) {
    field[0] = static_cast<uint8_t>(length);
    std::memcpy(field + 1, text, std::min<size_t>(std::strlen(text), 8));
  };
  char text[40];  // room for any three ints, as the compiler sees them
  // Days stop at 28, so the date exists in every month. The caller picks a year that lies wholly
  // on one side of the period's ends, because the month and day are random.
  auto dated = [&](int year, When when) {
    std::snprintf(text, sizeof text, "%02d-%02d-%02d", 1 + static_cast<int>(random.Below(12)),
                  1 + static_cast<int>(random.Below(28)), year % 100);
    put(text, 8);
    return when;
  };
  // The shares are tried in turn: unreadable, outside, edge, and otherwise inside. A later share
  // therefore applies only to headers that the earlier ones left.
  if (random.Share(shares[1])) {
    static const char* const kUnreadable[] = {"00-00-00", "13-01-95", "02-30-96", "06/15/95", "02-29-97",
                                              "ab-cd-ef", "00-15-99", "06-00-99", "06-15-9"};
    const uint32_t form = random.Below(std::size(kUnreadable) + 1);
    if (form == std::size(kUnreadable)) {
      put("06-15-99", 7);  // a length byte that is not 8
    } else {
      put(kUnreadable[form], 8);
    }
    return When::kUnreadable;
  }
  // Early years are 1980 to 1994 and late ones 2006 to 2079. In two digits they are 80 to 94 and
  // 06 to 79, so the labels hold only if 80 and above is read as 19xx and the rest as 20xx.
  if (random.Share(shares[0]))
    return random.Below(2) ? dated(1980 + static_cast<int>(random.Below(15)), When::kEarly)
                           : dated(2006 + static_cast<int>(random.Below(74)), When::kLate);
  if (random.Share(shares[2])) {
    struct Edge {
      const char* text;
      When when;
    };
    // The first and last day of the period, the day just outside each, and two leap days, 2000
    // being a leap year.
    static const Edge kEdges[] = {{"06-15-95", When::kInside}, {"06-14-95", When::kEarly},
                                  {"03-31-05", When::kInside}, {"04-01-05", When::kLate},
                                  {"02-29-96", When::kInside}, {"02-29-00", When::kInside}};
    const Edge& edge = kEdges[random.Below(std::size(kEdges))];
    put(edge.text, 8);
    return edge.when;
  }
  return dated(1996 + static_cast<int>(random.Below(9)), When::kInside);
}

uint64_t Hash(const uint8_t* data, size_t size) {
  // The multiplication after each byte makes the order of the bytes count; overflow simply wraps
  // in unsigned arithmetic.
  uint64_t h = 1469598103934665603u;
  for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 1099511628211u;
  return h;
}

// The run's arguments and the status they must end with, from the
// description's first four bytes.
void SetArguments(const uint8_t* d, LargeBase* base) {
  const uint8_t board = d[0];
  const bool skipDeleted = d[1] & 2, stripRe = d[1] & 4, since = d[1] & 16, until = d[1] & 32;
  base->boards = d[1] & 64;
  base->utf8 = d[1] & 8;
  // Top stays empty without its bit, which differs from a top of 0: that one is passed on and
  // makes the run refuse.
  if (d[1] & 1) base->top = d[3];
  base->period = since || until;
  const bool bulletin = d[1] & 128;
  static const LargeBaseFormat kBulletins[] = {LargeBaseFormat::kAnsi, LargeBaseFormat::kAvatar,
                                               LargeBaseFormat::kAnsiPlain, LargeBaseFormat::kAnsi};
  // The cast relies on the first four formats having the same order as kFormatNames below.
  base->format = bulletin ? kBulletins[d[2] & 3] : static_cast<LargeBaseFormat>(d[2] & 3);

  static const char* const kFormatNames[] = {"text", "csv", "json", "html"};
  std::vector<std::string>& args = base->args;
  if (base->top) args.insert(args.end(), {"--top", std::to_string(*base->top)});
  if (skipDeleted) args.push_back("--skip-deleted");
  if (stripRe) args.push_back("--strip-re");
  if (base->utf8) args.push_back("--utf8");
  if (since) args.insert(args.end(), {"--since", "1995-06-15"});
  if (until) args.insert(args.end(), {"--until", "2005-03-31"});
  if (base->boards) args.push_back("--boards");
  if (base->format == LargeBaseFormat::kAnsiPlain)
    args.push_back("--ansi-plain");
  else if (bulletin)
    args.insert(args.end(), {"--format", base->format == LargeBaseFormat::kAnsi ? "ansi" : "avatar"});
  else if (base->format != LargeBaseFormat::kText)
    args.insert(args.end(), {"--format", kFormatNames[d[2] & 3]});
  if (!base->boards) args.push_back(std::to_string(board));
  args.push_back(kFakeReportName);
  bool named = false;
  const std::string name = FuzzBoardName(static_cast<uint8_t>(d[2] >> 2), &named);
  if (named && !base->boards) args.push_back(name);
  // Refusal is decided before the board number: board 0 with a top of 0 ends with 3, not 2. With
  // --boards no number is passed, so board 0 is then no error.
  const bool refused = base->top == uint64_t{0} || (base->utf8 && base->format != LargeBaseFormat::kText) ||
                       (base->boards && (base->top || stripRe)) || (bulletin && (base->utf8 || base->boards));
  base->status = refused ? 3 : !base->boards && board == 0 ? 2 : 0;
}

// The folded form of each text, as a field written whole holds it.
std::vector<std::string> FoldedTexts(const std::vector<Text>& texts, size_t fieldSize) {
  std::vector<std::string> folded;
  for (const Text& text : texts) {
    // The buffer has the size of a subject field and also serves names, so fieldSize must not
    // exceed it. Going through FoldedText cuts a text at a zero byte from the pool, just as
    // reading the header would.
    uint8_t field[kSubjectFieldSize] = {static_cast<uint8_t>(text.size())};
    std::memcpy(field + 1, text.data(), text.size());
    folded.push_back(FoldedText(field, fieldSize));
  }
  return folded;
}

}  // namespace

// Bytes missing from a short description count as zero, and bytes beyond it become the pool the
// texts are drawn from. The counts are filled in even when the expected status is not 0.
LargeBase ExpandLargeBase(const uint8_t* data, size_t size) {
  uint8_t d[kLargeBaseDescriptionSize] = {};
  std::memcpy(d, data, std::min(size, kLargeBaseDescriptionSize));
  const std::string pool = size > kLargeBaseDescriptionSize
                               ? std::string(reinterpret_cast<const char*>(data) + kLargeBaseDescriptionSize,
                                             size - kLargeBaseDescriptionSize)
                               : std::string();
  LargeBase base;
  SetArguments(d, &base);
  const uint8_t board = d[0];
  const bool skipDeleted = d[1] & 2, stripRe = d[1] & 4, since = d[1] & 16, until = d[1] & 32;

  Random random(Hash(data, size) ^ (d[18] | d[19] << 8));
  // Three bytes, lowest first, reduced so that kLargeBaseMostHeaders itself can still occur.
  const size_t count = (d[4] | d[5] << 8 | d[6] << 16) % (kLargeBaseMostHeaders + 1);
  const int otherBoards = d[7] % 8;
  static const size_t kMultipliers[] = {1, 8, 64, 1};
  // The top two bits of d[10] scale the number of subjects: d[9] = 99 with d[10] = 0x40 gives 100
  // * 8 = 800.
  const size_t subjectCount = (d[9] + size_t{1}) * kMultipliers[d[10] >> 6];
  // The low five bits give 1 to 32 names, and the next bit multiplies them by 32: 0x23 gives 4 *
  // 32 = 128.
  const size_t nameCount = ((d[10] & 31) + size_t{1}) * (d[10] & 32 ? 32 : 1);
  auto texts = [&](size_t n, size_t capacity) {
    const size_t shortest = d[11] % (capacity + 1);
    return MakeTexts(random, n, shortest, std::min(capacity, shortest + d[12]), pool);
  };
  const std::vector<Text> subjects = texts(subjectCount, kSubjectCapacity);
  const std::vector<Text> authors = texts(nameCount, kNameCapacity);
  const std::vector<Text> recipients = texts(nameCount, kNameCapacity);

  // The folded texts of the board's counted headers: those of fields written
  // whole are known by their index, the damaged ones are read back.
  const std::vector<Text>* lists[3] = {&subjects, &authors, &recipients};
  // Folding each listed text once lets the header loop merely mark an index for an intact field
  // instead of building a string for every header.
  const std::vector<std::string> folded[3] = {FoldedTexts(subjects, kSubjectFieldSize),
                                              FoldedTexts(authors, kNameFieldSize),
                                              FoldedTexts(recipients, kNameFieldSize)};
  std::vector<bool> used[3];
  for (int f = 0; f < 3; ++f) used[f].assign(lists[f]->size(), false);
  std::unordered_set<std::string> seen[3];
  base.headers.assign(count * kMessageHeaderSize, '\0');
  for (size_t h = 0; h < count; ++h) {
    uint8_t* header = reinterpret_cast<uint8_t*>(base.headers.data()) + h * kMessageHeaderSize;
    const bool chosen = otherBoards == 0 || random.Share(d[8]);
    // The added 1 to 7 wraps within a byte, so board 250 plus 7 becomes 1, and the result never
    // equals the chosen board.
    header[kHeaderBoardOffset] = chosen ? board : static_cast<uint8_t>(board + 1 + random.Below(otherBoards));
    const bool deleted = random.Share(d[14]);
    // The lowest bit of the random byte is cleared, so that the deleted mark, which must be that
    // bit, follows `deleted` alone.
    header[kHeaderAttributeOffset] = static_cast<uint8_t>((random.Next() & 0xFE) | (deleted ? kDeletedAttribute : 0));
    // The literal is split because "\x0512" would be read as one long hex escape. Six bytes are
    // the length and five characters, without the terminator.
    std::memcpy(header + kHeaderTimeOffset,
                "\x05"
                "12:00",
                6);
    const When when = PutDate(header + kHeaderDateOffset, d + 15, random);
    static constexpr size_t kOffsets[3] = {kHeaderSubjectOffset, kHeaderFromNameOffset, kHeaderToNameOffset};
    size_t picked[3];
    bool damaged[3];
    for (int f = 0; f < 3; ++f) {
      picked[f] = Pick(random, lists[f]->size());
      damaged[f] = random.Share(d[13]);
      PutField(header + kOffsets[f], f == 0 ? kSubjectFieldSize : kNameFieldSize, (*lists[f])[picked[f]], damaged[f],
               random);
    }

    // The independent count: whether the header counts under the options.
    if (!base.boards && header[kHeaderBoardOffset] != board) continue;
    // Comes before the date check, so a skipped deleted header with an unreadable date is not
    // counted as undated.
    if (skipDeleted && deleted) continue;
    if (base.period && when == When::kUnreadable) {
      ++base.undated;
      continue;
    }
    // Each end applies only with its own option: with --since alone, a late header still counts.
    if (base.period && ((when == When::kEarly && since) || (when == When::kLate && until))) continue;
    ++base.messages;
    ++base.boardHeaders[header[kHeaderBoardOffset]];
    if (deleted) ++base.boardDeleted[header[kHeaderBoardOffset]];
    if (base.boards) continue;
    for (int f = 0; f < 3; ++f) {
      if (damaged[f])
        seen[f].insert(FoldedText(header + kOffsets[f], f == 0 ? kSubjectFieldSize : kNameFieldSize));
      else
        used[f][picked[f]] = true;
    }
  }
  // The set merges texts that fold alike, such as "Ann" and "ann", and damaged fields that happen
  // to read like an intact one.
  for (int f = 0; f < 3; ++f)
    for (size_t i = 0; i < used[f].size(); ++i)
      if (used[f][i]) seen[f].insert(folded[f][i]);
  if (!base.boards) {
    // With --strip-re the subject count stays empty, since the texts gathered here still have
    // their prefixes.
    if (!stripRe) base.subjects = DistinctWhenNoneBeginsAnother(seen[0]);
    base.authors = DistinctWhenNoneBeginsAnother(seen[1]);
    base.recipients = DistinctWhenNoneBeginsAnother(seen[2]);
  }
  return base;
}

// The order must match the indices ExpandLargeBase and SetArguments read. Numbers go lowest byte
// first: 70000 headers become 0x70, 0x11, 0x01, and bits above the 24th are dropped.
std::string LargeBaseDescription::Bytes() const {
  std::string bytes = {
      static_cast<char>(board),         static_cast<char>(options),     static_cast<char>(formatAndName),
      static_cast<char>(top),           static_cast<char>(headers),     static_cast<char>(headers >> 8),
      static_cast<char>(headers >> 16), static_cast<char>(otherBoards), static_cast<char>(share),
      static_cast<char>(subjects),      static_cast<char>(names),       static_cast<char>(shortest),
      static_cast<char>(longer),        static_cast<char>(damaged),     static_cast<char>(deleted),
      static_cast<char>(outside),       static_cast<char>(unreadable),  static_cast<char>(edges),
      static_cast<char>(seed),          static_cast<char>(seed >> 8)};
  return bytes + pool;
}
