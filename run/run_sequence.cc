#include "run/run_sequence.h"

#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "msgbase/message_base.h"
#include "platform/platform.h"
#include "platform/text_stream.h"
#include "run/activity_scan.h"
#include "run/all_boards.h"
#include "run/header_scan.h"
#include "run/moving_period.h"
#include "run/options.h"
#include "run/text_scan.h"
#include "stats/report.h"
#include "stats/report_activity.h"
#include "stats/report_text.h"
#include "stats/tally.h"
#include "text/code_page_437.h"

namespace {

// Where the run is, for an out-of-memory stop outside the platform's heap.
constexpr char kOutOfMemoryElsewhere[] = " while starting the run";
const char* outOfMemoryPlace = kOutOfMemoryElsewhere;

const char* const kUsageText[] = {
    "Please supply all the arguments\n\a",
    "\n Usage:\n\n Quorix <board#> <outfile> [<BoardName>]\n\n",
    "   where,\n\n",
    "   <board#> is a number from 1 to 200, which is the actual Conference #\n",
    "   <outfile> is a File Name with optional Path where you want the results\n",
    "   [<BoardName>] is an OPTIONAL entry of the Conference Name\n",
};

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The board name as the report shows it, in code page 437. Where the system
// hands over the command line as Unicode, the name is converted from it;
// elsewhere a name that is valid UTF-8 is converted from UTF-8, and any
// other is taken as code page 437 bytes, as given.
std::string BoardNameInCodePage437(int index, const char* argument) {
  std::u32string typed;
  if (GetPlatform().UnicodeArgument(index, &typed)) return UnicodeToCodePage437(typed);
  return Utf8OrCodePage437(argument);
}

}  // namespace

void CountingTheHeaders() { outOfMemoryPlace = " while counting the headers"; }
void WritingTheReport() { outOfMemoryPlace = " while writing the report"; }
void FinishingTheRun() { outOfMemoryPlace = " after writing the report"; }

uint8_t ParseBoardNumber(const char* text) {
  while (IsSpace(*text)) ++text;
  bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  // Only the low 8 bits are kept, so the digits are summed modulo 256: the
  // same byte as the full value, without overflow on any length of digits.
  uint8_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) value = static_cast<uint8_t>(value * 10 + (*text - '0'));
  return negative ? static_cast<uint8_t>(-value) : value;
}

ReportDescription DescribeReport(const RunOptions& options) {
  ReportDescription description;
  const auto day = [](const std::optional<PostingDate>& date) -> std::optional<CalendarDay> {
    if (!date) return std::nullopt;
    return CalendarDay{date->year, date->month, date->day};
  };
  description.period = {day(options.since), day(options.until)};
  description.period.moving = options.days || options.period;
  // The options that shape the report; where the base, the names and the
  // files lie and how loud the run is are no part of it.
  for (const std::string& typed : options.typed) {
    bool ofTheRun = false;
    for (const char* option : {"--quiet", "--base ", "--names ", "--areas ", "--all "})
      ofTheRun = ofTheRun || typed.rfind(option, 0) == 0;
    if (!ofTheRun) description.options.push_back(typed);
  }
  switch (options.format) {
    case ReportFormat::kText:
      description.format = options.ansiPlain ? ReportFileFormat::kAnsiPlain : ReportFileFormat::kText;
      break;
    case ReportFormat::kCsv: description.format = ReportFileFormat::kCsv; break;
    case ReportFormat::kJson: description.format = ReportFileFormat::kJson; break;
    case ReportFormat::kHtml: description.format = ReportFileFormat::kHtml; break;
    case ReportFormat::kAnsi:
      description.format = options.ansiPlain ? ReportFileFormat::kAnsiPlain : ReportFileFormat::kAnsi;
      break;
    case ReportFormat::kAvatar: description.format = ReportFileFormat::kAvatar; break;
  }
  description.top = options.top;
  description.utf8 = options.utf8;
  description.percent = options.WantsPercent();
  description.title = options.title;
  int year, month, dayOfMonth, hour, minute;
  GetPlatform().GetLocalTime(&year, &month, &dayOfMonth, &hour, &minute);
  char made[32];
  std::snprintf(made, sizeof made, "%04d-%02d-%02d %02d:%02d", year, month, dayOfMonth, hour, minute);
  description.madeAt = made;
  return description;
}

bool WriteBoardReport(const ReportDescription& description, std::unique_ptr<OutputFile> file, const TextSections* text,
                      const ActivityScan* extra, const RunOptions& options) {
  const bool activity = extra != nullptr && options.WantsActivity();
  const bool pairs = extra != nullptr && options.WantsPairs();
  if (description.format == ReportFileFormat::kText) {
    TextStream report(std::move(file), !description.utf8);
    WriteSubjectSection(report, description);
    WriteAuthorSection(report, description);
    WriteRecipientSection(report, description);
    if (text) WriteTextSections(report, description, *text);
    if (activity) WriteActivitySections(report, description, extra->activity(), extra->counted());
    if (pairs) {
      if (extra->pairRows())
        WritePairSection(report, description, *extra->pairRows());
      else
        WritePairSection(report, description, extra->pairs(), extra->counted());
    }
    WriteReportTrailer(report);
    // The report is complete only when every byte reached the file.
    return report.Close();
  }
  WriteFormatReport(description, *file, text, activity ? &extra->activity() : nullptr,
                    pairs ? &extra->pairs() : nullptr);
  return file->Commit();
}

// --days and --period as the fixed period of today's date; the other
// options as they are.
RunOptions WithMovingPeriod(const RunOptions& given) {
  RunOptions options = given;
  if (!given.days && !given.period) return options;
  PostingDate today;
  GetPlatform().GetToday(&today.year, &today.month, &today.day);
  if (std::optional<DayRange> period = MovingPeriod(given, today)) {
    options.since = period->first;
    options.until = period->last;
  }
  return options;
}

// The console's line of the period that --days or --period stands for today.
void SayMovingPeriod(const RunOptions& options) {
  if (!options.days && !options.period) return;
  std::string typed = options.days ? "--days " + std::to_string(*options.days) : "--period " + *options.period;
  ConsolePrint("Period %s to %s (%s)\n\n", options.since->ToString().c_str(), options.until->ToString().c_str(),
               typed.c_str());
}

namespace {

// The report file, or the run's end with its reason.
std::unique_ptr<OutputFile> CreateReport(const char* reportName) {
  bool hides = ReportWouldHideBaseFile(reportName);
  CreatedOutput created = hides ? CreatedOutput{} : GetPlatform().CreateOutput(reportName, BaseFilesToProtect());
  if (hides || created.outcome == CreatedOutput::kProtected) {
    ConsolePrint("Error - The report file %s is a file of the message base\n", reportName);
    StopProgram(2);
  }
  if (created.outcome != CreatedOutput::kCreated) {
    ConsolePrint("Error - Could not create the report file %s: %s\n", reportName, created.reason.c_str());
    StopProgram(2);
  }
  return std::move(created.file);
}

// Completes the report, or ends the run when it could not be written.
void FinishReport(bool written, const char* reportName) {
  if (!written) {
    std::string reason = GetPlatform().LastReportError();
    ConsolePrint("Error - Could not write the report file %s%s%s\n", reportName, reason.empty() ? "" : ": ",
                 reason.c_str());
    CloseMessageBase();
    StopProgram(2);
  }
}

// The console's lines once the scan that began at `scanStart` is over.
void SayScanned(const RunOptions& options, uint64_t recordsRead, uint64_t undated, int64_t scanStart) {
  int64_t scanEnd = GetPlatform().ReadClockSeconds();
  ConsolePrint("%llu Messages Read in %lld seconds.\n", static_cast<unsigned long long>(recordsRead),
               static_cast<long long>(scanEnd - scanStart));
  if (options.HasPeriod() && undated > 0)
    ConsolePrint("%llu headers without a readable date left out of the period.\n",
                 static_cast<unsigned long long>(undated));
}

// The end of a run whose scan began at `scanStart`: the report complete, or
// the run stopped because it could not be written.
int EndRun(bool written, const char* reportName, int64_t scanStart) {
  FinishReport(written, reportName);
  FinishingTheRun();
  int64_t runEnd = GetPlatform().ReadClockSeconds();
  ConsolePrint("\nDone.\n\n * Total Run Time = %lld seconds! *\n\n", static_cast<long long>(runEnd - scanStart));
  CloseMessageBase();
  return 0;
}

// Counts the headers a scan hands on, and hands them on to `also`.
struct HeaderCount : CountedHeaders {
  explicit HeaderCount(CountedHeaders* also) : also(also) {}
  CountedHeaders* also;
  uint64_t headers = 0;
  void Take(const uint8_t* header) override {
    ++headers;
    if (also != nullptr) also->Take(header);
  }
  void HeadersRead() override {
    if (also != nullptr) also->HeadersRead();
  }
};

// In a run with options, the warning that the board asked for counted no
// header: a mistyped board number is then not taken for an empty board.
void WarnIfNoHeaders(const RunOptions& options, unsigned board, uint64_t counted) {
  if (options.typed.empty() || counted > 0) return;
  const ReportPeriod period = DescribeReport(options).period;
  if (period.Given())
    ConsolePrint("Warning - Board %u has no headers posted %s\n", board, period.RangeText().c_str());
  else
    ConsolePrint("Warning - Board %u has no headers\n", board);
}

// quorix --boards <outfile>: every board of the base, one line each.
int RunBoards(const ParsedCommandLine& command, const BoardNames& names) {
  const RunOptions& options = command.options;
  if (command.positional.empty()) {
    for (const char* line : kUsageText) ConsoleWrite(line);
    StopProgram(3);
  }
  const char* reportName = command.positional[0];
  ConsoleWrite("\n\n");
  OpenMessageBase("Quorix", "1.00 ", "Hudson Message Base Statistics");
  std::unique_ptr<OutputFile> file = CreateReport(reportName);
  ConsoleWrite("Searching for Statistics on every board\n\n");
  SayMovingPeriod(options);
  int64_t scanStart = GetPlatform().ReadClockSeconds();
  CountingTheHeaders();
  static BoardSummary boards[256];
  uint64_t undated = 0;
  uint64_t recordsRead = ScanBoards(options, boards, &undated);
  SayScanned(options, recordsRead, undated, scanStart);

  const ReportDescription description = DescribeReport(options);
  FormatOverview overview;
  for (unsigned b = 1; b < 256; ++b) {
    if (boards[b].headers == 0) continue;
    FormatBoard board;
    board.board = b;
    board.headers = boards[b].headers;
    board.deleted = boards[b].deleted;
    if (boards[b].first) board.first = boards[b].first->ToString();
    if (boards[b].last) board.last = boards[b].last->ToString();
    if (names.named[b]) {
      board.name = names.byBoard[b].codePage437;
      board.nameUtf8 = names.byBoard[b].utf8;
    }
    overview.boards.push_back(board);
  }
  bool written;
  WritingTheReport();
  if (description.format == ReportFileFormat::kText) {
    TextStream report(std::move(file), !description.utf8);
    WriteBoardsReport(report, description, overview);
    written = report.Close();
  } else {
    WriteFormatOverview(description, overview, *file);
    written = file->Commit();
  }
  return EndRun(written, reportName, scanStart);
}

// The board name as typed, in UTF-8, for the UTF-8 outputs.
std::string BoardNameUtf8(int index, const char* argument) {
  std::u32string typed;
  if (GetPlatform().UnicodeArgument(index, &typed)) return EncodeUtf8(typed);
  std::u32string decoded;
  if (DecodeUtf8(argument, &decoded)) return argument;
  return CodePage437ToUtf8(argument);  // not UTF-8: taken as code page 437, as the text report does
}

}  // namespace

namespace {

int RunStatisticsThrough(int argc, const char* const* argv) {
  // Before any file is opened: a closed standard stream would otherwise be
  // taken by a file of the base, and the console written into it.
  GetPlatform().ClaimStandardStreams();
  ParsedCommandLine command = ParseCommandLine(argc, argv);
  switch (command.outcome) {
    case ParsedCommandLine::kHelp: ConsoleWrite(HelpText().c_str()); return 0;
    case ParsedCommandLine::kVersion:
      ConsoleWrite("quorix " QUORIX_VERSION "\n");  // the project's version, from run/CMakeLists.txt
      return 0;
    case ParsedCommandLine::kRefused:
      if (command.options.quiet) SetQuietConsole(true);
      ConsolePrint("quorix: %s\n", command.error.c_str());
      StopProgram(3);
    case ParsedCommandLine::kRun: break;
  }
  command.options = WithMovingPeriod(command.options);
  const RunOptions& options = command.options;
  if (options.quiet) SetQuietConsole(true);
  if (options.base) SetBaseFolder(*options.base);
  const BoardNames names = LoadBoardNames(options);
  if (options.all) return RunAllBoards(options, names);
  if (options.boards) return RunBoards(command, names);
  const std::vector<const char*>& args = command.positional;
  if (args.size() < 2) {
    for (const char* line : kUsageText) ConsoleWrite(line);
    StopProgram(3);
  }
  const int nameIndex = command.firstPositional + 2;
  const char* boardName = args.size() == 3 ? args[2] : nullptr;
  uint8_t board = ParseBoardNumber(args[0]);
  unsigned boardShown = board;
  ClearTallies();
  if (board == 0) {
    ConsoleWrite("Invalid Board Number!\n");
    StopProgram(2);
  }
  ConsoleWrite("\n\n");
  OpenMessageBase("Quorix", "1.00 ", "Hudson Message Base Statistics");

  const char* reportName = args[1];
  std::unique_ptr<OutputFile> file = CreateReport(reportName);
  ReportDescription description = DescribeReport(options);
  description.board = boardShown;
  if (boardName != nullptr) {
    description.name = BoardNameInCodePage437(nameIndex, boardName);
    description.nameUtf8 = BoardNameUtf8(nameIndex, boardName);
  } else if (names.named[board]) {
    description.name = names.byBoard[board].codePage437;
    description.nameUtf8 = names.byBoard[board].utf8;
  }

  ConsolePrint("Searching for Statistics on board %u\n\n", boardShown);
  SayMovingPeriod(options);
  int64_t scanStart = GetPlatform().ReadClockSeconds();
  CountingTheHeaders();
  uint64_t undated = 0;
  ActivityScan extra(options.WantsActivity(), options.WantsPairs());
  const bool gathers = options.WantsActivity() || options.WantsPairs();
  // The figures ride on the board's count, and the text report's pair
  // rows are made on its worker too.
  if (gathers)
    extra.RideTheCount(description.format == ReportFileFormat::kText ? std::optional(description) : std::nullopt);
  std::optional<TextScan> textScan;
  if (options.text) textScan.emplace();  // MSGTXT.BBS as it is when the run starts
  HeaderCount counted(textScan ? &*textScan : nullptr);
  uint64_t recordsRead = ScanHeaders(board, options.typed.empty() ? nullptr : &options, &undated, &counted,
                                     gathers ? &extra : nullptr, ActivityScan::kRiderBytesAt);
  extra.Wait();
  std::optional<TextSections> text;
  if (textScan) {
    text = RankTextSections(textScan->statistics(), description.RowLimit());
    textScan.reset();  // MSGTXT.BBS's bytes are given back before the report is written
  }
  SayScanned(options, recordsRead, undated, scanStart);

  WarnIfNoHeaders(options, boardShown, counted.headers);
  WritingTheReport();
  const bool written =
      WriteBoardReport(description, std::move(file), text ? &*text : nullptr, gathers ? &extra : nullptr, options);
  return EndRun(written, reportName, scanStart);
}

}  // namespace

int RunStatistics(int argc, const char* const* argv) {
  outOfMemoryPlace = kOutOfMemoryElsewhere;
  SetQuietConsole(false);
  SetBaseFolder("");
  try {
    return RunStatisticsThrough(argc, argv);
  } catch (const std::bad_alloc&) {
    // The last resort for memory the run asked for without the platform's
    // heap: the same stop as the heap's, naming where the run was. The
    // report's file went with the unwinding, uncommitted; the old report
    // stays as it was.
    ConsoleWrite("Error - Out of Memory");
    ConsoleWrite(outOfMemoryPlace);
    CloseMessageBase();
    StopProgram(2);
  }
}
