#include "run/board_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ParseBoardNames, NamesFileTakesTheRestOfTheLine) {
  const std::string file =
      "; boards of the demo base\n"
      "1 General chat\r\n"
      "  7\tFiles  and   more \t\n"
      "\n"
      "# not a board\n"
      "12\n"           // line 6: no name
      "x3 Misc\n"      // line 7: no number
      "256 Too far\n"  // line 8
      "0 None\n"       // line 9
      "7 Again\n"      // line 10: named already
      "255 Last";      // no line end
  BoardNames names = ParseBoardNames(file, BoardNamesFormat::kNames, true);
  EXPECT_EQ("General chat", names.byBoard[1].codePage437);
  EXPECT_EQ("Files  and   more", names.byBoard[7].codePage437);  // inner blanks kept
  EXPECT_EQ("Last", names.byBoard[255].codePage437);
  int named = 0;
  for (bool n : names.named) named += n;
  EXPECT_EQ(3, named);
  ASSERT_EQ(5u, names.skipped.size());
  const size_t lines[] = {6, 7, 8, 9, 10};
  const char* reasons[] = {"no name", "no board number", "board number not 1 to 255", "board number not 1 to 255",
                           "board 7 is named already"};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(lines[i], names.skipped[i].line);
    EXPECT_EQ(reasons[i], names.skipped[i].reason);
  }
}

TEST(ParseBoardNames, AreasFileNamesHudsonBoardsByTheirTag) {
  const std::string file =
      "1:2/3 My Board ! origin line: 4 Not an area\r\n"
      "; comment 5 NOTHING\r\n"
      "3 LOCAL.CHAT\r\n"
      "C:\\MSG\\NET FIDO.NET 2:280/1\r\n"      // a folder area
      "#C:\\PASS\\THRU PASS.THRU 2:280/2\r\n"  // a pass-through area
      "$C:\\SQ\\AREA SQ.AREA\r\n"              // another base format
      "  12   FIDO.SYSOP   2:280/1 2:280/5\r\n"
      "300 WRONG\r\n";  // line 8
  BoardNames names = ParseBoardNames(file, BoardNamesFormat::kAreas, true);
  EXPECT_FALSE(names.named[4]);  // the origin line is never an area
  EXPECT_EQ("LOCAL.CHAT", names.byBoard[3].codePage437);
  EXPECT_EQ("FIDO.SYSOP", names.byBoard[12].codePage437);
  ASSERT_EQ(1u, names.skipped.size());
  EXPECT_EQ(8u, names.skipped[0].line);
}

TEST(ParseBoardNames, NamesAreUtf8OrCodePage437) {
  // "Caf\u00e9" in UTF-8; 0x82 alone is code page 437's e acute and no UTF-8.
  const std::string file =
      "\xEF\xBB\xBF"
      "1 Caf\xC3\xA9\n2 Caf\x82\n";
  BoardNames names = ParseBoardNames(file, BoardNamesFormat::kNames, true);
  EXPECT_TRUE(names.skipped.empty());
  EXPECT_EQ("Caf\x82", names.byBoard[1].codePage437);
  EXPECT_EQ("Caf\xC3\xA9", names.byBoard[1].utf8);
  EXPECT_EQ("Caf\x82", names.byBoard[2].codePage437);
  EXPECT_EQ("Caf\xC3\xA9", names.byBoard[2].utf8);

  // Where UTF-8 is not taken, every byte is code page 437.
  names = ParseBoardNames("1 Caf\xC3\xA9\n", BoardNamesFormat::kNames, false);
  EXPECT_EQ("Caf\xC3\xA9", names.byBoard[1].codePage437);
  // Code page 437 has 0xC3 as U+251C and 0xA9 as U+2310.
  EXPECT_EQ("Caf\xE2\x94\x9C\xE2\x8C\x90", names.byBoard[1].utf8);
}

}  // namespace
