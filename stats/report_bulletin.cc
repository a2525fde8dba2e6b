/*
 * Turns a report's top lists into a screen file. The second AppendBulletin picks title, date and
 * code style from the description and hands a Bulletin to the first, which clears the screen,
 * draws the heading box, then the sections and the closing line. All output goes through one
 * BulletinWriter, which remembers the colour in force and writes a code just when it changes.
 * Texts from the message base pass through Shown, which cuts them and replaces control bytes,
 * before they are padded to fixed columns.
 */
#include "stats/report_bulletin.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "stats/format_pieces.h"
#include "text/box_characters.h"
#include "text/code_page_437.h"

namespace {

// What each part of the bulletin is, and its colour as a PC text attribute
// (the Avatar code's byte; the ANSI sequence is made from it).
enum Role { kFrame, kTitle, kPeriod, kHeading, kRank, kText, kLabel, kCount, kBar, kClosing, kRoles };
// Indexed by Role, so the entries must keep the order of the enum. The low three bits are the
// colour, 0x08 makes it bright, and bits 4 to 6 are the background.
constexpr uint8_t kRoleAttribute[kRoles] = {
    0x09,  // frame: light blue
    0x0F,  // title: white
    0x07,  // period: grey
    0x0E,  // heading: yellow
    0x03,  // rank: cyan
    0x07,  // text: grey
    0x08,  // label: dark grey, for "(no subject)" and the like
    0x0A,  // count: light green
    0x02,  // bar: green
    0x07,  // closing line: grey
};
constexpr uint8_t kResetAttribute = 0x07;

constexpr int kWidth = 79;  // columns of the box
// A row is 6 columns of rank, 44 of text, 10 of count and up to 18 of bar: 78 in all, inside the
// box's 79. Widening one of them means narrowing another.
constexpr size_t kTextWidth = 44;
constexpr int kBarCells = 18;
constexpr uint8_t kBarCharacter = 0xDB;  // full block

// The ANSI colour number of each of the PC's eight colours.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

class BulletinWriter {
 public:
  // The string belongs to the caller and must outlive the writer.
  BulletinWriter(BulletinCodes codes, std::string* out) : codes_(codes), out_(out) {}

  void Clear() {
    if (codes_ == BulletinCodes::kAnsi) *out_ += "\x1b[2J\x1b[H";
    if (codes_ == BulletinCodes::kAvatar) *out_ += '\x0c';
  }
  void Colour(uint8_t attribute) {
    // Consecutive pieces in one colour share a single code. shown_ starts at -1, which no
    // attribute equals, so the first call always gets past this test.
    if (attribute == shown_) return;
    shown_ = attribute;
    if (codes_ == BulletinCodes::kAvatar) {
      *out_ += "\x16\x01";
      *out_ += static_cast<char>(attribute);
    } else if (codes_ == BulletinCodes::kAnsi) {
      char sequence[24];
      // The leading 0 resets the terminal, so brightness from the colour before does not linger.
      // Attribute 0x09 has colour 1, which is ANSI 4, and the bright bit: ESC [0;1;34;40m.
      std::snprintf(sequence, sizeof sequence, "\x1b[0;%s3%d;4%dm", (attribute & 0x08) ? "1;" : "",
                    kAnsiColour[attribute & 7], kAnsiColour[(attribute >> 4) & 7]);
      *out_ += sequence;
    }
  }
  void Put(Role role, std::string_view text) {
    Colour(kRoleAttribute[role]);
    *out_ += text;
  }
  void Repeat(Role role, uint8_t character, size_t times) {
    Put(role, std::string(times, static_cast<char>(character)));
  }
  void EndLine() { *out_ += "\r\n"; }
  // Leaves the terminal in plain grey for whatever is shown after the bulletin.
  void Finish() {
    Colour(kResetAttribute);
    if (codes_ == BulletinCodes::kAnsi) *out_ += "\x1b[0m";
  }

 private:
  BulletinCodes codes_;
  std::string* out_;
  // An int and not a uint8_t, to have a value outside the attributes for "nothing set yet".
  int shown_ = -1;
};

// A text of the base as the bulletin shows it: at most `width` bytes, control
// bytes as '?'.
std::string Shown(std::string_view text, size_t width) {
  // One byte is one column in code page 437, so cutting by bytes cuts by columns and cannot split
  // a character.
  std::string shown(text.substr(0, width));
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return shown;
}

// One line of the heading box: `text` centred between the sides.
void BoxLine(BulletinWriter& w, Role role, std::string_view text) {
  const BoxCharacters& box = kBoxCharacters[1];
  // Cutting to 75 leaves at least one blank on either side within the 77 columns between the box's
  // sides.
  std::string shown = Shown(text, kWidth - 4);
  // "General" gets (77 - 7) / 2 = 35 blanks on the left. When the rest is odd, the extra blank
  // goes to the right, which is filled with whatever remains.
  size_t left = (kWidth - 2 - shown.size()) / 2;
  w.Repeat(kFrame, box.vertical, 1);
  w.Put(role, std::string(left, ' ') + shown + std::string(kWidth - 2 - left - shown.size(), ' '));
  w.Repeat(kFrame, box.vertical, 1);
  w.EndLine();
}

void HeadingBox(BulletinWriter& w, const Bulletin& bulletin) {
  const BoxCharacters& box = kBoxCharacters[1];
  w.Repeat(kFrame, box.topLeft, 1);
  w.Repeat(kFrame, box.horizontal, kWidth - 2);
  w.Repeat(kFrame, box.topRight, 1);
  w.EndLine();
  BoxLine(w, kTitle, bulletin.title);
  BoxLine(w, kPeriod, bulletin.period.empty() ? "All messages" : bulletin.period);
  w.Repeat(kFrame, box.bottomLeft, 1);
  w.Repeat(kFrame, box.horizontal, kWidth - 2);
  w.Repeat(kFrame, box.bottomRight, 1);
  w.EndLine();
}

// `format` must hold exactly one %llu conversion, to match the cast below.
std::string Number(const char* format, uint64_t value) {
  char text[64];
  std::snprintf(text, sizeof text, format, static_cast<unsigned long long>(value));
  return text;
}

void Row(BulletinWriter& w, const BulletinSection& s, size_t rank, const FormatRow& row, uint64_t highest) {
  w.Put(kRank, Number(" %3llu. ", rank));
  std::string_view text = row.text;
  if (text.empty()) {
    // The label must not be longer than kTextWidth, or the unsigned subtraction wraps. "(no
    // subject)" has 12 characters and gets 32 blanks.
    w.Put(kLabel, std::string(s.emptyLabel) + std::string(kTextWidth - std::string_view(s.emptyLabel).size(), ' '));
  } else {
    std::string shown = Shown(text, kTextWidth);
    w.Put(kText, shown + std::string(kTextWidth - shown.size(), ' '));
  }
  w.Put(kCount, Number(" %8llu ", row.count));
  // Rounded up, so a count above 0 gets at least one cell: 1 against 3 gives (18 + 2) / 3 = 6. The
  // bar stays within 18 cells as long as no count exceeds `highest`.
  uint64_t cells = highest == 0 ? 0 : (row.count * kBarCells + highest - 1) / highest;
  w.Repeat(kBar, kBarCharacter, static_cast<size_t>(cells));
  w.EndLine();
}

void Section(BulletinWriter& w, const BulletinSection& s) {
  const FormatSection& section = *s.section;
  w.EndLine();
  w.Put(kHeading, std::string(" ") + s.heading);
  w.EndLine();
  // The first row has the highest count; the rows past the screen's are
  // only counted.
  size_t shown = 0;
  uint64_t beyond = 0;
  uint64_t highest = 0;
  FormatRowCursor rows(section);
  // The loop runs on past the last row shown, because the rows beyond have to be counted for the
  // "more" line.
  for (FormatRow row; rows.Next(&row);) {
    if (shown == kBulletinRows) {
      ++beyond;
      continue;
    }
    // Taken from the first row alone, so the rows must come in descending order of count.
    if (shown == 0) highest = row.count;
    Row(w, s, ++shown, row, highest);
  }
  // Two sources: rows the section had already dropped, and rows it still delivers past the
  // screen's. With 30 rows and 5 dropped it is 5 + 10 = 15.
  const uint64_t leftOut = section.leftOut + beyond;
  if (leftOut > 0) {
    w.Put(kText, Number("       ... and %llu more", leftOut));
    w.EndLine();
  }
  w.Put(kText, Number("       Total: %llu ", section.total) + s.totalNoun);
  w.EndLine();
}

}  // namespace

void AppendBulletin(const Bulletin& bulletin, BulletinCodes codes, std::string* out) {
  BulletinWriter w(codes, out);
  w.Clear();
  HeadingBox(w, bulletin);
  for (const BulletinSection& section : bulletin.sections) Section(w, section);
  w.EndLine();
  w.Put(kClosing, " Made on " + bulletin.madeOn + " by quorix");
  w.EndLine();
  w.Finish();
}

void AppendBulletin(const ReportDescription& description, const FormatReport& report, std::string* out) {
  Bulletin bulletin;
  // The given title is converted to code page 437 here; the board's name is used as it is.
  if (description.title)
    bulletin.title = Utf8OrCodePage437(*description.title);
  else if (description.name)
    bulletin.title = *description.name;
  else
    bulletin.title = "Board " + std::to_string(description.board);
  bulletin.period = description.period.PostedLine();
  // The first ten characters, the date without the time.
  bulletin.madeOn = description.madeAt.substr(0, 10);
  // The sections point into `report` and are used up before this function returns.
  bulletin.sections = {{"Top subjects", "(no subject)", "messages", &report.subjects},
                       {"Top authors", "(no name)", "authors", &report.authors},
                       {"Top recipients", "(no name)", "recipients", &report.recipients}};
  // ANSI is the default: a format other than the two tested below gets it too.
  BulletinCodes codes = BulletinCodes::kAnsi;
  if (description.format == ReportFileFormat::kAnsiPlain) codes = BulletinCodes::kPlain;
  if (description.format == ReportFileFormat::kAvatar) codes = BulletinCodes::kAvatar;
  AppendBulletin(bulletin, codes, out);
}
