// The text statistics of a board: bytes written and quoted by each author,
// the programs and versions the messages were written with, and the systems
// and networks they come from, from each counted message's summary.
#ifndef STATS_TEXT_STATISTICS_H_
#define STATS_TEXT_STATISTICS_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "stats/first_seen.h"
#include "stats/message_lines.h"

// An author needs this many messages to be ranked by quoting.
inline constexpr uint64_t kQuotingMinimumMessages = 5;

// The text of rows whose message named no program or no address.
inline constexpr char kUnknownRow[] = "unknown";

class TextStatistics {
 public:
  struct Author {
    std::string name;  // the first spelling
    uint64_t messages = 0;
    uint64_t bytes = 0;
    uint64_t quoted = 0;
  };
  struct Row {
    std::string name;     // a program, an address or a net; kUnknownRow for none
    std::string version;  // versions only
    uint64_t count = 0;
  };

  // Counts one message of `author` (code page 437, as the header holds it).
  void Add(std::string_view author, const MessageSummary& message);
  // The same from a summarizer's figures and the program's texts, with the
  // author's name folded (FoldByte) and that key's FirstSeenRows::Hash.
  struct AuthorKey {
    std::string_view name, folded;
    size_t hash = 0;
  };
  // `address` is the text of figures.address (WritePackedAddress), when
  // there is one, its first `netSize` bytes the net's.
  void Add(const AuthorKey& author, const TextFigures& figures, std::string_view program, std::string_view version,
           std::string_view address, size_t netSize);

  const std::vector<Author>& authors() const { return authors_; }
  const std::vector<Row>& programs() const { return programs_.rows; }
  const std::vector<Row>& versions() const { return versions_.rows; }
  // The origins and nets are made rows when asked for: a later Add leaves
  // the rows given before as they were until they are asked for again.
  const std::vector<Row>& origins() const { return origins_.rows(); }
  const std::vector<Row>& nets() const { return nets_.rows(); }
  uint64_t messages() const { return messages_; }
  uint64_t bytes() const { return bytes_; }
  uint64_t quoted() const { return quoted_; }

  // Indexes into authors(): by bytes written, most first; and the authors of
  // at least kQuotingMinimumMessages messages by quoted bytes over bytes
  // written, highest first (an author who wrote nothing has none). Equal
  // figures keep the order in which the authors first occur.
  std::vector<size_t> ByBytes() const;
  std::vector<size_t> ByQuoting() const;
  // Indexes into one of the row lists, most counted first, equal counts in
  // the order first seen.
  static std::vector<size_t> ByCount(const std::vector<Row>& rows);

 private:
  struct Rows {
    FirstSeenRows index;
    std::vector<Row> rows;
    // Counts one more of `key`, made a row of `name` and `version` when
    // new; returns its row.
    size_t Count(std::string_view key, std::string_view name, std::string_view version);
  };
  // The origins and nets, keyed by their numbers, the texts made for a new
  // row only; "unknown" (and a text that reads as no address) by its text.
  // A board may hold thousands: the rows are counted as plain values, their
  // texts one after the other, and made Rows when asked for.
  class AddressRows {
   public:
    // One more of the row `number` (text `format(number)` when new), or of
    // the row `text`.
    template <class Format>
    void CountNumber(uint64_t number, Format format);
    void CountText(std::string_view text);
    const std::vector<Row>& rows() const;

   private:
    size_t NewRow(std::string_view text);

    NumberRows numbers_;
    std::vector<size_t> numberRows_;  // by number's row, its row
    FirstSeenRows texts_;
    std::vector<size_t> textRows_;
    std::vector<uint64_t> counts_;  // by row
    std::vector<size_t> textEnds_;  // by row, where its text ends in rowTexts_
    std::string rowTexts_;
    bool hasLast_ = false;  // the last number counted and its row, for a run of the same
    uint64_t last_ = 0;
    size_t lastRow_ = 0;
    mutable std::vector<Row> made_;  // the rows as last asked for
  };
  struct RecentProgram {
    bool used = false;
    std::string program, version;  // as the summary gives them
    size_t programRow = 0, versionRow = 0;
  };

  void CountAuthor(const AuthorKey& author, const TextFigures& figures);
  void CountProgram(std::string_view program, std::string_view version);
  // One more of the address `packed` (zone, net, node and point as in
  // MessageSummary::address), or of "unknown" without one.
  void CountOrigin(bool hasAddress, uint64_t packed);

  FirstSeenRows authorIndex_;
  std::vector<Author> authors_;
  Rows programs_, versions_;
  AddressRows origins_, nets_;
  uint64_t messages_ = 0;
  uint64_t bytes_ = 0;
  uint64_t quoted_ = 0;
  std::string key_;  // the key being looked up, its room kept between messages
  std::array<RecentProgram, 4> recentPrograms_;
  std::string origin_, net_;  // an address's texts, their room kept
};

#endif  // STATS_TEXT_STATISTICS_H_
