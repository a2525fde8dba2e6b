// The statistics run: `quorix <board#> <outfile> [<BoardName>]`.
#ifndef RUN_RUN_SEQUENCE_H_
#define RUN_RUN_SEQUENCE_H_

#include <cstdint>
#include <memory>

#include "platform/platform.h"
#include "run/activity_scan.h"
#include "run/header_scan.h"
#include "run/options.h"
#include "stats/report_description.h"
#include "stats/text_sections.h"

// The board number as atol reads `text`, kept to its low 8 bits: leading
// white space skipped, one optional sign, decimal digits up to the first
// other character; no digits give 0.
uint8_t ParseBoardNumber(const char* text);

// Runs the whole statistics run with the program's arguments and returns the
// exit status of a completed run (0). Every other end goes through
// StopProgram: 1 the message base cannot be opened or read, 2 a rejected
// board number, a report file that is a file of the base or cannot be
// created or written, or no memory left, 3 too few arguments. The run only
// reads the base, and the old report stays as it was unless the run
// completes.
int RunStatistics(int argc, const char* const* argv);

// The run's report description, from the options: everything but the board
// and its name, which only a board's report has.
ReportDescription DescribeReport(const RunOptions& options);

// Writes a board's report, counted on the tally lists, into `file` in the
// description's format and completes it, with the sections of `text` when
// given (--text) and of `extra` as the options ask (--activity, --pairs).
// Returns false when the report could not be written; `file` is then gone,
// uncommitted.
bool WriteBoardReport(const ReportDescription& description, std::unique_ptr<OutputFile> file, const TextSections* text,
                      const ActivityScan* extra, const RunOptions& options);

// --days and --period as the fixed period of today's date, and the console's
// line of it ("Period 2026-12-20 to 2026-12-26 (--days 7)"); nothing
// without either.
RunOptions WithMovingPeriod(const RunOptions& given);
void SayMovingPeriod(const RunOptions& options);

// Where the run is, for the out-of-memory stop of memory that the
// platform's heap did not give: counting, writing, after writing.
void CountingTheHeaders();
void WritingTheReport();
void FinishingTheRun();

#endif  // RUN_RUN_SEQUENCE_H_
