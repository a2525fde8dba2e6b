// quorix --all DIR: a report of every board with headers from one pass over
// MSGHDR.BBS, and an index of them; and the board names of --names and
// --areas that every kind of run shows.
#ifndef RUN_ALL_BOARDS_H_
#define RUN_ALL_BOARDS_H_

#include <string>

#include "run/board_names.h"
#include "run/options.h"

// The names of --names or --areas, read through the platform; none without
// either option. Each line that could not be read gives the warning
// "Warning - <file> line <n>: <reason>". A file that cannot be read ends the
// run with "Error - Could not read the names file <file>: <reason>" and
// status 3, before the base is opened.
BoardNames LoadBoardNames(const RunOptions& options);

// The name of board `board`'s report under --all in the options' format:
// "board-007.txt"; the index's is "index.txt" (.csv, .json, .html, and
// .ans for the ANSI bulletins, plain ones included, .avt for Avatar's).
std::string BoardFileName(unsigned board, const RunOptions& options);
std::string IndexFileName(const RunOptions& options);

// Runs --all into the folder *options.all (made when missing): opens the
// base, reads every header once, counting each board that has headers on a
// tally of its own, then writes each board's report in board order, each
// one made and committed as a single run's report is, and the index last.
// A report that cannot be created or written is named in an error line and
// the others are still written; the result is then 2, else 0. Out of memory
// ends the run as a single board's count would, before the index.
int RunAllBoards(const RunOptions& options, const BoardNames& names);

#endif  // RUN_ALL_BOARDS_H_
