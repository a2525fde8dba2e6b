// One fuzz input through the whole statistics run on the in-memory platform,
// and the checks every run must pass whatever the header bytes hold.
//
// The input:
//   byte 0   the board, the byte the run compares with each header's board
//            byte; it is passed as its decimal text, "0" to "255" (0 is a
//            refused board, which the run must refuse)
//   byte 1   the board name argument, by its value modulo 6:
//              0 none             1 ASCII "General"
//              2 UTF-8 with accents and signs that code page 437 holds,
//                and some it does not
//              3 invalid UTF-8 (a bad continuation, a lone 0xFF, a
//                surrogate, an overlong form, a cut sequence)
//              4 the empty name   5 a long name (300 bytes, ASCII and UTF-8)
//            and the options by its value divided by 6, modulo 8:
//              0 none (the classic run)   1 --top 3   2 --skip-deleted
//              3 --strip-re --utf8        4 --since 1990-01-01 --until 2010-12-31
//              5 --format json            6 --format csv --top 1
//              7 --boards --format html (no board number, no name)
//            and --text too when its value divided by 48 is odd, and
//            --stats when its value divided by 96 is odd (neither with
//            --boards, which refuses them)
//   byte 2.. the bytes of MSGHDR.BBS; under --text, byte 2 is the number
//            of header records that follow, and the bytes after them are
//            those of MSGTXT.BBS
// Inputs shorter than two bytes are not run.
//
// What it needs: RunStatistics (run/run_sequence.h), FakePlatform's `files`
// and `console` and its ProgramExit (platform/fake_platform.h),
// kBaseFileNames and CloseMessageBase (msgbase/message_base.h), BuildBase
// (msgbase/base_builder.h).
#ifndef FUZZ_STATISTICS_RUN_CHECK_H_
#define FUZZ_STATISTICS_RUN_CHECK_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Runs the input and returns "" when every check holds, else what broke.
//   - the run ends with status 0, 1, 2 or 3, and throws nothing else;
//   - the five base files are byte for byte as before, whatever happened;
//   - board 0 is refused with status 2;
//   - status 0 printed "Done." and left a report that holds
//     "  Total Messages = <n>" with n the number of whole headers of the
//     board (not deleted ones under --skip-deleted), " Total Authors = " and
//     " Total Recipients = ", and ends with the closing rule line; under a
//     period only the closing rule is checked; a JSON report parses and
//     counts n messages, a CSV report starts with its header line, an HTML
//     page is whole; a text report under --text without --skip-deleted or a
//     period holds ", Messages = <n>, Bytes = ";
//   - under --stats the weekday, hour and month sections, each with its
//     unknown row, and the pairs add up to the messages, in the text report
//     and in JSON; a CSV report has the share column.
std::string CheckStatisticsRun(const uint8_t* data, size_t size);

// The parts of the check that other fuzz targets share.

// What one run on the in-memory platform left.
struct FakeRun {
  int status = -1;
  std::string console;
  std::string report;  // the report file's bytes; empty when there is none
  std::string broken;  // "" when the checks every run must pass hold, else what broke
};

// The report file's name in the arguments of RunOnFakeBase.
inline constexpr char kFakeReportName[] = "report.txt";

// Runs `quorix` with `args` (not the program's name) on a base whose
// MSGHDR.BBS holds `headers` and whose other files are those of a small
// well-formed base. Checks that the run ends with status 0, 1, 2 or 3 and
// throws nothing else, that the five base files are byte for byte as before,
// and that status 0 printed "Done.". `text`, when given, is MSGTXT.BBS.
FakeRun RunOnFakeBase(const std::vector<std::string>& args, const std::string& headers,
                      const std::string* text = nullptr);

// The board name argument that `control` % 6 selects (see above); `*given`
// false for none.
std::string FuzzBoardName(uint8_t control, bool* given);

// The whole headers of `board` in `headers`; without the deleted ones when
// `liveOnly`.
uint64_t HeadersOfBoard(const std::string& headers, uint8_t board, bool liveOnly);

#endif  // FUZZ_STATISTICS_RUN_CHECK_H_
