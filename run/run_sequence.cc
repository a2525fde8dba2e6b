#include "run/run_sequence.h"

#include <memory>

#include "msgbase/message_base.h"
#include "platform/platform.h"
#include "platform/text_stream.h"
#include "run/header_scan.h"
#include "stats/report.h"
#include "stats/tally.h"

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
  std::unique_ptr<OutputFile> reportFile = GetPlatform().CreateOutput(reportName);
  if (!reportFile) StopProgram(2);
  auto report = std::make_unique<TextStream>(std::move(reportFile));
  ReportStream = report.get();
  ReportBoardName = boardName;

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
