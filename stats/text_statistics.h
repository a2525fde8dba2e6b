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
#include "stats/work_memory.h"

// An author needs this many messages to be ranked by quoting.
inline constexpr uint64_t kQuotingMinimumMessages = 5;

// The text of rows whose message named no program or no address.
inline constexpr char kUnknownRow[] = "unknown";

// Its counts live in working memory (stats/work_memory.h), so that the
// summaries may be counted on a worker; the rows are made as the report
// reads them, on the calling thread.
class TextStatistics {
  class Texts;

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
  // Throws std::bad_alloc when no working memory is left.
  void Add(std::string_view author, const MessageSummary& message);
  // The same from a summarizer's figures and the program's texts, with the
  // author's name folded (FoldByte) and that key's FirstSeenRows::Hash.
  struct AuthorKey {
    std::string_view name, folded;
    size_t hash = 0;
  };
  // `address` is the text of figures.address (WritePackedAddress), when
  // there is one, its first `netSize` bytes the net's. Takes working memory
  // only, and may run on a worker: false when none was left, the figures
  // then no board's.
  [[nodiscard]] bool Add(const AuthorKey& author, const TextFigures& figures, std::string_view program,
                         std::string_view version, std::string_view address, size_t netSize);

  // The rows as counted, made when asked for: a later Add leaves the rows
  // given before as they were until they are asked for again.
  const std::vector<Author>& authors() const;
  const std::vector<Row>& programs() const { return programs_.rows(); }
  const std::vector<Row>& versions() const { return versions_.rows(); }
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

  // A list's rows read where they are counted, in the same order: a board
  // may have thousands of origins, ranked without being made Rows first.
  // Valid until the next Add.
  class RowView {
   public:
    size_t size() const { return counts_->size(); }
    uint64_t count(size_t row) const { return (*counts_)[row]; }
    std::string_view name(size_t row) const;
    std::string_view version(size_t row) const;

   private:
    friend class TextStatistics;
    const WorkArray<uint64_t>* counts_ = nullptr;
    const Texts* names_ = nullptr;
    const Texts* versions_ = nullptr;
  };
  RowView programRows() const { return programs_.view(); }
  RowView versionRows() const { return versions_.view(); }
  RowView originRows() const { return origins_.view(); }
  RowView netRows() const { return nets_.view(); }

 private:
  // Texts one after another, each found by its number.
  class Texts {
   public:
    bool Add(std::string_view text);
    std::string_view operator[](size_t i) const;

   private:
    WorkArray<char> bytes_;
    WorkArray<size_t> ends_;
  };
  // Rows keyed by a text, each with a name and a version to show.
  class Rows {
   public:
    // Counts one more of `key`, made a row of `name` and `version` when
    // new; returns its row, or FirstSeenRows::kNoMemory.
    size_t Count(std::string_view key, std::string_view name, std::string_view version);
    void CountAgain(size_t row) {
      ++counts_[row];
      stale_ = true;
    }
    std::string_view KeyOf(size_t row) const { return index_.KeyOf(row); }
    const std::vector<Row>& rows() const;
    RowView view() const {
      RowView view;
      view.counts_ = &counts_;
      view.names_ = &names_;
      view.versions_ = &versions_;
      return view;
    }

   private:
    FirstSeenRows index_;
    WorkArray<uint64_t> counts_;
    Texts names_, versions_;
    mutable std::vector<Row> made_;  // the rows as last asked for
    mutable bool stale_ = false;     // counted since
  };
  // The origins and nets, keyed by their numbers, the texts made for a new
  // row only; "unknown" (and a text that reads as no address) by its text.
  // A board may hold thousands: the rows are counted as plain values, their
  // texts one after the other, and made Rows when asked for.
  class AddressRows {
   public:
    // One more of the row `number` (text `format(number)` when new), or of
    // the row `text`; false when no memory was left.
    template <class Format>
    bool CountNumber(uint64_t number, Format format);
    bool CountText(std::string_view text);
    const std::vector<Row>& rows() const;
    RowView view() const {
      RowView view;
      view.counts_ = &counts_;
      view.names_ = &rowTexts_;
      return view;
    }

   private:
    size_t NewRow(std::string_view text);

    NumberRows numbers_;
    WorkArray<size_t> numberRows_;  // by number's row, its row
    FirstSeenRows texts_;
    WorkArray<size_t> textRows_;
    WorkArray<uint64_t> counts_;  // by row
    Texts rowTexts_;
    bool hasLast_ = false;  // the last number counted and its row, for a run of the same
    uint64_t last_ = 0;
    size_t lastRow_ = 0;
    mutable std::vector<Row> made_;  // the rows as last asked for
    mutable bool stale_ = false;     // counted since
  };
  struct AuthorFigures {
    uint64_t messages = 0;
    uint64_t bytes = 0;
    uint64_t quoted = 0;
  };
  // A pair of program and version met lately, by the rows counted for it.
  struct RecentProgram {
    bool used = false;
    size_t programRow = 0, versionRow = 0;
  };

  bool CountAuthor(const AuthorKey& author, const TextFigures& figures);
  bool CountProgram(std::string_view program, std::string_view version);
  // One more of the address `packed` (zone, net, node and point as in
  // MessageSummary::address), or of "unknown" without one.
  bool CountOrigin(bool hasAddress, uint64_t packed);

  FirstSeenRows authorIndex_;
  WorkArray<AuthorFigures> authorFigures_;
  Texts authorNames_;
  mutable std::vector<Author> authors_;  // as last asked for
  mutable bool authorsStale_ = false;    // counted since
  Rows programs_, versions_;
  AddressRows origins_, nets_;
  uint64_t messages_ = 0;
  uint64_t bytes_ = 0;
  uint64_t quoted_ = 0;
  WorkText key_;  // the key being looked up, its room kept between messages
  std::array<RecentProgram, 4> recentPrograms_;
  std::string origin_, net_;  // an address's texts, their room kept (calling thread only)
};

#endif  // STATS_TEXT_STATISTICS_H_
