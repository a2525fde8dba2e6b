#include "stats/report.h"

#include <cstring>

const char kReportVersion[] = "1.00 ";

TextStream* ReportStream = nullptr;
const char* ReportBoardName = nullptr;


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
  const TallyList* list;
  bool opensWithBlankLines;
  const char* title;
  const char* columns;
  const char* totals;
  bool totalIsSum;  // sum of the counts; else the number of rows
  bool endsWithFormFeed;
  const char* markers[4];
};

void WriteProgramLine() { ReportStream->Print("  Quorix v%s  %s  Hudson Message Base Statistics \n", kReportVersion, RunLabel); }

void WriteRow(const TallyNode* node) {
  char row[kRowTextWidth + 24];
  row[0] = ' ';
  size_t length = std::strlen(node->text);
  if (length > kRowTextCut) length = kRowTextCut;
  std::memcpy(row + 1, node->text, length);
  std::memset(row + 1 + length, '.', kRowTextWidth - 1 - length);
  ReportStream->Write(row, kRowTextWidth);
  ReportStream->Print("%llu\n", static_cast<unsigned long long>(node->count));
}

void WriteSection(const SectionLayout& section, unsigned board) {
  if (section.opensWithBlankLines) ReportStream->Write("\n\n");
  ReportStream->Write(kRuleLine);
  WriteProgramLine();
  ReportStream->Write(kRuleLine);
  if (ReportBoardName != nullptr)
    ReportStream->Print("  Message Base '%s'\n\n", ReportBoardName);
  else
    ReportStream->Print("  Message Base #%u\n\n", board);
  ReportStream->Write(section.title);
  ReportStream->Write(section.columns);
  ReportStream->Write(kRuleLine);
  uint64_t total = 0;
  if (const TallyNode* top = RankByCount(*section.list, section.markers)) {
    const TallyNode* node = top;
    do {
      WriteRow(node);
      total += section.totalIsSum ? node->count : 1;
      node = node->next;
    } while (node != top);
  }
  ReportStream->Write(kRuleLine);
  ReportStream->Print(section.totals, static_cast<unsigned long long>(total));
  ReportStream->Write(kRuleLine);
  if (section.endsWithFormFeed) ReportStream->Write("\f");
}

TallyNode* CopyNode(const TallyNode* from, const char* marker) {
  return NewTallyNode(from->text, kSubjectTextSize, marker);
}

}  // namespace

TallyNode* RankByCount(const TallyList& list, const char* const markers[4]) {
  if (list.head == nullptr) return nullptr;
  TallyNode* top = CopyNode(list.head, markers[0]);
  top->count = list.head->count;
  top->previous = top->next = top;
  for (const TallyNode* n = list.head->next; n != list.head; n = n->next) {
    uint64_t c = n->count;
    TallyNode* w = top->next;
    for (;;) {
      const char* marker;
      TallyNode* after;
      if (c > top->count) {
        marker = markers[1];
        after = top->previous;
      } else if (c > w->count) {
        w = w->previous;
        continue;
      } else if (c == w->count) {
        while (w->next != top && w->next->count == c) w = w->next;
        marker = markers[2];
        after = w;
      } else if (w->next->count < c || w->next == top) {
        marker = markers[3];
        after = w;
      } else {
        w = w->next;
        continue;
      }
      TallyNode* node = CopyNode(n, marker);
      node->count = c;
      LinkAfter(after, node);
      if (c > top->count) top = node;
      break;
    }
  }
  return top;
}

void WriteSubjectSection(unsigned board) {
  static const SectionLayout layout = {
      &SubjectTally,
      false,
      "                    Statistics on Subjects Written\n",
      "  Subject                                                        Total\n",
      "  Total Messages = %llu\n",
      true,
      true,
      {"<16>", "<17>", "<18>", "<19>"}};
  WriteSection(layout, board);
}

void WriteAuthorSection(unsigned board) {
  static const SectionLayout layout = {
      &AuthorTally,
      true,
      "                              Statistics on Authors\n",
      "  FROM:                                                          Total\n",
      " Total Authors = %llu\n",
      false,
      true,
      {"<20>", "<21>", "<22>", "<23>"}};
  WriteSection(layout, board);
}

void WriteRecipientSection(unsigned board) {
  static const SectionLayout layout = {
      &RecipientTally,
      true,
      "                   Statistics on Authors Written To\n",
      "  TO:                                                            Total\n",
      " Total Recipients = %llu\n",
      false,
      false,
      {"<24>", "<25>", "<26>", "<27>"}};
  WriteSection(layout, board);
}

void WriteReportTrailer() {
  ReportStream->Write(kRuleLine);
  WriteProgramLine();
  ReportStream->Write(kClosingDashes);
  ReportStream->Write(kCreditLine1);
  ReportStream->Write(kCreditLine2);
  ReportStream->Write(kRuleLine);
}
