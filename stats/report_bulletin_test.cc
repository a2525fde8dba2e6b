/*
 * Checks the bulletin's bytes against texts written out by hand. The fixture holds a small
 * bulletin with one section, and Made renders it in the asked-for code style. The first two tests
 * compare exact bytes for each style; the last one fills the section beyond a screen and uses
 * ShownLines to strip the ANSI codes and measure what a caller would see.
 */
#include "stats/report_bulletin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// 1 + 77 + 1 makes the box's 79 columns; CR LF comes on top.
const std::string kTop = "\xC9" + std::string(77, '\xCD') + "\xBB\r\n";
const std::string kBottom = "\xC8" + std::string(77, '\xCD') + "\xBC\r\n";
const std::string kFrame = "\x1b[0;1;34;40m";  // light blue
const std::string kBar18 = std::string(18, '\xDB');

class BulletinTest : public ::testing::Test {
 protected:
  BulletinTest() {
    subjects_.rows = {{"Hello", 3}, {"", 1}};
    subjects_.total = 4;
    bulletin_.title = "General";
    bulletin_.period = "Posted 2026-12-19 to 2026-12-25";
    bulletin_.madeOn = "2026-12-25";
    // The section holds the address of subjects_, so a test can change subjects_ afterwards and
    // Made will show the change.
    bulletin_.sections = {{"Top subjects", "(no subject)", "messages", &subjects_}};
  }
  std::string Made(BulletinCodes codes) {
    std::string out;
    AppendBulletin(bulletin_, codes, &out);
    return out;
  }
  FormatSection subjects_;
  Bulletin bulletin_;
};

TEST_F(BulletinTest, AnsiHeadingAndRows) {
  // Of the 77 columns inside the box, "General" leaves 70, or 35 on each side, and the 31
  // characters of the period leave 46, or 23. The count of 1 against 3 makes 6 blocks. No colour
  // code stands before the bottom edge or the closing line, as the colour is already in force
  // there.
  const std::string expected =
      "\x1b[2J\x1b[H" + kFrame + kTop + "\xBA\x1b[0;1;37;40m" + std::string(35, ' ') + "General" +
      std::string(35, ' ') + kFrame + "\xBA\r\n" + "\xBA\x1b[0;37;40m" + std::string(23, ' ') +
      "Posted 2026-12-19 to 2026-12-25" + std::string(23, ' ') + kFrame + "\xBA\r\n" + kBottom +
      "\r\n"
      "\x1b[0;1;33;40m Top subjects\r\n"
      "\x1b[0;36;40m   1. \x1b[0;37;40mHello" +
      std::string(39, ' ') + "\x1b[0;1;32;40m        3 \x1b[0;32;40m" + kBar18 +
      "\r\n"
      "\x1b[0;36;40m   2. \x1b[0;1;30;40m(no subject)" +
      std::string(32, ' ') + "\x1b[0;1;32;40m        1 " + "\x1b[0;32;40m" + std::string(6, '\xDB') +
      "\r\n"
      "\x1b[0;37;40m       Total: 4 messages\r\n"
      "\r\n"
      " Made on 2026-12-25 by quorix\r\n"
      "\x1b[0m";
  EXPECT_EQ(expected, Made(BulletinCodes::kAnsi));
}

TEST_F(BulletinTest, AvatarAndPlainCodes) {
  const std::string avatar = Made(BulletinCodes::kAvatar);
  const std::string heading = "\x0c\x16\x01\x09" + kTop + "\xBA\x16\x01\x0f" + std::string(35, ' ') + "General";
  EXPECT_EQ(heading, avatar.substr(0, heading.size()));
  // The two code styles must not mix: not one ESC in an Avatar file.
  EXPECT_EQ(std::string::npos, avatar.find('\x1b'));
  // The closing line is grey already, the colour it leaves.
  EXPECT_EQ("\x16\x01\x07       Total: 4 messages\r\n\r\n Made on 2026-12-25 by quorix\r\n",
            avatar.substr(avatar.size() - 62));

  const std::string plain = Made(BulletinCodes::kPlain);
  // 43 is the box's side, 35 blanks and the 7 letters of "General".
  EXPECT_EQ(kTop + "\xBA" + std::string(35, ' ') + "General", plain.substr(0, kTop.size() + 43));
  // The cast matters for the box characters, which are negative where char is signed.
  for (char c : plain) EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\r' || c == '\n') << int(c);
}

// The bytes a caller's screen shows of each line: codes taken out.
std::vector<std::string> ShownLines(const std::string& bulletin) {
  // Begins with one empty line and opens another at each CR, so the last entry holds what follows
  // the final CR LF.
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < bulletin.size(); ++i) {
    char c = bulletin[i];
    // Skips to the sequence's final letter, such as m, J or H, and the loop's own ++i then steps
    // past it. '[' lies between 'A' and 'z' in ASCII and has to be ruled out by name.
    if (c == '\x1b') {
      while (i < bulletin.size() && !(bulletin[i] >= 'A' && bulletin[i] <= 'z' && bulletin[i] != '[')) ++i;
    } else if (c == '\r') {
      EXPECT_EQ('\n', bulletin[i + 1]);  // every line ends in CR LF
      lines.emplace_back();
      ++i;
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

TEST_F(BulletinTest, LongSectionsFitOneScreenAndTextsCannotControlIt) {
  std::vector<std::string> texts;
  // Each text is longer than the 44 columns and made of one letter, so a row can be told by it:
  // the twentieth, i = 19, is all 't'.
  for (int i = 0; i < 30; ++i) texts.push_back(std::string(80, 'a' + i % 26));
  // Five control bytes: the ESC and the four after "[2J" must each turn into '?', while the
  // printable "[2J" stays.
  texts[0] = "Evil\x1b[2J\x07\x0c\x16\x01 text";
  subjects_.rows.clear();
  // Counts of eight digits fill their column, and they fall by one, as the writer takes the first
  // for the highest.
  for (int i = 0; i < 30; ++i) subjects_.rows.push_back({texts[i].c_str(), static_cast<uint64_t>(99999999 - i)});
  // With the 10 rows past the twentieth this must give "15 more".
  subjects_.leftOut = 5;
  subjects_.total = 123456789;
  bulletin_.title = std::string(200, 'T');
  const std::string ansi = Made(BulletinCodes::kAnsi);
  // Equal positions mean that the first "Evil" in the file is the one with its control bytes
  // replaced.
  EXPECT_EQ(ansi.find("Evil"), ansi.find("Evil?[2J???? text"));
  const std::vector<std::string> lines = ShownLines(ansi);
  for (const std::string& line : lines) EXPECT_LE(line.size(), 79u) << line;
  // The section: blank, heading, 20 rows, "... and 15 more", total.
  size_t heading = 0;
  while (heading < lines.size() && lines[heading] != " Top subjects") ++heading;
  // Stops the test here if the section is missing or too short, so the indexes below stay inside
  // the vector.
  ASSERT_LT(heading + 23, lines.size());
  // Six columns of rank and 44 of text are the 50 compared.
  EXPECT_EQ("  20. " + std::string(44, 't'), lines[heading + 20].substr(0, 50));
  EXPECT_EQ("       ... and 15 more", lines[heading + 21]);
  EXPECT_EQ("       Total: 123456789 messages", lines[heading + 22]);
  // The blank line before the closing line, right after the section's total.
  EXPECT_EQ("", lines[heading + 23]);
}

}  // namespace
