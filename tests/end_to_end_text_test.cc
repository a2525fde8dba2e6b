// End-to-end runs of --text on a base whose MSGTXT.BBS is written byte by
// byte: CR and CR LF texts, leftovers after a block's length, a trailing
// zero, kludges, routing, tear and origin lines, an empty range, a range
// past the end, repeated ranges and a block cut by the end of the file.
#include <nlohmann/json.hpp>

#include "tests/end_to_end.h"

namespace {

// Section heads and the report's trailer both use these two lines, CR LF included, so the
// comparisons below hold byte for byte.
const std::string kRule = " ======================================================================\r\n";
const std::string kProgram = "  Quorix v1.00   Subjects/Names Report  Hudson Message Base Statistics \r\n";

// Builds one 256-byte block: a length byte, the text it counts, then `leftover` and zeros that lie
// beyond the length. The text may hold at most 255 bytes, the most that one length byte can state.
std::string Block(const std::string& text, const std::string& leftover = "") {
  std::string block(1, static_cast<char>(text.size()));
  block += text + leftover;
  block.resize(256, '\0');
  return block;
}

// The message's text is `count` blocks starting at block `first`, counted from 0. Board 2 is the
// default because it is the board the runs report on.
std::string HeaderAt(const std::string& from, uint16_t first, uint16_t count, int board = 2) {
  return MakeTextHeader(board, from, first, count);
}

// One of the text report's ranked sections as worked out by hand.
std::string Section(const std::string& title, const std::string& columns, const std::vector<std::string>& rows,
                    const std::string& totals) {
  // The form feed comes first, so a search for it finds where a section begins.
  std::string text = "\f\r\n\r\n" + kRule + kProgram + kRule + "  Message Base #2\r\n\r\n" + title + "\r\n" + columns +
                     "\r\n" + kRule;
  for (const std::string& row : rows) text += row + "\r\n";
  return text + kRule + totals + "\r\n" + kRule;
}

// Pads to exactly `width` characters, the leading blank included: Dots("Bob", 31) is a blank, 3
// letters and 27 dots. The name may be at most width - 1 long, since the unsigned subtraction
// would wrap below zero.
std::string Dots(const std::string& name, size_t width) {
  return " " + name + std::string(width - 1 - name.size(), '.');
}

// A base of eleven headers, ten of them on board 2, whose texts each bring one edge case into the
// totals: 10 messages, 143 bytes, 78 of them quoted.
class TextEndToEnd : public EndToEnd {
 protected:
  void SetUp() override {
    EndToEnd::SetUp();
    // Only "AC> quote line" (14 bytes, quoted) and "My reply" (8) count, so each message with this
    // text adds 22 bytes. The kludges, tear, origin and SEEN-BY lines and the CRs add nothing. PID
    // and MSGID disagree with the tear and origin lines on purpose: the expected program is
    // Squish/386, not Other, and the system 2:280/1, not 2:280/2.
    const std::string bob =
        "\x01MSGID: 2:280/1@fidonet 1234\r\x01PID: Squish/386 v1.11\rAC> quote line\rMy reply\r--- Other 9\r"
        " * Origin: Bob (2:280/2)\rSEEN-BY: 280/1\r\x01PATH: 280/1\r";
    // Blocks 0 to 4. Block 1 has text after a zero that must not count; blocks 2 and 3 join into
    // "Part two", 8 bytes, with a tear line that names no program. Block 4 claims 20 bytes (0x14)
    // but the file ends after 6. Its length stands in a literal of its own because the C of "Cut"
    // would otherwise be read as a further hex digit.
    std::string text = Block("Hello there\r\n> quoted\r\n--- Editor 1.2\r\n * Origin: Ann's place (2:280/1.5)\r\n",
                             "LEFTOVER bytes never count\r") +
                       Block(bob + std::string(1, '\0') + "after the zero\r") + Block("Part ") + Block("two\r---\r") +
                       std::string(
                           "\x14"
                           "Cut te");
    // "ann" must be counted with "Ann": 19 + 8 = 27 bytes. Carl has no blocks and Dave's start
    // past the end of the file, so both have a message but 0 bytes. Other is on board 1: read, but
    // in none of the figures for board 2.
    std::string headers = HeaderAt("Ann", 0, 1) + HeaderAt("Bob", 1, 1) + HeaderAt("ann", 2, 2) +
                          HeaderAt("Carl", 0, 0) + HeaderAt("Dave", 10, 2) + HeaderAt("Other", 0, 1, 1);
    // Four more headers share Bob's block 1, and it counts anew for each: 5 x 22 = 110 bytes, 5 x
    // 14 = 70 quoted.
    for (int i = 0; i < 4; ++i) headers += HeaderAt("BOB", 1, 1);
    headers += HeaderAt("Eve", 4, 1);
    Spit(dir / "MSGTXT.BBS", text);
    Spit(dir / "MSGHDR.BBS", headers);
    Remember();
  }
};

TEST_F(TextEndToEnd, TheTextReportAddsSixSections) {
  ProcessResult result = Run({"--text", "2", "r.txt"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(kBanner + Searching(2) + kFrames[0] + "11 Messages Read in # seconds.\n" + kDone,
            WithoutSeconds(result.output));
  const std::string report = Slurp(dir / "r.txt");
  const std::string counted = "Statistics on Authors Written To\r\n";
  // Ann's 8 quoted bytes are in the total of 78 although she has no row under quoting. Her 27
  // bytes in 2 messages, 13.5 each, round to 14. The four unknown programs and systems are those
  // of ann, Carl, Dave and Eve; network 2:280 joins Bob's five messages with Ann's one from point
  // 2:280/1.5.
  std::string expected =
      Section("                      Statistics on Bytes Written",
              "  FROM:                         Messages       Bytes   Per Msg",
              {Dots("Bob", 31) + "        5         110        22", Dots("Ann", 31) + "        2          27        14",
               Dots("Eve", 31) + "        1           6         6",
               Dots("Carl", 31) + "        1           0         0",
               Dots("Dave", 31) + "        1           0         0"},
              "  Total Authors = 5, Messages = 10, Bytes = 143") +
      Section("                         Statistics on Quoting",
              "  FROM:                        Messages       Bytes      Quoted   Share",
              {Dots("Bob", 31) + "       5         110          70   63.6%"}, "  Quoted = 78 of 143 Bytes = 54.5%") +
      Section("                      Statistics on Programs Used", "  Program" + std::string(41, ' ') + "    Messages",
              {Dots("Squish/386", 50) + "           5", Dots("unknown", 50) + "           4",
               Dots("Editor", 50) + "           1"},
              "  Total Programs = 3, Messages = 10") +
      Section("                    Statistics on Program Versions",
              "  Program and Version" + std::string(29, ' ') + "    Messages",
              {Dots("Squish/386 v1.11", 50) + "           5", Dots("unknown", 50) + "           4",
               Dots("Editor 1.2", 50) + "           1"},
              "  Total Versions = 3, Messages = 10") +
      Section("                     Statistics on Origin Systems", "  System" + std::string(42, ' ') + "    Messages",
              {Dots("2:280/1", 50) + "           5", Dots("unknown", 50) + "           4",
               Dots("2:280/1.5", 50) + "           1"},
              "  Total Systems = 3, Messages = 10") +
      Section("                     Statistics on Origin Networks", "  Network" + std::string(41, ' ') + "    Messages",
              {Dots("2:280", 50) + "           6", Dots("unknown", 50) + "           4"},
              "  Total Networks = 2, Messages = 10");
  const size_t start = report.find(counted);
  ASSERT_NE(std::string::npos, start);
  // The added sections start at the first form feed after the last classic section's title.
  const size_t sections = report.find('\f', start);
  ASSERT_NE(std::string::npos, sections);
  // Section heads hold the same rule and program line, but a second rule follows them there; the
  // dashes after the program line single out the trailer.
  const size_t trailer = report.rfind(kRule + kProgram + "  ---");
  ASSERT_NE(std::string::npos, trailer);
  EXPECT_EQ(expected, report.substr(sections, trailer - sections));

  // Without --text, the same base gives the classic report, byte for byte.
  ASSERT_EQ(0, Run({"2", "classic.txt"}).status);
  // Cutting the six sections out must leave the classic report, so --text may only insert and
  // never alter what stands around them.
  EXPECT_EQ(Slurp(dir / "classic.txt"), report.substr(0, sections) + report.substr(trailer));
}

TEST_F(TextEndToEnd, CsvJsonAndHtmlHoldTheSameFigures) {
  ASSERT_EQ(0, Run({"--text", "--format", "csv", "2", "r.csv"}).status);
  const std::string csv = Slurp(dir / "r.csv");
  // Position 0 makes this a check of how the file begins, not merely of what it contains.
  EXPECT_EQ(0u, csv.find("board,section,text,count,version,bytes,quoted\n2,subjects,Topic,10,,,\n"));
  const std::string rows =
      "2,bytes,Bob,5,,110,\n2,bytes,Ann,2,,27,\n2,bytes,Eve,1,,6,\n2,bytes,Carl,1,,0,\n2,bytes,Dave,1,,0,\n"
      "2,quoting,Bob,5,,110,70\n"
      "2,programs,Squish/386,5,,,\n2,programs,unknown,4,,,\n2,programs,Editor,1,,,\n"
      "2,versions,Squish/386,5,v1.11,,\n2,versions,unknown,4,,,\n2,versions,Editor,1,1.2,,\n"
      "2,origins,2:280/1,5,,,\n2,origins,unknown,4,,,\n2,origins,2:280/1.5,1,,,\n"
      "2,nets,2:280,6,,,\n2,nets,unknown,4,,,\n"
      "2,text_totals,,10,,143,78\n";
  // Without this check a shorter file would wrap the unsigned difference below, and substr would
  // throw instead of the test failing plainly.
  ASSERT_GE(csv.size(), rows.size());
  EXPECT_EQ(rows, csv.substr(csv.size() - rows.size()));

  // With --top 2 each list keeps two rows and left_out counts the rest, such as 5 - 2 = 3 authors
  // under bytes. The totals still cover all 143 bytes.
  ASSERT_EQ(0, Run({"--text", "--top", "2", "--format", "json", "2", "r.json"}).status);
  const nlohmann::json json = nlohmann::json::parse(Slurp(dir / "r.json"));
  // Comparing parsed values leaves key order and spacing free, but the share must be written
  // already rounded, as 63.6.
  const nlohmann::json expected = nlohmann::json::parse(R"({
    "bytes": [{"name": "Bob", "messages": 5, "bytes": 110}, {"name": "Ann", "messages": 2, "bytes": 27}],
    "quoting": [{"name": "Bob", "messages": 5, "bytes": 110, "quoted": 70, "share": 63.6}],
    "programs": [{"name": "Squish/386", "count": 5}, {"name": "unknown", "count": 4}],
    "versions": [{"name": "Squish/386", "version": "v1.11", "count": 5}, {"name": "unknown", "version": "", "count": 4}],
    "origins": [{"address": "2:280/1", "count": 5}, {"address": "unknown", "count": 4}],
    "nets": [{"net": "2:280", "count": 6}, {"net": "unknown", "count": 4}],
    "totals": {"messages": 10, "bytes": 143, "quoted": 78,
               "left_out": {"bytes": 3, "quoting": 0, "programs": 1, "versions": 1, "origins": 1, "nets": 0}}})");
  EXPECT_EQ(expected, json["text"]);

  ASSERT_EQ(0, Run({"--text", "--format", "html", "2", "r.html"}).status);
  const std::string html = Slurp(dir / "r.html");
  // Bars are scaled to the largest row: Bob's 110 bytes give 100.0%, Ann's 27 give 27 / 110 =
  // 24.5%.
  for (const char* piece :
       {"<section id=\"bytes\">\n<h2>Bytes Written</h2>\n",
        "<tr><td class=\"rank\">1</td><td class=\"text\" dir=\"auto\">Bob</td><td class=\"count\">5</td>"
        "<td class=\"count\">110</td><td class=\"count\">22</td><td class=\"bar\"><span style=\"width:100.0%\">"
        "</span></td></tr>\n<tr><td class=\"rank\">2</td><td class=\"text\" dir=\"auto\">Ann</td><td class=\"count\">2"
        "</td><td class=\"count\">27</td><td class=\"count\">14</td><td class=\"bar\"><span style=\"width:24.5%\">",
        "<td class=\"count\">70</td><td class=\"count\">63.6%</td>",
        "<p class=\"totals\">Quoted bytes: 78 of 143 (54.5%)</p>",
        "<td class=\"text\" dir=\"auto\">Squish/386 v1.11</td><td class=\"count\">5</td>",
        "<p class=\"totals\">Total networks: 2 &middot; messages: 10</p>\n</section>\n</main>"}) {
    SCOPED_TRACE(piece);
    EXPECT_NE(std::string::npos, html.find(piece));
  }
}

// A text of 65,535 blocks, each 254 bytes and a CR: every block is read.
TEST_F(EndToEnd, ATextOfTheMostBlocksIsReadWhole) {
  // 65,535 is the most a header's 16-bit block count can hold, and 255 the most its length byte
  // can. The CRs do not count, so 65,535 x 254 = 16,645,890 bytes are expected.
  std::string text;
  for (int i = 0; i < 65535; ++i) text += Block(std::string(254, 'x') + "\r");
  Spit(dir / "MSGTXT.BBS", text);
  Spit(dir / "MSGHDR.BBS", HeaderAt("Ann", 0, 65535));
  Remember();
  ASSERT_EQ(0, Run({"--text", "--format", "csv", "2", "r.csv"}).status);
  EXPECT_NE(std::string::npos, Slurp(dir / "r.csv").find("\n2,bytes,Ann,1,,16645890,\n"));
}

}  // namespace
