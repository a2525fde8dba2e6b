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

void TextStatistics::Add(std::string_view author, const MessageSummary& message) {
  key_.assign(author);
  for (char& c : key_) c = FoldByte(c);
  bool isNew = false;
  size_t row = authorIndex_.Row(key_, &isNew);
  if (isNew) authors_.push_back({std::string(author)});
  Author& a = authors_[row];
  ++a.messages;
  a.bytes += message.bytes;
  a.quoted += message.quoted;
  ++messages_;
  bytes_ += message.bytes;
  quoted_ += message.quoted;
  CountProgram(message);
  CountOrigin(message);
}

void TextStatistics::CountProgram(const MessageSummary& message) {
  // A board's messages come from a few programs: the pairs met lately are
  // kept with their rows, most recent first, and counted without a look-up.
  for (size_t i = 0; i < recentPrograms_.size(); ++i) {
    RecentProgram& recent = recentPrograms_[i];
    if (recent.used && recent.program == message.program && recent.version == message.version) {
      ++programs_.rows[recent.programRow].count;
      ++versions_.rows[recent.versionRow].count;
      std::rotate(recentPrograms_.begin(), recentPrograms_.begin() + i, recentPrograms_.begin() + i + 1);
      return;
    }
  }
  const std::string_view program = message.program.empty() ? std::string_view(kUnknownRow) : message.program;
  RecentProgram counted;
  counted.used = true;
  counted.programRow = programs_.Count(program, program, "");
  // A zero byte cannot occur in a line, so it keeps name and version apart.
  key_.assign(program).push_back('\0');
  key_.append(message.version);
  counted.versionRow = versions_.Count(key_, program, message.program.empty() ? "" : message.version);
  counted.program = message.program;
  counted.version = message.version;
  std::move_backward(recentPrograms_.begin(), recentPrograms_.end() - 1, recentPrograms_.end());
  recentPrograms_[0] = std::move(counted);
}

void TextStatistics::CountOrigin(const MessageSummary& message) {
  if (!message.hasAddress) {
    const std::string_view origin = message.origin.empty() ? std::string_view(kUnknownRow) : message.origin;
    origins_.Count(origin, origin, "");
    const std::string_view net = message.net.empty() ? std::string_view(kUnknownRow) : message.net;
    nets_.Count(net, net, "");
    return;
  }
  FormatPackedAddress(message.address, &origin_, &net_);
  origins_.Count(origin_, origin_, "");
  nets_.Count(net_, net_, "");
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
