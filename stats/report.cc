#include "stats/report.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "stats/report_activity.h"
#include "stats/share.h"
#include "stats/report_bulletin.h"
#include "stats/work_memory.h"
#include "text/code_page_437.h"

const char kReportVersion[] = "1.00 ";


namespace {

constexpr const char kRuleLine[] =
    " ======================================================================\n";
constexpr const char kClosingDashes[] =
    "  ---------------=======================================-------------- \n";
// Two credit lines of 71 characters each.
constexpr const char kCreditLine1[] =
    "     Quorix counts what your callers write, board by board.            \n";
constexpr const char kCreditLine2[] =
    "     Free software by the Quorix developers, for every sysop.          \n";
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

void WriteProgramLine(TextStream& stream) { stream.Print("  Quorix v%s  %s  Hudson Message Base Statistics \n", kReportVersion, RunLabel); }

// The longest row: the text part, a count of up to 20 digits, the line end.
constexpr size_t kLongestRow = kRowTextWidth + 22;

// "%s%u\n" at `row`: the text part, then the count without leading blanks or
// zeros, then the report's line end. Returns the row's end.
template <typename Node>
char* FormatTextRow(const Node* node, char* row, bool crlf) {
  row[0] = ' ';
  const size_t length = strnlen(node->text, kRowTextCut);
  if constexpr (std::endian::native == std::endian::little) {
    // Eight bytes at a time, each byte the text's or a full stop: copies of
    // a length known only now cost more than the row for texts this short.
    // The words read stay within the node, the words written within the
    // row's room; what lies past the text part is written over below.
    constexpr size_t kWords = ((sizeof node->text - 1 < kRowTextCut ? sizeof node->text - 1 : kRowTextCut) + 7) / 8;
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
    if (1 + 8 * kWords < kRowTextWidth) std::memset(row + 1 + 8 * kWords, '.', kRowTextWidth - 1 - 8 * kWords);
  } else {
    std::memcpy(row + 1, node->text, length);
    std::memset(row + 1 + length, '.', kRowTextWidth - 1 - length);
  }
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
  const std::optional<std::string>& name =
      description.utf8 && description.nameUtf8 ? description.nameUtf8 : description.name;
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
                         const Node* top) {
  uint64_t messages = 0;
  uint64_t rows = 0;
  if (top != nullptr) {
    const Node* node = top;
    do {
      messages += node->count;
      ++rows;
      node = node->next;
    } while (node != top);
  }
  const uint64_t limit = description.RowLimit();
  const uint64_t shown = limit != 0 && limit < rows ? limit : rows;
  std::string text;
  const Node* node = top;
  for (uint64_t i = 0; i < shown; ++i, node = node->next) {
    AppendReportRow(std::string_view(node->text, strnlen(node->text, sizeof node->text)), node->count, &messages,
                    &text);
    if (text.size() >= 8192) {
      WriteReportText(stream, description, text);
      text.clear();
    }
  }
  WriteReportText(stream, description, text);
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
    WriteRowsWithShares(stream, description, section, RankByCount(list, section.markers));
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

// The marker of the site where the step-by-step ranking would have put
// `failed`, the first node that could not be copied: a new top when its count
// is above every count before it, after the nodes of its count when one came
// before, else after a node of higher count.
template <typename Node>
const char* RankingSite(const BasicTallyList<Node>& list, const Node* failed, const char* const markers[4]) {
  if (failed == list.head) return markers[0];
  uint64_t highest = 0;
  bool seen = false;
  for (const Node* n = list.head; n != failed; n = n->next) {
    if (n->count > highest) highest = n->count;
    if (n->count == failed->count) seen = true;
  }
  if (failed->count > highest) return markers[1];
  return seen ? markers[2] : markers[3];
}

// A ranking node holding `source`'s text and count, the copy that the
// step-by-step ranking makes of `inListOrder`; out of memory ends the program
// with the marker of that copy's site.
template <typename Node>
Node* NewRankingNode(const BasicTallyList<Node>& list, const Node* inListOrder, const Node* source,
                          const char* const markers[4]) {
  void* block = GetPlatform().Allocate(sizeof(Node));
  if (block == nullptr) OutOfMemoryStop(RankingSite(list, inListOrder, markers));
  Node* copy = new (block) Node;
  std::memcpy(copy->text, source->text, sizeof copy->text);
  copy->count = source->count;
  copy->previous = copy->next = nullptr;
  return copy;
}

// Sorts a chain linked through `next` by count, highest first; nodes of equal
// count keep their order. A merge sort: O(n log n) steps, no memory.
template <typename Node>
Node* SortByCount(Node* chain, size_t length) {
  if (length <= 1) {
    if (chain) chain->next = nullptr;
    return chain;
  }
  size_t half = length / 2;
  Node* second = chain;
  for (size_t i = 0; i < half; ++i) second = second->next;
  Node* left = SortByCount(chain, half);
  Node* right = SortByCount(second, length - half);
  Node merged{};
  Node* tail = &merged;
  while (left && right) {
    Node*& from = right->count > left->count ? right : left;  // ties from the left
    tail->next = from;
    tail = from;
    from = from->next;
  }
  tail->next = left ? left : right;
  return merged.next;
}

// Copies the list in list order (so memory runs out at the same node as in
// the step-by-step ranking), then sorts the copies and closes the ring. Needs
// no memory besides the copies.
template <typename Node>
Node* RankByWalking(const BasicTallyList<Node>& list, const char* const markers[4]) {
  Node* first = nullptr;
  Node* last = nullptr;
  size_t length = 0;
  const Node* n = list.head;
  do {
    Node* copy = NewRankingNode(list, n, n, markers);
    (last ? last->next : first) = copy;
    last = copy;
    ++length;
    n = n->next;
  } while (n != list.head);
  Node* top = SortByCount(first, length);
  Node* previous = top;
  for (Node* node = top->next; node != nullptr; node = node->next) {
    node->previous = previous;
    previous = node;
  }
  previous->next = top;
  top->previous = previous;
  return top;
}

// Takes the nodes in list order from the list's order and sorts them by
// count before any copy is made, so the copies are made, and later read, in
// ranking order. The k-th copy is still the k-th allocation, so memory runs
// out where the k-th node in list order would have been copied. Null, with
// nothing allocated, when there is no memory for the sorting.
template <typename Node>
Node* RankFromOrder(const BasicTallyList<Node>& list, const char* const markers[4]) {
  const size_t n = list.order->size;
  void* const* inOrder = list.order->nodes;
  auto nodes = [inOrder](size_t i) { return static_cast<Node*>(inOrder[i]); };
  // Scratch from the workspace, where the pieces the count gave back wait
  // with their pages in place.
  WorkArray<Node*> ranked;
  if (!ranked.Resize(n)) return nullptr;
  constexpr size_t kAhead = 16;  // nodes fetched ahead of the one being read
  const uint64_t* counts = list.order->counts;  // the nodes' counts side by side, as the count left them
  const uint64_t highest = n == 0 ? 0 : *std::max_element(counts, counts + n);
  // A stable sort, highest count first: by counting when the counts are few
  // enough, else by merging.
  WorkArray<size_t> starts;
  if (highest <= 4 * n + 1024 && starts.Resize(static_cast<size_t>(highest) + 2)) {
    std::memset(starts.data(), 0, starts.size() * sizeof(size_t));
    for (size_t i = 0; i < n; ++i) ++starts[highest - counts[i] + 1];
    for (uint64_t c = 1; c <= highest + 1; ++c) starts[c] += starts[c - 1];
    for (size_t i = 0; i < n; ++i) ranked[starts[highest - counts[i]]++] = nodes(i);
  } else {
    WorkArray<size_t> order;
    if (!order.Resize(n)) return nullptr;
    for (size_t i = 0; i < n; ++i) order[i] = i;
    std::stable_sort(order.data(), order.data() + n, [&](size_t a, size_t b) { return counts[a] > counts[b]; });
    for (size_t i = 0; i < n; ++i) ranked[i] = nodes(order[i]);
  }
  RingBuilder<Node> ring;
  for (size_t r = 0; r < n; ++r) {
    if (r + kAhead < n) {
      __builtin_prefetch(ranked[r + kAhead]->text);
      __builtin_prefetch(&ranked[r + kAhead]->count);
    }
    ring.Append(NewRankingNode(list, nodes(r), ranked[r], markers));
  }
  return ring.Close();
}

template <typename Node>
Node* RankList(const BasicTallyList<Node>& list, const char* const markers[4]) {
  if (list.head == nullptr) return nullptr;
  if (list.order != nullptr)
    if (Node* top = RankFromOrder(list, markers)) return top;
  return RankByWalking(list, markers);
}

}  // namespace

TallyNode* RankByCount(const TallyList& list, const char* const markers[4]) { return RankList(list, markers); }

NameTallyNode* RankByCount(const NameTallyList& list, const char* const markers[4]) {
  return RankList(list, markers);
}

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

void AppendReportRow(std::string_view text, uint64_t count, const uint64_t* shareOf, std::string* out) {
  constexpr size_t kShareWidth = 7;  // " 100.0%"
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
      const PairTally::Pair& pair = pairs->pairs()[ranked[i]];
      pairRows.rows.push_back({pair.from.c_str(), pair.to.c_str(), pair.count});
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
