// The text report: its three ranked sections, the frames and rows the
// optional sections share with them, its closing block and the overview;
// and the board's report and the overview handed to the other formats.
#include "stats/report.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "stats/report_activity.h"
#include "stats/report_bulletin.h"
#include "stats/share.h"
#include "text/code_page_437.h"

const char kReportVersion[] = "1.00 ";


namespace {

constexpr const char kRuleLine[] = " ======================================================================\n";
constexpr const char kClosingDashes[] = "  ---------------=======================================-------------- \n";
// Two credit lines of 71 characters each.
constexpr const char kCreditLine1[] = "     Quorix counts what your callers write, board by board.            \n";
constexpr const char kCreditLine2[] = "     Free software by the Quorix developers, for every sysop.          \n";
static_assert(sizeof(kRuleLine) == 73 && sizeof(kClosingDashes) == 73, "71 characters and a line end");
static_assert(sizeof(kCreditLine1) == 73 && sizeof(kCreditLine2) == 73, "71 characters and a line end");

// Row text: one blank, the text cut to 67 characters, full stops up to
// column 69.
constexpr size_t kRowTextWidth = 69;
constexpr size_t kRowTextCut = 67;

struct SectionLayout {
  bool opensWithBlankLines;
  const char* title;
  const char* columns;
  const char* totals;
  bool totalIsSum;  // sum of the counts; else the number of rows
  bool endsWithFormFeed;
  const char* markers[4];
};

const SectionLayout kSubjectLayout = {false,
                                      "                    Statistics on Subjects Written\n",
                                      "  Subject                                                        Total\n",
                                      "  Total Messages = %llu\n",
                                      true,
                                      true,
                                      {"<16>", "<17>", "<18>", "<19>"}};
const SectionLayout kAuthorLayout = {true,
                                     "                              Statistics on Authors\n",
                                     "  FROM:                                                          Total\n",
                                     " Total Authors = %llu\n",
                                     false,
                                     true,
                                     {"<20>", "<21>", "<22>", "<23>"}};
const SectionLayout kRecipientLayout = {true,
                                        "                   Statistics on Authors Written To\n",
                                        "  TO:                                                            Total\n",
                                        " Total Recipients = %llu\n",
                                        false,
                                        false,
                                        {"<24>", "<25>", "<26>", "<27>"}};

void WriteProgramLine(TextStream& stream) {
  stream.Print("  Quorix v%s  %s  Hudson Message Base Statistics \n", kReportVersion, RunLabel);
}

// The longest row: the text part, a count of up to 20 digits, the line end.
constexpr size_t kLongestRow = kRowTextWidth + 22;
constexpr size_t kShareWidth = 7;  // " 100.0%"

// A row's text part at `row`: a blank, the node's text cut to `kCut`
// characters, full stops up to column `kWidth`. Bytes past column kWidth
// up to the row's room may be written too; the figures after the text part
// are written over them.
template <size_t kCut, size_t kWidth, typename Node>
void FillRowText(const Node* node, char* row) {
  row[0] = ' ';
  const size_t length = strnlen(node->text, kCut);
  if constexpr (std::endian::native == std::endian::little) {
    // Eight bytes at a time, each byte the text's or a full stop: copies of
    // a length known only now cost more than the row for texts this short.
    // The words read stay within the node, the words written within the
    // row's room.
    constexpr size_t kWords = ((sizeof node->text - 1 < kCut ? sizeof node->text - 1 : kCut) + 7) / 8;
    static_assert(offsetof(Node, text) + 8 * kWords <= sizeof(Node) && 1 + 8 * kWords <= kLongestRow);
    constexpr uint64_t kStops = 0x2E2E2E2E2E2E2E2Eu;
    for (size_t k = 0; k < kWords; ++k) {
      const size_t inText = length > 8 * k ? length - 8 * k : 0;
      const uint64_t mask = inText >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * inText)) - 1;
      uint64_t word;
      std::memcpy(&word, reinterpret_cast<const char*>(node) + offsetof(Node, text) + 8 * k, 8);
      word = (word & mask) | (kStops & ~mask);
      std::memcpy(row + 1 + 8 * k, &word, 8);
    }
    if (1 + 8 * kWords < kWidth) std::memset(row + 1 + 8 * kWords, '.', kWidth - 1 - 8 * kWords);
  } else {
    std::memcpy(row + 1, node->text, length);
    std::memset(row + 1 + length, '.', kWidth - 1 - length);
  }
}

// "%s%u\n" at `row`: the text part, then the count without leading blanks or
// zeros, then the report's line end. Returns the row's end.
template <typename Node>
char* FormatTextRow(const Node* node, char* row, bool crlf) {
  FillRowText<kRowTextCut, kRowTextWidth>(node, row);
  char* end = std::to_chars(row + kRowTextWidth, row + kLongestRow - 2, node->count).ptr;
  if (crlf) *end++ = '\r';
  *end++ = '\n';
  return end;
}

// Rows as formatted, in code page 437 with the stream's line ends;
// converted for a UTF-8 report in `scratch`, which keeps its room from one
// call to the next.
void WriteRows(TextStream& stream, bool utf8, const char* rows, const char* end, std::string* scratch) {
  if (utf8) {
    scratch->clear();
    AppendCodePage437AsUtf8(std::string_view(rows, static_cast<size_t>(end - rows)), scratch);
    stream.WriteAsIs(scratch->data(), scratch->size());
  } else {
    stream.WriteAsIs(rows, static_cast<size_t>(end - rows));
  }
}

// The headings' line of the period, when there is one, and the blank line
// under the heading.
void WritePeriodLine(TextStream& stream, const ReportDescription& description) {
  if (description.period.Given()) {
    stream.Write("  ");
    stream.Write(description.period.PostedLine().c_str());
    stream.Write("\n");
  }
  stream.Write("\n");
}

// The board line of a heading, with the period under it when there is one.
void WriteBoardLine(TextStream& stream, const ReportDescription& description) {
  const std::optional<std::string>& name = description.utf8 && description.nameUtf8 ? description.nameUtf8
                                                                                    : description.name;
  if (name) {
    stream.Write("  Message Base '");
    stream.Write(name->data(), name->size());
    stream.Write("'\n");
  } else {
    stream.Print("  Message Base #%u\n", description.board);
  }
  WritePeriodLine(stream, description);
}

// The rows and totals of a section under --percent, each row with its share
// of the messages counted; the total line of a section whose total is the
// messages also gives its rows.
template <typename Node>
void WriteRowsWithShares(TextStream& stream, const ReportDescription& description, const SectionLayout& section,
                         const TallyOrder* order, const Node* top) {
  uint64_t messages = 0;
  uint64_t rows = 0;
  if (order != nullptr && top != nullptr) {
    // The list's order holds every node's count side by side.
    rows = order->size;
    for (size_t i = 0; i < order->size; ++i) messages += order->counts[i];
  } else if (top != nullptr) {
    const Node* node = top;
    do {
      messages += node->count;
      ++rows;
      node = node->next;
    } while (node != top);
  }
  const uint64_t limit = description.RowLimit();
  const uint64_t shown = limit != 0 && limit < rows ? limit : rows;
  // The rows go to the stream a few kilobytes at a time, as AppendReportRow
  // makes them.
  char buffer[8192];
  char* end = buffer;
  std::string converted;
  const bool crlf = stream.LineEnd()[0] == '\r';
  ReportRowMaker figures(&messages, crlf);
  const Node* node = top;
  for (uint64_t i = 0; i < shown; ++i, node = node->next) {
    if (end + ReportRowMaker::kLongestRow > buffer + sizeof buffer) {
      WriteRows(stream, description.utf8, buffer, end, &converted);
      end = buffer;
    }
    FillRowText<kRowTextCut - kShareWidth, kRowTextWidth - kShareWidth>(node, end);
    end = figures.Figures(node->count, end + kRowTextWidth - kShareWidth);
  }
  WriteRows(stream, description.utf8, buffer, end, &converted);
  if (shown < rows) stream.Print("  %llu more rows left out by --top\n", static_cast<unsigned long long>(rows - shown));
  stream.Write(kRuleLine);
  char totals[96];
  std::snprintf(totals, sizeof totals, section.totals,
                static_cast<unsigned long long>(section.totalIsSum ? messages : rows));
  std::string line = totals;
  // The totals' line end stays last; the rows go before it.
  if (section.totalIsSum) line.insert(line.size() - 1, ", Rows = " + std::to_string(rows));
  stream.Write(line.c_str());
  stream.Write(kRuleLine);
  if (section.endsWithFormFeed) stream.Write("\f");
}

template <typename Node>
void WriteSection(TextStream& stream, const ReportDescription& description, const SectionLayout& section,
                  const BasicTallyList<Node>& list) {
  if (section.opensWithBlankLines) stream.Write("\n\n");
  stream.Write(kRuleLine);
  WriteProgramLine(stream);
  stream.Write(kRuleLine);
  WriteBoardLine(stream, description);
  stream.Write(section.title);
  stream.Write(section.columns);
  stream.Write(kRuleLine);
  const uint64_t limit = description.RowLimit();
  uint64_t total = 0;
  uint64_t leftOut = 0;
  if (description.percent) {
    WriteRowsWithShares(stream, description, section, list.order, RankByCount(list, section.markers));
    return;
  }
  if (const Node* top = RankByCount(list, section.markers)) {
    // The rows go to the stream a few kilobytes at a time.
    char rows[8192];
    char* end = rows;
    std::string converted;
    const Node* node = top;
    const bool crlf = stream.LineEnd()[0] == '\r';
    uint64_t shown = 0;
    do {
      if (limit != 0 && shown == limit) {
        ++leftOut;
      } else {
        if (end + kLongestRow > rows + sizeof rows) {
          WriteRows(stream, description.utf8, rows, end, &converted);
          end = rows;
        }
        end = FormatTextRow(node, end, crlf);
        ++shown;
      }
      total += section.totalIsSum ? node->count : 1;
      node = node->next;
    } while (node != top);
    WriteRows(stream, description.utf8, rows, end, &converted);
  }
  if (leftOut > 0) stream.Print("  %llu more rows left out by --top\n", static_cast<unsigned long long>(leftOut));
  stream.Write(kRuleLine);
  stream.Print(section.totals, static_cast<unsigned long long>(total));
  stream.Write(kRuleLine);
  if (section.endsWithFormFeed) stream.Write("\f");
}

}  // namespace

void WriteSubjectSection(TextStream& stream, const ReportDescription& description) {
  WriteSection(stream, description, kSubjectLayout, SubjectTally);
}

void WriteAuthorSection(TextStream& stream, const ReportDescription& description) {
  WriteSection(stream, description, kAuthorLayout, AuthorTally);
}

void WriteRecipientSection(TextStream& stream, const ReportDescription& description) {
  WriteSection(stream, description, kRecipientLayout, RecipientTally);
}

void WriteSectionHeading(TextStream& stream, const ReportDescription& description, const char* title,
                         const char* columns) {
  stream.Write(kRuleLine);
  WriteProgramLine(stream);
  stream.Write(kRuleLine);
  WriteBoardLine(stream, description);
  stream.Write(title);
  stream.Write(columns);
  stream.Write(kRuleLine);
}

void WriteReportText(TextStream& stream, const ReportDescription& description, const std::string& text) {
  if (!description.utf8) {
    stream.Write(text.data(), text.size());
    return;
  }
  std::string converted;
  AppendCodePage437AsUtf8(text, &converted);
  stream.Write(converted.data(), converted.size());
}

char* ReportRowMaker::Row(std::string_view text, uint64_t count, char* row) {
  const size_t width = shareOf_ ? kRowTextWidth - kShareWidth : kRowTextWidth;
  row[0] = ' ';
  const size_t cut = std::min(text.size(), width - 2);
  std::memcpy(row + 1, text.data(), cut);
  std::memset(row + 1 + cut, '.', width - 1 - cut);
  return Figures(count, row + width);
}

char* ReportRowMaker::Figures(uint64_t count, char* at) {
  char* end = std::to_chars(at, at + 21, count).ptr;
  if (shareOf_) {
    if (count != lastCount_ || !shareMade_) {
      // The share right-aligned in its seven columns: at most "100.0%".
      lastCount_ = count;
      shareMade_ = true;
      const uint64_t tenths = ShareTenths(count, *shareOf_);
      char digits[8];
      char* last = std::to_chars(digits, digits + sizeof digits, tenths / 10).ptr;
      *last++ = '.';
      *last++ = static_cast<char>('0' + tenths % 10);
      *last++ = '%';
      const size_t length = static_cast<size_t>(last - digits);
      std::memset(share_, ' ', sizeof share_);
      std::memcpy(share_ + kShareWidth - length, digits, length);
    }
    std::memcpy(end, share_, sizeof share_);  // the byte past the share is written over
    end += kShareWidth;
  }
  if (crlf_) *end++ = '\r';
  *end++ = '\n';
  return end;
}

void AppendReportRow(std::string_view text, uint64_t count, const uint64_t* shareOf, std::string* out) {
  const size_t width = shareOf ? kRowTextWidth - kShareWidth : kRowTextWidth;
  const size_t cut = width - 2;
  const size_t start = out->size();
  out->push_back(' ');
  out->append(text.substr(0, std::min(text.size(), cut)));
  out->append(start + width - out->size(), '.');
  // The figures through a buffer, as the rows are many.
  char figures[48];
  char* end = std::to_chars(figures, figures + 24, count).ptr;
  out->append(figures, end);
  if (shareOf) {
    const uint64_t tenths = ShareTenths(count, *shareOf);
    end = std::to_chars(figures, figures + 24, tenths / 10).ptr;
    *end++ = '.';
    *end++ = static_cast<char>('0' + tenths % 10);
    *end++ = '%';
    const size_t length = static_cast<size_t>(end - figures);
    out->append(kShareWidth - std::min(kShareWidth, length), ' ');
    out->append(figures, end);
  }
  out->push_back('\n');
}

void WriteReportTrailer(TextStream& stream) {
  stream.Write(kRuleLine);
  WriteProgramLine(stream);
  stream.Write(kClosingDashes);
  stream.Write(kCreditLine1);
  stream.Write(kCreditLine2);
  stream.Write(kRuleLine);
}

namespace {

// Under a board's line of the overview, its name and its report file, when
// it has either: "         'General'  board-001.txt".
void WriteNameAndFileLine(TextStream& stream, bool utf8, const FormatBoard& board) {
  const std::optional<std::string>& name = utf8 && board.nameUtf8 ? board.nameUtf8 : board.name;
  const bool busiest = !board.busiestDay.empty() || board.busiestHour >= 0;
  if (!name && board.file.empty() && !busiest) return;
  stream.Write("         ");
  if (name) {
    stream.Write("'");
    stream.Write(name->data(), name->size());
    stream.Write(board.file.empty() && !busiest ? "'" : "'  ");
  }
  stream.Write(board.file.c_str());
  if (busiest) {
    // "  busiest Monday, 10:00 to 10:59"
    stream.Write(board.file.empty() ? "busiest " : "  busiest ");
    stream.Write(board.busiestDay.empty() ? "-" : board.busiestDay.c_str());
    if (board.busiestHour >= 0) stream.Print(", %02d:00 to %02d:59", board.busiestHour, board.busiestHour);
  }
  stream.Write("\n");
}

}  // namespace

void WriteSectionFrame(TextStream& stream, const ReportDescription& description) {
  stream.Write(kRuleLine);
  WriteProgramLine(stream);
  stream.Write(kRuleLine);
  WriteBoardLine(stream, description);
}

void WriteBoardsReport(TextStream& stream, const ReportDescription& description, const FormatOverview& overview) {
  stream.Write(kRuleLine);
  WriteProgramLine(stream);
  stream.Write(kRuleLine);
  stream.Write("  Every Message Base\n");
  WritePeriodLine(stream, description);
  stream.Write("  Board       Headers       Deleted   First        Last\n");
  stream.Write(kRuleLine);
  uint64_t headers = 0;
  for (const FormatBoard& board : overview.boards) {
    stream.Print("  %5u  %12llu  %12llu   %-10s   %-10s\n", board.board, static_cast<unsigned long long>(board.headers),
                 static_cast<unsigned long long>(board.deleted), board.first ? board.first->c_str() : "-",
                 board.last ? board.last->c_str() : "-");
    WriteNameAndFileLine(stream, description.utf8, board);
    headers += board.headers;
  }
  stream.Write(kRuleLine);
  stream.Print("  Boards = %llu, Headers = %llu\n", static_cast<unsigned long long>(overview.boards.size()),
               static_cast<unsigned long long>(headers));
  WriteReportTrailer(stream);
}

namespace {

// A ranking ring's rows, up to the description's limit, one at a time.
template <typename Node>
class RankedRows : public FormatRowSource {
 public:
  RankedRows(const Node* top, uint64_t limit) : top_(top), limit_(limit) {}
  void Rewind() override {
    next_ = top_;
    given_ = 0;
  }
  bool Next(FormatRow* row) override {
    if (next_ == nullptr || (limit_ != 0 && given_ == limit_)) return false;
    *row = {next_->text, next_->count};
    ++given_;
    next_ = next_->next == top_ ? nullptr : next_->next;
    return true;
  }

 private:
  const Node* top_;
  uint64_t limit_;
  const Node* next_ = nullptr;
  uint64_t given_ = 0;
};

// Ranks `list` and makes `section` read its rows from `rows`, with the
// totals over every row.
template <typename Node>
void RankSection(const BasicTallyList<Node>& list, const SectionLayout& layout, uint64_t limit,
                 std::optional<RankedRows<Node>>* rows, FormatSection* section) {
  const Node* top = RankByCount(list, layout.markers);
  rows->emplace(top, limit);
  section->source = &**rows;
  if (top == nullptr) return;
  uint64_t counted = 0;
  const Node* node = top;
  do {
    if (limit != 0 && counted >= limit) ++section->leftOut;
    ++counted;
    section->total += layout.totalIsSum ? node->count : 1;
    node = node->next;
  } while (node != top);
}

// The bytes of a format written to the file as they come.
class FileSpill {
 public:
  explicit FileSpill(OutputFile& file) : file_(file) {}
  void operator()(std::string* bytes) const {
    file_.Write(bytes->data(), bytes->size());
    bytes->clear();
  }

 private:
  OutputFile& file_;
};

template <typename Data>
void AppendInFormat(const ReportDescription& description, const Data& data, std::string* bytes) {
  if (description.format == ReportFileFormat::kCsv) AppendCsv(description, data, bytes);
  if (description.format == ReportFileFormat::kJson) AppendJson(description, data, bytes);
  if (description.format == ReportFileFormat::kHtml) AppendHtml(description, data, bytes);
}

// The bulletins are of one board only.
void AppendInFormat(const ReportDescription& description, const FormatReport& report, std::string* bytes) {
  if (description.format == ReportFileFormat::kAnsi || description.format == ReportFileFormat::kAnsiPlain ||
      description.format == ReportFileFormat::kAvatar) {
    AppendBulletin(description, report, bytes);
    return;
  }
  AppendInFormat<FormatReport>(description, report, bytes);
}

}  // namespace

void WriteFormatReport(const ReportDescription& description, OutputFile& file, const TextSections* text,
                       const Activity* activity, const PairTally* pairs) {
  const uint64_t limit = description.RowLimit();
  FormatReport report;
  report.activity = activity;
  FormatPairs pairRows;
  if (pairs != nullptr) {
    const std::vector<size_t> ranked = pairs->Ranked();
    const size_t shown = limit != 0 && limit < ranked.size() ? static_cast<size_t>(limit) : ranked.size();
    for (size_t i = 0; i < shown; ++i) {
      const PairTally::Pair pair = pairs->pair(ranked[i]);
      pairRows.rows.push_back({pair.from.data(), pair.to.data(), pair.count});  // each ends in a zero byte
    }
    pairRows.total = ranked.size();
    pairRows.leftOut = ranked.size() - shown;
    report.pairs = &pairRows;
  }
  std::optional<RankedRows<TallyNode>> subjects;
  std::optional<RankedRows<NameTallyNode>> authors;
  std::optional<RankedRows<NameTallyNode>> recipients;
  RankSection(SubjectTally, kSubjectLayout, limit, &subjects, &report.subjects);
  RankSection(AuthorTally, kAuthorLayout, limit, &authors, &report.authors);
  RankSection(RecipientTally, kRecipientLayout, limit, &recipients, &report.recipients);
  report.text = text;
  report.spill = FileSpill(file);
  std::string bytes;
  AppendInFormat(description, report, &bytes);
  file.Write(bytes.data(), bytes.size());
}

void WriteFormatOverview(const ReportDescription& description, const FormatOverview& overview, OutputFile& file) {
  std::string bytes;
  AppendInFormat(description, overview, &bytes);
  file.Write(bytes.data(), bytes.size());
}
