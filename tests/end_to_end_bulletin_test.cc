// The ANSI bulletin as a caller sees it: the built program writes it for the
// small base, and a detached tmux pane of 80 by 25 shows it (turned from
// code page 437 into UTF-8 by iconv, as the terminal of the pane is UTF-8).
// The pane's cells and colours are read back and compared with the layout
// worked out by hand. Skipped when tmux or iconv is not installed.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>

#include <unistd.h>

#include "tests/end_to_end.h"

namespace {

// A cell of the pane: its character (UTF-8) and its colour as a PC text
// attribute, foreground plus 8 when bright, background times 16.
struct Cell {
  std::string character;
  int attribute;
};

std::string Output(const std::string& command) {
  std::string text;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return text;
  char chunk[4096];
  for (size_t got; (got = fread(chunk, 1, sizeof chunk, pipe)) > 0;) text.append(chunk, got);
  pclose(pipe);
  return text;
}

// The lines of a `capture-pane -e` text as cells. The colours run on from
// one line to the next, as tmux writes only what changes.
std::vector<std::vector<Cell>> Cells(const std::string& captured) {
  // The PC's colour of each ANSI colour number: red and blue, yellow and
  // cyan change places.
  constexpr int kPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  std::vector<std::vector<Cell>> lines(1);
  int foreground = 7, background = 0;
  bool bright = false;
  for (size_t i = 0; i < captured.size();) {
    if (captured.compare(i, 2, "\x1b[") == 0) {
      const size_t end = captured.find('m', i);
      if (end == std::string::npos) break;
      std::string parameters = captured.substr(i + 2, end - i - 2);
      for (size_t start = 0; start <= parameters.size();) {
        size_t next = parameters.find(';', start);
        if (next == std::string::npos) next = parameters.size();
        const int p = std::atoi(parameters.substr(start, next - start).c_str());
        if (p == 0) foreground = 7, background = 0, bright = false;
        if (p == 1) bright = true;
        if (p == 22) bright = false;
        if (p >= 30 && p <= 37) foreground = kPcColour[p - 30];
        if (p >= 40 && p <= 47) background = kPcColour[p - 40];
        if (p >= 90 && p <= 97) foreground = kPcColour[p - 90], bright = true;
        start = next + 1;
      }
      i = end + 1;
    } else if (captured[i] == '\n') {
      lines.emplace_back();
      ++i;
    } else {
      size_t length = 1;
      while (i + length < captured.size() && (static_cast<unsigned char>(captured[i + length]) & 0xC0) == 0x80)
        ++length;
      lines.back().push_back({captured.substr(i, length), foreground + (bright ? 8 : 0) + background * 16});
      i += length;
    }
  }
  return lines;
}

// A run of cells for the layout: `count` times `character` in `attribute`,
// or the characters of `text` in it.
struct Run {
  std::string text;
  int attribute;
};
std::vector<Cell> Layout(const std::vector<Run>& runs) {
  std::vector<Cell> cells;
  for (const Run& run : runs) {
    for (size_t i = 0; i < run.text.size();) {
      size_t length = 1;
      while (i + length < run.text.size() && (static_cast<unsigned char>(run.text[i + length]) & 0xC0) == 0x80)
        ++length;
      cells.push_back({run.text.substr(i, length), run.attribute});
      i += length;
    }
  }
  return cells;
}
std::string Times(size_t count, const std::string& character) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += character;
  return text;
}

// "a@0x07 b@0x07": what a failed comparison shows.
std::string Shown(const std::vector<Cell>& cells) {
  std::string text;
  char attribute[8];
  for (const Cell& cell : cells) {
    std::snprintf(attribute, sizeof attribute, "%02X", cell.attribute);
    text += cell.character + "@" + attribute + " ";
  }
  return text;
}

// The colours of the bulletin's parts.
constexpr int kFrame = 0x09, kTitle = 0x0F, kPlain = 0x07, kHeading = 0x0E, kRank = 0x03, kCount = 0x0A, kBar = 0x02;

// A ranked row: rank, the text padded to 44 columns, the count in 8 and the bar.
std::vector<Cell> Row(int rank, const std::string& text, int count, int bar) {
  return Layout({{"   " + std::to_string(rank) + ". ", kRank},
                 {text + std::string(44 - text.size(), ' '), kPlain},
                 {"        " + std::to_string(count) + " ", kCount},
                 {Times(bar, "\xE2\x96\x88"), kBar}});
}

TEST_F(EndToEnd, TheAnsiBulletinShowsInTheRightCellsAndColours) {
  if (std::system("command -v tmux >/dev/null 2>&1 && command -v iconv >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "tmux or iconv is not installed: the bulletin was not shown on a terminal";
  ProcessResult result = Run({"--format", "ansi", "--title", "Chat week", "2", "bulletin.txt"});
  ASSERT_EQ(0, result.status) << result.output;

  const std::string socket = "quorix-bulletin-" + std::to_string(getpid());
  const std::string tmux = "LANG=C.UTF-8 LC_ALL=C.UTF-8 TMUX= tmux -L " + socket + " -f /dev/null ";
  const std::string shell = "iconv -f CP437 -t UTF-8 bulletin.txt; sleep 120";
  ASSERT_EQ(
      0, std::system(
             (tmux + "-u new-session -d -x 80 -y 25 -s bulletin -c '" + dir.string() + "' '" + shell + "'").c_str()));
  std::string captured;
  for (int tries = 0; tries < 300 && captured.find(" by quorix") == std::string::npos; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    captured = Output(tmux + "capture-pane -p -e -t bulletin");
  }
  std::system((tmux + "kill-server >/dev/null 2>&1").c_str());
  const std::vector<std::vector<Cell>> lines = Cells(captured);
  ASSERT_GE(lines.size(), 23u) << captured;

  const std::string across = Times(77, "\xE2\x95\x90");
  const std::string side = "\xE2\x95\x91";
  const std::vector<Cell> none;
  const std::vector<std::vector<Cell>> expected = {
      Layout({{"\xE2\x95\x94" + across + "\xE2\x95\x97", kFrame}}),
      Layout({{side, kFrame}, {std::string(34, ' ') + "Chat week" + std::string(34, ' '), kTitle}, {side, kFrame}}),
      Layout({{side, kFrame}, {std::string(32, ' ') + "All messages" + std::string(33, ' '), kPlain}, {side, kFrame}}),
      Layout({{"\xE2\x95\x9A" + across + "\xE2\x95\x9D", kFrame}}),
      none,
      Layout({{" Top subjects", kHeading}}),
      Row(1, "Re: Welcome", 2, 18),
      Row(2, "Welcome", 2, 18),
      Layout({{"       Total: 4 messages", kPlain}}),
      none,
      Layout({{" Top authors", kHeading}}),
      Row(1, "Sysop", 2, 18),
      Row(2, "ann", 1, 9),
      Row(3, "Bob", 1, 9),
      Layout({{"       Total: 3 authors", kPlain}}),
      none,
      Layout({{" Top recipients", kHeading}}),
      Row(1, "All", 2, 18),
      Row(2, "Ann", 1, 9),
      Row(3, "Sysop", 1, 9),
      Layout({{"       Total: 3 recipients", kPlain}}),
      none,
  };
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i + 1));
    std::vector<Cell> shown = lines[i];
    // A line's blanks past its text may or may not be written out.
    while (!shown.empty() && shown.back().character == " " && expected[i].size() < shown.size()) shown.pop_back();
    EXPECT_EQ(Shown(expected[i]), Shown(shown));
  }
  std::string closing;
  for (const Cell& cell : lines[22]) closing += cell.character;
  EXPECT_TRUE(std::regex_match(closing, std::regex(" Made on [0-9]{4}-[0-9]{2}-[0-9]{2} by quorix *"))) << closing;
}

}  // namespace
