// The statistics run: `quorix <board#> <outfile> [<BoardName>]`.
#ifndef RUN_RUN_SEQUENCE_H_
#define RUN_RUN_SEQUENCE_H_

#include <cstdint>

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

#endif  // RUN_RUN_SEQUENCE_H_
