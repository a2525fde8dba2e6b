#include "stats/text_statistics.h"

#include <algorithm>
#include <numeric>

#include "text/ascii_case.h"

namespace {

// Products of two byte counts, which may pass 64 bits on a damaged base
// whose texts repeat the same blocks.
__extension__ typedef unsigned __int128 Wide;

}  // namespace

size_t TextStatistics::Rows::Count(std::string_view key, std::string_view name, std::string_view version) {
  bool isNew = false;
  size_t row = index.Row(key, &isNew);
  if (isNew) rows.push_back({std::string(name), std::string(version), 0});
  ++rows[row].count;
  return row;
}

size_t TextStatistics::AddressRows::NewRow(std::string_view text) {
  counts_.push_back(0);
  rowTexts_.append(text);
  textEnds_.push_back(rowTexts_.size());
  return counts_.size() - 1;
}

void TextStatistics::AddressRows::CountText(std::string_view text) {
  bool isNew = false;
  const size_t textRow = texts_.Row(text, &isNew);
  if (isNew) textRows_.push_back(NewRow(text));
  ++counts_[textRows_[textRow]];
}

template <class Format>
void TextStatistics::AddressRows::CountNumber(uint64_t number, Format format) {
  if (hasLast_ && last_ == number) {
    ++counts_[lastRow_];
    return;
  }
  bool isNew = false;
  const size_t numberRow = numbers_.Row(number, &isNew);
  if (isNew) numberRows_.push_back(NewRow(format(number)));
  const size_t row = numberRows_[numberRow];
  ++counts_[row];
  hasLast_ = true;
  last_ = number;
  lastRow_ = row;
}

const std::vector<TextStatistics::Row>& TextStatistics::AddressRows::rows() const {
  // The rows made before keep their texts; every count is brought up to date.
  made_.reserve(counts_.size());
  for (size_t row = made_.size(); row < counts_.size(); ++row) {
    const size_t begin = row == 0 ? 0 : textEnds_[row - 1];
    made_.push_back({rowTexts_.substr(begin, textEnds_[row] - begin), std::string(), 0});
  }
  for (size_t row = 0; row < counts_.size(); ++row) made_[row].count = counts_[row];
  return made_;
}

void TextStatistics::Add(std::string_view author, const MessageSummary& message) {
  TextFigures figures;
  figures.bytes = message.bytes;
  figures.quoted = message.quoted;
  key_.assign(author);
  for (char& c : key_) c = FoldByte(c);
  CountAuthor({author, key_, FirstSeenRows::Hash(key_)}, figures);
  CountProgram(message.program, message.version);
  if (message.hasAddress) {
    CountOrigin(true, message.address);
    return;
  }
  // The texts of an address as given: counted with the same address by
  // numbers when they read as one, written as FormatPackedAddress writes it.
  uint64_t packed = 0;
  const std::string_view origin = message.origin.empty() ? std::string_view(kUnknownRow) : message.origin;
  if (ReadPackedAddress(origin, &packed) && (FormatPackedAddress(packed, &origin_, &net_), origin_ == origin)) {
    origins_.CountNumber(packed, [this](uint64_t) { return std::string_view(origin_); });
  } else {
    origins_.CountText(origin);
  }
  const std::string_view net = message.net.empty() ? std::string_view(kUnknownRow) : message.net;
  if (ReadPackedAddress(std::string(net) + "/0", &packed) &&
      (FormatPackedAddress(packed, &origin_, &net_), net_ == net)) {
    nets_.CountNumber(packed >> 32, [this](uint64_t) { return std::string_view(net_); });
  } else {
    nets_.CountText(net);
  }
}

void TextStatistics::Add(const AuthorKey& author, const TextFigures& figures, std::string_view program,
                         std::string_view version, std::string_view address, size_t netSize) {
  CountAuthor(author, figures);
  CountProgram(program, version);
  if (!figures.hasAddress) {
    CountOrigin(false, 0);
    return;
  }
  origins_.CountNumber(figures.address, [address](uint64_t) { return address; });
  nets_.CountNumber(figures.address >> 32, [address, netSize](uint64_t) { return address.substr(0, netSize); });
}

void TextStatistics::CountAuthor(const AuthorKey& author, const TextFigures& figures) {
  bool isNew = false;
  size_t row = authorIndex_.Row(author.folded, author.hash, &isNew);
  if (isNew) authors_.push_back({std::string(author.name)});
  Author& a = authors_[row];
  ++a.messages;
  a.bytes += figures.bytes;
  a.quoted += figures.quoted;
  ++messages_;
  bytes_ += figures.bytes;
  quoted_ += figures.quoted;
}

void TextStatistics::CountProgram(std::string_view program, std::string_view version) {
  // A board's messages come from a few programs: the pairs met lately are
  // kept with their rows, most recent first, and counted without a look-up.
  for (size_t i = 0; i < recentPrograms_.size(); ++i) {
    RecentProgram& recent = recentPrograms_[i];
    if (recent.used && recent.program == program && recent.version == version) {
      ++programs_.rows[recent.programRow].count;
      ++versions_.rows[recent.versionRow].count;
      std::rotate(recentPrograms_.begin(), recentPrograms_.begin() + i, recentPrograms_.begin() + i + 1);
      return;
    }
  }
  const std::string_view name = program.empty() ? std::string_view(kUnknownRow) : program;
  RecentProgram counted;
  counted.used = true;
  counted.programRow = programs_.Count(name, name, "");
  // A zero byte cannot occur in a line, so it keeps name and version apart.
  key_.assign(name).push_back('\0');
  key_.append(version);
  counted.versionRow = versions_.Count(key_, name, program.empty() ? "" : version);
  counted.program = program;
  counted.version = version;
  std::move_backward(recentPrograms_.begin(), recentPrograms_.end() - 1, recentPrograms_.end());
  recentPrograms_[0] = std::move(counted);
}

void TextStatistics::CountOrigin(bool hasAddress, uint64_t packed) {
  if (!hasAddress) {
    origins_.CountText(kUnknownRow);
    nets_.CountText(kUnknownRow);
    return;
  }
  origins_.CountNumber(packed, [this](uint64_t number) {
    FormatPackedAddress(number, &origin_, &net_);
    return std::string_view(origin_);
  });
  nets_.CountNumber(packed >> 32, [this](uint64_t number) {
    FormatPackedAddress(number << 32, &origin_, &net_);
    return std::string_view(net_);
  });
}

std::vector<size_t> TextStatistics::ByBytes() const {
  std::vector<size_t> order(authors_.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [this](size_t a, size_t b) { return authors_[a].bytes > authors_[b].bytes; });
  return order;
}

std::vector<size_t> TextStatistics::ByQuoting() const {
  std::vector<size_t> order;
  for (size_t i = 0; i < authors_.size(); ++i)
    if (authors_[i].messages >= kQuotingMinimumMessages) order.push_back(i);
  // quoted / bytes compared as exact fractions; an author who wrote nothing
  // counts as 0 / 1.
  auto share = [this](size_t i) {
    const Author& a = authors_[i];
    return std::pair<Wide, Wide>(a.quoted, a.bytes == 0 ? 1 : a.bytes);
  };
  std::stable_sort(order.begin(), order.end(), [&share](size_t a, size_t b) {
    auto [qa, ba] = share(a);
    auto [qb, bb] = share(b);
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
