#include "stats/report.h"

#include <charconv>
#include <cstring>
#include <new>

#include "platform/platform.h"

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

// "%s%u\n": the text part, then the count without leading blanks or zeros.
void WriteRow(const TallyNode* node) {
  char row[kRowTextWidth + 24];
  row[0] = ' ';
  size_t length = std::strlen(node->text);
  if (length > kRowTextCut) length = kRowTextCut;
  std::memcpy(row + 1, node->text, length);
  std::memset(row + 1 + length, '.', kRowTextWidth - 1 - length);
  char* end = std::to_chars(row + kRowTextWidth, row + sizeof row - 1, node->count).ptr;
  *end++ = '\n';
  ReportStream->Write(row, static_cast<size_t>(end - row));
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

// The marker of the site where the step-by-step ranking would have put
// `failed`, the first node that could not be copied: a new top when its count
// is above every count before it, after the nodes of its count when one came
// before, else after a node of higher count.
const char* RankingSite(const TallyList& list, const TallyNode* failed, const char* const markers[4]) {
  if (failed == list.head) return markers[0];
  uint64_t highest = 0;
  bool seen = false;
  for (const TallyNode* n = list.head; n != failed; n = n->next) {
    if (n->count > highest) highest = n->count;
    if (n->count == failed->count) seen = true;
  }
  if (failed->count > highest) return markers[1];
  return seen ? markers[2] : markers[3];
}

// Sorts a chain linked through `next` by count, highest first; nodes of equal
// count keep their order. A merge sort: O(n log n) steps, no memory.
TallyNode* SortByCount(TallyNode* chain, size_t length) {
  if (length <= 1) {
    if (chain) chain->next = nullptr;
    return chain;
  }
  size_t half = length / 2;
  TallyNode* second = chain;
  for (size_t i = 0; i < half; ++i) second = second->next;
  TallyNode* left = SortByCount(chain, half);
  TallyNode* right = SortByCount(second, length - half);
  TallyNode merged{};
  TallyNode* tail = &merged;
  while (left && right) {
    TallyNode*& from = right->count > left->count ? right : left;  // ties from the left
    tail->next = from;
    tail = from;
    from = from->next;
  }
  tail->next = left ? left : right;
  return merged.next;
}

}  // namespace

// Copies the list in list order (so memory runs out at the same node as in
// the step-by-step ranking), then sorts the copies and closes the ring.
TallyNode* RankByCount(const TallyList& list, const char* const markers[4]) {
  if (list.head == nullptr) return nullptr;
  TallyNode* first = nullptr;
  TallyNode* last = nullptr;
  size_t length = 0;
  const TallyNode* n = list.head;
  do {
    void* block = GetPlatform().Allocate(sizeof(TallyNode));
    if (block == nullptr) OutOfMemoryStop(RankingSite(list, n, markers));
    TallyNode* copy = new (block) TallyNode{};
    std::memcpy(copy->text, n->text, sizeof copy->text);
    copy->count = n->count;
    (last ? last->next : first) = copy;
    last = copy;
    ++length;
    n = n->next;
  } while (n != list.head);
  TallyNode* top = SortByCount(first, length);
  TallyNode* previous = top;
  for (TallyNode* node = top->next; node != nullptr; node = node->next) {
    node->previous = previous;
    previous = node;
  }
  previous->next = top;
  top->previous = previous;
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
