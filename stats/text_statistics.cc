/*
 * Counts messages into rows and ranks those rows. Both forms of Add send a message through
 * CountAuthor, then CountProgram, and then count its origin and net; a failure on the way leaves
 * the steps before it counted. Rows are numbered in the order first seen, and parallel arrays hold
 * a row's figures and texts under that number. Counting marks a list stale, and asking for its
 * rows copies the figures into ordinary strings and vectors. The rankings return row numbers and
 * move no row.
 */
#include "stats/text_statistics.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <numeric>

#include "text/ascii_case.h"

namespace {

// Products of two byte counts, which may pass 64 bits on a damaged base
// whose texts repeat the same blocks.
__extension__ typedef unsigned __int128 Wide;

}  // namespace

// The texts lie back to back and ends_ holds where each one stops: adding "ab", "" and "cde" gives
// the ends 2, 2 and 5.
bool TextStatistics::Texts::Add(std::string_view text) {
  const size_t at = bytes_.size();
  if (!bytes_.Resize(at + text.size()) || !ends_.Push(at + text.size())) return false;
  // An empty view may hold a null pointer, which memcpy does not accept even for zero bytes.
  if (!text.empty()) std::memcpy(bytes_.data() + at, text.data(), text.size());
  return true;
}

// A text begins where the one before it ends: with the ends 2, 2 and 5, text 2 is bytes 2 to 4 and
// text 1 is empty. `i` must be the number of a text already added.
std::string_view TextStatistics::Texts::operator[](size_t i) const {
  const size_t begin = i == 0 ? 0 : ends_[i - 1];
  return ends_[i] == begin ? std::string_view() : std::string_view(bytes_.data() + begin, ends_[i] - begin);
}

std::string_view TextStatistics::RowView::name(size_t row) const { return (*names_)[row]; }

// The views of origins and nets leave versions_ null, so their version reads as empty.
std::string_view TextStatistics::RowView::version(size_t row) const {
  return versions_ == nullptr ? std::string_view() : (*versions_)[row];
}

// The index's row number is used directly in counts_, names_ and versions_, so a new key must add
// one element to all three or later rows would show another row's texts. The count starts at 0
// because CountAgain adds the first message too.
size_t TextStatistics::Rows::Count(std::string_view key, std::string_view name, std::string_view version) {
  bool isNew = false;
  const size_t row = index_.Row(key, &isNew);
  if (row == FirstSeenRows::kNoMemory) return row;
  if (isNew && (!counts_.Push(0) || !names_.Add(name) || !versions_.Add(version))) return FirstSeenRows::kNoMemory;
  CountAgain(row);
  return row;
}

// Although const, this writes made_ and stale_, so it must not run beside another call on the same
// object.
const std::vector<TextStatistics::Row>& TextStatistics::Rows::rows() const {
  // The rows made before keep their texts; every count is brought up to date.
  made_.reserve(counts_.size());
  // With 3 rows made and 5 counted, strings are built for rows 3 and 4 alone.
  for (size_t row = made_.size(); row < counts_.size(); ++row)
    made_.push_back({std::string(names_[row]), std::string(versions_[row]), counts_[row]});
  if (stale_)
    for (size_t row = 0; row < counts_.size(); ++row) made_[row].count = counts_[row];
  stale_ = false;
  return made_;
}

// The count starts at 0; the caller adds the message.
size_t TextStatistics::AddressRows::NewRow(std::string_view text) {
  if (!counts_.Push(0) || !rowTexts_.Add(text)) return FirstSeenRows::kNoMemory;
  return counts_.size() - 1;
}

// Texts and numbers have separate indexes but share one run of rows, so textRows_ turns a text's
// number into its row. If two addresses came first by number, the first text is number 0 in texts_
// but row 2 in counts_.
bool TextStatistics::AddressRows::CountText(std::string_view text) {
  bool isNew = false;
  const size_t textRow = texts_.Row(text, &isNew);
  if (textRow == FirstSeenRows::kNoMemory) return false;
  if (isNew) {
    const size_t row = NewRow(text);
    if (row == FirstSeenRows::kNoMemory || !textRows_.Push(row)) return false;
  }
  ++counts_[textRows_[textRow]];
  stale_ = true;
  return true;
}

// `format` is called for a new number alone, and the text it returns is copied into rowTexts_ at
// once, so it may point into a buffer that is reused later.
template <class Format>
bool TextStatistics::AddressRows::CountNumber(uint64_t number, Format format) {
  stale_ = true;
  // Messages in a row from one system, and still more from one net, are counted without a look-up.
  if (hasLast_ && last_ == number) {
    ++counts_[lastRow_];
    return true;
  }
  bool isNew = false;
  const size_t numberRow = numbers_.Row(number, &isNew);
  if (numberRow == NumberRows::kNoMemory) return false;
  if (isNew) {
    const size_t row = NewRow(format(number));
    if (row == FirstSeenRows::kNoMemory || !numberRows_.Push(row)) return false;
  }
  const size_t row = numberRows_[numberRow];
  ++counts_[row];
  // Remembered after the row is known to exist, so a failure above leaves the earlier number and
  // row a matching pair.
  hasLast_ = true;
  last_ = number;
  lastRow_ = row;
  return true;
}

const std::vector<TextStatistics::Row>& TextStatistics::AddressRows::rows() const {
  made_.reserve(counts_.size());
  for (size_t row = made_.size(); row < counts_.size(); ++row)
    made_.push_back({std::string(rowTexts_[row]), std::string(), counts_[row]});
  if (stale_)
    for (size_t row = 0; row < counts_.size(); ++row) made_[row].count = counts_[row];
  stale_ = false;
  return made_;
}

// Works as the row lists do: a name is copied once, when its author is first made, while the
// figures are copied again whenever something was counted since.
const std::vector<TextStatistics::Author>& TextStatistics::authors() const {
  authors_.reserve(authorFigures_.size());
  for (size_t row = authors_.size(); row < authorFigures_.size(); ++row)
    authors_.push_back({std::string(authorNames_[row])});
  if (authorsStale_) {
    for (size_t row = 0; row < authorFigures_.size(); ++row) {
      const AuthorFigures& figures = authorFigures_[row];
      authors_[row].messages = figures.messages;
      authors_[row].bytes = figures.bytes;
      authors_[row].quoted = figures.quoted;
    }
  }
  authorsStale_ = false;
  return authors_;
}

void TextStatistics::Add(std::string_view author, const MessageSummary& message) {
  TextFigures figures;
  figures.bytes = message.bytes;
  figures.quoted = message.quoted;
  key_.Clear();
  for (char c : author)
    if (!key_.Push(FoldByte(c))) throw std::bad_alloc();
  const std::string_view key = key_.view();
  // The key is a view into key_, which CountProgram clears for its own use, so the author has to
  // be counted first.
  if (!CountAuthor({author, key, FirstSeenRows::Hash(key)}, figures) || !CountProgram(message.program, message.version))
    throw std::bad_alloc();
  // The numbers take precedence: the message's origin and net texts are then not looked at.
  if (message.hasAddress) {
    if (!CountOrigin(true, message.address)) throw std::bad_alloc();
    return;
  }
  // The texts of an address as given: counted with the same address by
  // numbers when they read as one, written as FormatPackedAddress writes it.
  uint64_t packed = 0;
  const std::string_view origin = message.origin.empty() ? std::string_view(kUnknownRow) : message.origin;
  bool counted;
  // Reading is not enough: the address is also written back and compared, so a text spelt in
  // another way keeps its own row and spelling. The comparison leaves the text in origin_, which
  // is why the lambda ignores its number.
  if (ReadPackedAddress(origin, &packed) && (FormatPackedAddress(packed, &origin_, &net_), origin_ == origin)) {
    counted = origins_.CountNumber(packed, [this](uint64_t) { return std::string_view(origin_); });
  } else {
    counted = origins_.CountText(origin);
  }
  const std::string_view net = message.net.empty() ? std::string_view(kUnknownRow) : message.net;
  // A net alone is no full address, so "2:280" is read as "2:280/0". The shift then drops node and
  // point, which gives the same key as the net of a numbered address.
  if (ReadPackedAddress(std::string(net) + "/0", &packed) &&
      (FormatPackedAddress(packed, &origin_, &net_), net_ == net)) {
    counted = nets_.CountNumber(packed >> 32, [this](uint64_t) { return std::string_view(net_); }) && counted;
  } else {
    counted = nets_.CountText(net) && counted;
  }
  if (!counted) throw std::bad_alloc();
}

// The texts come from the caller, so origin_ and net_, which are ordinary strings, stay untouched
// on a worker. For "2:280/1" a netSize of 5 gives the net "2:280".
bool TextStatistics::Add(const AuthorKey& author, const TextFigures& figures, std::string_view program,
                         std::string_view version, std::string_view address, size_t netSize) {
  if (!CountAuthor(author, figures) || !CountProgram(program, version)) return false;
  if (!figures.hasAddress) return CountOrigin(false, 0);
  return origins_.CountNumber(figures.address, [address](uint64_t) { return address; }) &&
         nets_.CountNumber(figures.address >> 32, [address, netSize](uint64_t) { return address.substr(0, netSize); });
}

// The hash must belong to the folded name, since the index takes it as given. The name is stored
// for a new author only, which keeps the first spelling, and the board's totals grow here and
// nowhere else.
bool TextStatistics::CountAuthor(const AuthorKey& author, const TextFigures& figures) {
  bool isNew = false;
  const size_t row = authorIndex_.Row(author.folded, author.hash, &isNew);
  if (row == FirstSeenRows::kNoMemory) return false;
  if (isNew && (!authorFigures_.Push(AuthorFigures{}) || !authorNames_.Add(author.name))) return false;
  // Taken after the Push above, which may move the array.
  AuthorFigures& a = authorFigures_[row];
  ++a.messages;
  a.bytes += figures.bytes;
  a.quoted += figures.quoted;
  authorsStale_ = true;
  ++messages_;
  bytes_ += figures.bytes;
  quoted_ += figures.quoted;
  return true;
}

bool TextStatistics::CountProgram(std::string_view program, std::string_view version) {
  const std::string_view name = program.empty() ? std::string_view(kUnknownRow) : program;
  // A board's messages come from a few programs: the pairs met lately are
  // kept with their rows, most recent first, and counted without a look-up.
  // A pair is the version row's key: the name, a zero byte (which cannot
  // occur in a line, so it keeps name and version apart), the version.
  for (size_t i = 0; i < recentPrograms_.size(); ++i) {
    const RecentProgram& recent = recentPrograms_[i];
    // Pairs enter at the front and push the others back, so the first unused place ends the list.
    if (!recent.used) break;
    const std::string_view key = versions_.KeyOf(recent.versionRow);
    // The size is compared first, so that the zero byte's place is sure to lie inside the key.
    // "Editor" with "1.0" needs 6 + 1 + 3 = 10 bytes.
    if (key.size() == name.size() + 1 + version.size() && key.substr(0, name.size()) == name &&
        key[name.size()] == '\0' && key.substr(name.size() + 1) == version) {
      programs_.CountAgain(recent.programRow);
      versions_.CountAgain(recent.versionRow);
      // Brings the pair found to the front and keeps the order of the rest: found at 2, a b c d
      // becomes c a b d.
      std::rotate(recentPrograms_.begin(), recentPrograms_.begin() + i, recentPrograms_.begin() + i + 1);
      return true;
    }
  }
  RecentProgram counted;
  counted.used = true;
  counted.programRow = programs_.Count(name, name, "");
  key_.Clear();
  if (counted.programRow == FirstSeenRows::kNoMemory || !key_.Append(name) || !key_.Push('\0') || !key_.Append(version))
    return false;
  counted.versionRow = versions_.Count(key_.view(), name, program.empty() ? "" : version);
  if (counted.versionRow == FirstSeenRows::kNoMemory) return false;
  // Moves the first three pairs one place back, over the least recent one, and frees the front.
  // This comes last, so a pair is kept only once both its rows exist.
  std::move_backward(recentPrograms_.begin(), recentPrograms_.end() - 1, recentPrograms_.end());
  recentPrograms_[0] = counted;
  return true;
}

// The upper 32 bits hold zone and net, so 2:280/1 and 2:280/2 share one net number. Shifting it
// back gives an address with node and point 0, from which the net's text is written.
bool TextStatistics::CountOrigin(bool hasAddress, uint64_t packed) {
  if (!hasAddress) return origins_.CountText(kUnknownRow) && nets_.CountText(kUnknownRow);
  return origins_.CountNumber(packed, [this](uint64_t number) {
    FormatPackedAddress(number, &origin_, &net_);
    return std::string_view(origin_);
  }) && nets_.CountNumber(packed >> 32, [this](uint64_t number) {
    FormatPackedAddress(number << 32, &origin_, &net_);
    return std::string_view(net_);
  });
}

// Starts from the order first seen, which the stable sort keeps among equals. It reads the figures
// themselves, so authors() need not be asked for first.
std::vector<size_t> TextStatistics::ByBytes() const {
  std::vector<size_t> order(authorFigures_.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [this](size_t a, size_t b) { return authorFigures_[a].bytes > authorFigures_[b].bytes; });
  return order;
}

std::vector<size_t> TextStatistics::ByQuoting() const {
  std::vector<size_t> order;
  for (size_t i = 0; i < authorFigures_.size(); ++i)
    if (authorFigures_[i].messages >= kQuotingMinimumMessages) order.push_back(i);
  // quoted / bytes compared as exact fractions; an author who wrote nothing
  // counts as 0 / 1.
  auto share = [this](size_t i) {
    const AuthorFigures& a = authorFigures_[i];
    // As 0 / 0 an author would make both products 0 and tie with everyone, which is no consistent
    // order for the sort.
    return std::pair<Wide, Wide>(a.quoted, a.bytes == 0 ? 1 : a.bytes);
  };
  std::stable_sort(order.begin(), order.end(), [&share](size_t a, size_t b) {
    auto [qa, ba] = share(a);
    auto [qb, bb] = share(b);
    // Cross-multiplied, so nothing is rounded: 10 of 30 against 100 of 300 gives 3000 on both
    // sides, a tie, while 10 of 100 against 10 of 30 gives 300 against 1000 and ranks lower.
    return qa * bb > qb * ba;
  });
  return order;
}

std::vector<size_t> TextStatistics::ByCount(const std::vector<Row>& rows) {
  std::vector<uint64_t> counts;
  counts.reserve(rows.size());
  for (const Row& row : rows) counts.push_back(row.count);
  return RankRows(counts);
}
