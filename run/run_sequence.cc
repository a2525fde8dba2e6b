#include "run/run_sequence.h"

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "msgbase/message_base.h"
#include "platform/platform.h"
#include "platform/text_stream.h"
#include "run/header_scan.h"
#include "run/options.h"
#include "stats/report.h"
#include "stats/tally.h"
#include "text/code_page_437.h"

namespace {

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

namespace {

const char* const kHelpText[] = {
    "Usage: quorix [options] <board#> <outfile> [<BoardName>]\n",
    "       quorix [options] --boards <outfile>\n",
    "\n",
    "Counts the subjects, authors and recipients of one board of the message base\n",
    "in the current directory and writes them, most frequent first, to <outfile>.\n",
    "The base is only read; the BBS may go on using it.\n",
    "\n",
    "  <board#>         the board, 1 to 255\n",
    "  <outfile>        the report file; replaced only when the new one is complete\n",
    "  <BoardName>      the board's name for the report's headings\n",
    "\n",
    "Options (before the board number; -- ends them):\n",
    "  --top N          show only the N highest rows of each section\n",
    "  --since DATE     count only headers posted on DATE (YYYY-MM-DD) or later\n",
    "  --until DATE     count only headers posted on DATE or earlier\n",
    "  --skip-deleted   leave out headers marked deleted\n",
    "  --strip-re       count \"Re: Hello\" as \"Hello\" (reply prefixes removed)\n",
    "  --format FORMAT  text (the classic report), csv, json or html\n",
    "  --utf8           the text report in UTF-8 with LF line ends\n",
    "  --boards         an overview of every board instead of one board\n",
    "  --help           this text\n",
    "  --version        the version\n",
    "\n",
    "Exit status: 0 done, 1 the base could not be opened or read, 2 the board or\n",
    "the report was refused or could not be written, or memory ran out, 3 bad\n",
    "arguments.\n",
};

// The headings' line for the period, or empty without one.
std::string PeriodLine(const RunOptions& options) {
  if (options.since && options.until)
    return "Posted " + options.since->ToString() + " to " + options.until->ToString();
  if (options.since) return "Posted from " + options.since->ToString();
  if (options.until) return "Posted until " + options.until->ToString();
  return "";
}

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

// Writes a report in one of the UTF-8 formats. A board's report goes to the
// file between rows as it grows; the overview, of 255 lines at most, at once.
template <typename Data>
bool WriteInFormat(ReportFormat format, Data& data, std::unique_ptr<OutputFile> file) {
  if constexpr (std::is_same_v<Data, FormatReport>) {
    data.spill = [&file](std::string* bytes) {
      file->Write(bytes->data(), bytes->size());
      bytes->clear();
    };
  }
  std::string bytes;
  if (format == ReportFormat::kCsv) AppendCsv(data, &bytes);
  if (format == ReportFormat::kJson) AppendJson(data, &bytes);
  if (format == ReportFormat::kHtml) AppendHtml(data, &bytes);
  if constexpr (std::is_same_v<Data, FormatReport>) data.spill = nullptr;  // it holds on to `file`
  file->Write(bytes.data(), bytes.size());
  return file->Commit();
}

// The end of a run whose scan began at `scanStart`: the report complete, or
// the run stopped because it could not be written.
int EndRun(bool written, const char* reportName, int64_t scanStart) {
  FinishReport(written, reportName);
  int64_t runEnd = GetPlatform().ReadClockSeconds();
  ConsolePrint("\nDone.\n\n * Total Run Time = %lld seconds! *\n\n", static_cast<long long>(runEnd - scanStart));
  CloseMessageBase();
  return 0;
}

// quorix --boards <outfile>: every board of the base, one line each.
int RunBoards(const ParsedCommandLine& command) {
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
  int64_t scanStart = GetPlatform().ReadClockSeconds();
  static BoardSummary boards[256];
  uint64_t undated = 0;
  uint64_t recordsRead = ScanBoards(options, boards, &undated);
  SayScanned(options, recordsRead, undated, scanStart);

  FormatOverview overview;
  if (options.since) overview.since = options.since->ToString();
  if (options.until) overview.until = options.until->ToString();
  overview.options = options.typed;
  for (unsigned b = 1; b < 256; ++b) {
    if (boards[b].headers == 0) continue;
    FormatBoard board;
    board.board = b;
    board.headers = boards[b].headers;
    board.deleted = boards[b].deleted;
    if (boards[b].first) board.first = boards[b].first->ToString();
    if (boards[b].last) board.last = boards[b].last->ToString();
    overview.boards.push_back(board);
  }
  bool written;
  if (options.format == ReportFormat::kText) {
    ReportOptions.utf8 = options.utf8;
    ReportOptions.period = PeriodLine(options);
    TextStream report(std::move(file), !options.utf8);
    ReportStream = &report;
    WriteBoardsReport(overview);
    written = report.Close();
    ReportStream = nullptr;
  } else {
    written = WriteInFormat(options.format, overview, std::move(file));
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

int RunStatistics(int argc, const char* const* argv) {
  // Before any file is opened: a closed standard stream would otherwise be
  // taken by a file of the base, and the console written into it.
  GetPlatform().ClaimStandardStreams();
  ReportStream = nullptr;
  ReportOptions = ReportSettings{};
  const ParsedCommandLine command = ParseCommandLine(argc, argv);
  switch (command.outcome) {
    case ParsedCommandLine::kHelp:
      for (const char* line : kHelpText) ConsoleWrite(line);
      return 0;
    case ParsedCommandLine::kVersion:
      ConsoleWrite("quorix " QUORIX_VERSION "\n");  // the project's version, from run/CMakeLists.txt
      return 0;
    case ParsedCommandLine::kRefused:
      ConsolePrint("quorix: %s\n", command.error.c_str());
      StopProgram(3);
    case ParsedCommandLine::kRun:
      break;
  }
  const RunOptions& options = command.options;
  if (options.boards) return RunBoards(command);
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
  static std::string boardNameShown;
  static std::string boardNameUtf8;
  if (boardName != nullptr) {
    boardNameShown = BoardNameInCodePage437(nameIndex, boardName);
    boardNameUtf8 = BoardNameUtf8(nameIndex, boardName);
  }
  ReportBoardName = boardName != nullptr ? boardNameShown.c_str() : nullptr;
  ReportOptions.top = options.top.value_or(0);
  ReportOptions.utf8 = options.utf8;
  ReportOptions.boardNameUtf8 = boardName != nullptr ? boardNameUtf8.c_str() : nullptr;
  ReportOptions.period = PeriodLine(options);

  ConsolePrint("Searching for Statistics on board %u\n\n", boardShown);
  int64_t scanStart = GetPlatform().ReadClockSeconds();
  uint64_t undated = 0;
  uint64_t recordsRead = ScanHeaders(board, options.typed.empty() ? nullptr : &options, &undated);
  SayScanned(options, recordsRead, undated, scanStart);

  bool written;
  if (options.format == ReportFormat::kText) {
    auto report = std::make_unique<TextStream>(std::move(file), !options.utf8);
    ReportStream = report.get();
    WriteSubjectSection(boardShown);
    WriteAuthorSection(boardShown);
    WriteRecipientSection(boardShown);
    WriteReportTrailer();
    // The report is complete only when every byte reached the file.
    written = report->Close();
    ReportStream = nullptr;
  } else {
    FormatReport data;
    data.board = boardShown;
    if (boardName != nullptr) data.name = boardNameUtf8;
    if (options.since) data.since = options.since->ToString();
    if (options.until) data.until = options.until->ToString();
    data.options = options.typed;
    data.top = options.top.has_value();
    data.subjects = CollectSubjects();
    data.authors = CollectAuthors();
    data.recipients = CollectRecipients();
    written = WriteInFormat(options.format, data, std::move(file));
  }
  return EndRun(written, reportName, scanStart);
}
