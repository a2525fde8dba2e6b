// The report as a bulletin for the BBS's callers: a display file in code
// page 437 with ANSI colour, Avatar/0 codes or no codes at all. Every line
// ends in CR LF and shows at most 79 columns; a heading box names the board
// and the period, each section is a numbered top list with a count and a
// bar that fits one 80 by 25 screen, and a closing line gives the date the
// bulletin was made.
#ifndef STATS_REPORT_BULLETIN_H_
#define STATS_REPORT_BULLETIN_H_

#include <cstdint>
#include <string>
#include <vector>

#include "stats/report_formats.h"

enum class BulletinCodes {
  kAnsi,    // ESC [ ... m colour sequences; the screen cleared with ESC [ 2 J
  kPlain,   // the same layout without any code
  kAvatar,  // ^V ^A <attribute> for colour, ^L to clear the screen
};

// The most rows a section shows, so that it fits one screen: with --top
// above it too, as a section of more rows would scroll off a caller's
// screen; the "... and N more" line counts every row not shown.
inline constexpr size_t kBulletinRows = 20;

struct BulletinSection {
  const char* heading;           // "Top subjects"
  const char* emptyLabel;        // shown for an empty text: "(no subject)"
  const char* totalNoun;         // "messages", "authors", "recipients"
  const FormatSection* section;  // rows from its source when set, else its own list
};

struct Bulletin {
  std::string title;   // code page 437; the board's name, else "Board N"
  std::string period;  // code page 437; "Posted 2026-12-19 to 2026-12-25", or empty for all
  std::string madeOn;  // "YYYY-MM-DD"
  std::vector<BulletinSection> sections;
};

// Appends the bulletin's bytes to *out. Bytes of the texts that a terminal
// would take as control codes (0x00 to 0x1F and 0x7F) are shown as '?', so
// that no text of the base can move the cursor or change colours on a
// caller's screen.
void AppendBulletin(const Bulletin& bulletin, BulletinCodes codes, std::string* out);

// A board's bulletin as `description` says: its format (ANSI, plain or
// Avatar), the heading (--title, else the board's name, else "Board N"), the
// period and the day the report was made; the three sections of `report` as
// "Top subjects", "Top authors" and "Top recipients", an empty subject
// shown as "(no subject)" and an empty name as "(no name)".
void AppendBulletin(const ReportDescription& description, const FormatReport& report, std::string* out);

#endif  // STATS_REPORT_BULLETIN_H_
