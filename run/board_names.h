// Board names read from a file: a list of "<board#> <name>" lines
// (--names), or the areas file that tossers of Hudson bases keep (--areas),
// whose Hudson areas name a board by its area tag.
#ifndef RUN_BOARD_NAMES_H_
#define RUN_BOARD_NAMES_H_

#include <string>
#include <string_view>
#include <vector>

// A board's name in the two forms the reports take.
struct BoardName {
  std::string codePage437;  // the text report's bytes
  std::string utf8;         // the UTF-8 formats' text
};

struct BoardNames {
  // Board 1 to 255; empty where the file names none. Held apart from the
  // object, which the run keeps on its stack: a run's stack may be small.
  std::vector<BoardName> byBoard = std::vector<BoardName>(256);
  bool named[256] = {};
  // A line that could not be read: its number (from 1) and why.
  struct Skipped {
    size_t line;
    std::string reason;
  };
  std::vector<Skipped> skipped;
};

enum class BoardNamesFormat {
  // One board a line: the board number, blanks, then the name (the rest of
  // the line, blanks at both ends removed). Empty lines and lines that
  // begin with ';' or '#' are skipped.
  kNames,
  // The areas file: the first line (the origin line) and lines that begin
  // with ';' are skipped; a line whose first field is a board number names
  // that board by its second field, the area tag; a line whose first field
  // is not a number (a folder, another base format, a pass-through area) is
  // another kind of area and skipped without a word.
  kAreas,
};

// Reads the names in `bytes`, a whole file. Lines end at LF, a CR before it
// dropped. A name is taken as UTF-8 when `utf8Allowed` and it is valid
// UTF-8 (then a byte-order mark at the file's start is dropped too), as code
// page 437 bytes otherwise. A board named on two lines keeps the first
// name; the second is skipped with a reason, as is a line whose board number
// is not 1 to 255 or that names no name.
BoardNames ParseBoardNames(std::string_view bytes, BoardNamesFormat format, bool utf8Allowed);

#endif  // RUN_BOARD_NAMES_H_
