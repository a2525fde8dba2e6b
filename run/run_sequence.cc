#include "run/run_sequence.h"

#include <memory>
#include <string>

#include "msgbase/message_base.h"
#include "platform/platform.h"
#include "platform/text_stream.h"
#include "run/header_scan.h"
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

int RunStatistics(int argc, const char* const* argv) {
  // Before any file is opened: a closed standard stream would otherwise be
  // taken by a file of the base, and the console written into it.
  GetPlatform().ClaimStandardStreams();
  ReportStream = nullptr;
  if (argc < 3) {
    for (const char* line : kUsageText) ConsoleWrite(line);
    StopProgram(3);
  }
  const char* boardName = argc == 4 ? argv[3] : nullptr;
  uint8_t board = ParseBoardNumber(argv[1]);
  unsigned boardShown = board;
  ClearTallies();
  if (board == 0) {
    ConsoleWrite("Invalid Board Number!\n");
    StopProgram(2);
  }
  ConsoleWrite("\n\n");
  OpenMessageBase("Quorix", "1.00 ", "Hudson Message Base Statistics");

  const char* reportName = argv[2];
  CreatedOutput created = GetPlatform().CreateOutput(reportName, BaseFilesToProtect());
  if (created.outcome == CreatedOutput::kProtected) {
    ConsolePrint("Error - The report file %s is a file of the message base\n", reportName);
    StopProgram(2);
  }
  if (created.outcome != CreatedOutput::kCreated) {
    ConsolePrint("Error - Could not create the report file %s: %s\n", reportName, created.reason.c_str());
    StopProgram(2);
  }
  auto report = std::make_unique<TextStream>(std::move(created.file));
  ReportStream = report.get();
  static std::string boardNameShown;
  if (boardName != nullptr) boardNameShown = BoardNameInCodePage437(3, boardName);
  ReportBoardName = boardName != nullptr ? boardNameShown.c_str() : nullptr;

  ConsolePrint("Searching for Statistics on board %u\n\n", boardShown);
  int64_t scanStart = GetPlatform().ReadClockSeconds();
  uint64_t recordsRead = ScanHeaders(board);
  int64_t scanEnd = GetPlatform().ReadClockSeconds();
  ConsolePrint("%llu Messages Read in %lld seconds.\n", static_cast<unsigned long long>(recordsRead),
               static_cast<long long>(scanEnd - scanStart));

  WriteSubjectSection(boardShown);
  WriteAuthorSection(boardShown);
  WriteRecipientSection(boardShown);
  WriteReportTrailer();
  // The report is complete only when every byte reached the file.
  bool written = report->Close();
  ReportStream = nullptr;
  if (!written) {
    ConsolePrint("Error - Could not write the report file %s\n", reportName);
    CloseMessageBase();
    StopProgram(2);
  }
  int64_t runEnd = GetPlatform().ReadClockSeconds();
  ConsolePrint("\nDone.\n\n * Total Run Time = %lld seconds! *\n\n", static_cast<long long>(runEnd - scanStart));
  CloseMessageBase();
  return 0;
}
