#include "stats/message_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SummarizeMessage, CountsTheBytesOfTextLinesOnly) {
  const std::string text =
      "\x01MSGID: 2:280/1@fidonet 1a2b3c4d\r"  // kludge
      "Hello Ann,\r\n"                         // 10 bytes; CR LF is one line end
      " AC> you wrote\r"                       // 14, quoted
      "\r"                                     // an empty line: 0
      "a > b\r"                                // 5, not quoted
      "Bye\nnow\r"                             // the lone LF is dropped: "Byenow", 6
      "---- more dashes\r"                     // 16: text, not a tear line
      "--- Writer 2.5\r"                       // tear line
      " * Origin: Somewhere (2:280/7)\r"       // origin line
      "SEEN-BY: 280/1 280/7\r"                 // routing
      "\x01PATH: 280/7\r";                     // routing
  MessageSummary s = SummarizeMessage(text);
  EXPECT_EQ(10u + 14 + 0 + 5 + 6 + 16, s.bytes);
  EXPECT_EQ(14u, s.quoted);
  EXPECT_EQ("Writer", s.program);
  EXPECT_EQ("2.5", s.version);
  EXPECT_EQ("2:280/1", s.origin);  // MSGID before the origin line
  EXPECT_EQ("2:280", s.net);
}

// A text handed over in two pieces, cut at every byte, says the same as
// whole: lines, CR LF pairs and LF bytes run on from one piece to the next.
TEST(MessageSummarizer, ATextCutAnywhereSaysTheSame) {
  const std::string text =
      "\x01PID: Writer 2.5\r"         // kludge
      "Hello Ann,\r\n"                // 10 bytes
      " AC> you\nwrote\r"             // " AC> youwrote", 13, quoted
      "Bye\r"                         // 3
      " * Origin: Here (2:280/7.1)";  // the last line, without a line end
  MessageSummarizer summarizer;
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    EXPECT_TRUE(summarizer.Piece(std::string_view(text).substr(0, cut), true));
    EXPECT_TRUE(summarizer.Piece(std::string_view(text).substr(cut), true));
    MessageSummary s;
    summarizer.Finish(&s);
    EXPECT_EQ(10u + 13 + 3, s.bytes) << cut;
    EXPECT_EQ(13u, s.quoted) << cut;
    EXPECT_EQ("Writer", s.program) << cut;
    EXPECT_EQ("2.5", s.version) << cut;
    EXPECT_TRUE(s.hasAddress) << cut;
    EXPECT_EQ(uint64_t{2} << 48 | uint64_t{280} << 32 | uint64_t{7} << 16 | 1, s.address) << cut;
    EXPECT_EQ("", s.origin) << cut;  // the numbers only: texts are made when counted
  }
}

// With stopAtZero a zero byte ends the text, the line before it included;
// without, it is a byte of its line. Finish leaves nothing for the next text.
TEST(MessageSummarizer, AZeroEndsTheTextWhenAsked) {
  MessageSummarizer summarizer;
  MessageSummary s;
  EXPECT_TRUE(summarizer.Piece("abc\rde", true));
  EXPECT_FALSE(summarizer.Piece(std::string_view("f\0ghi\r", 6), true));
  summarizer.Finish(&s);
  EXPECT_EQ(3u + 3, s.bytes);  // "abc" and "def"

  EXPECT_TRUE(summarizer.Piece(std::string_view("> x\0y\r--- Editor", 16), false));
  summarizer.Finish(&s);
  EXPECT_EQ(5u, s.bytes);  // "> x", the zero and "y"
  EXPECT_EQ(5u, s.quoted);
  EXPECT_EQ("Editor", s.program);
  EXPECT_EQ("", s.version);
  EXPECT_FALSE(s.hasAddress);

  summarizer.Finish(&s);  // an empty text
  EXPECT_EQ(0u, s.bytes);
  EXPECT_EQ("", s.program);
}

// A line is routing, a kludge, a tear or an origin line only when it
// begins exactly so; near misses are text and count their bytes.
TEST(SummarizeMessage, LinesThatOnlyResembleOthersAreText) {
  struct Case {
    const char* line;
    uint64_t bytes;
  };
  const Case cases[] = {
      {"SEEN-BY: 280/1", 0},
      {"SEEN-BY 280/1", 13},
      {"Seen-by: 280/1", 14},
      {"Sunday", 6},
      {"\x01PATH: 280/1", 0},
      {"\x01", 0},
      {"\x01"
       "AREPLY: 1:2/3 4",
       0},
      {"PATH: 280/1", 11},
      {"---", 0},
      {"--- x", 0},
      {"-- x", 4},
      {"---x", 4},
      {" * Origin: A (1:2/3)", 0},
      {" * Origin:(1:2/3)", 17},
      {"* Origin: A", 11},
      {" ", 1},
      {"\nSEEN-BY: 1/2", 0},
      {"\n--- x", 0},
      {"\n\n", 0},
      {"a\nb", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(c.bytes, SummarizeMessage(std::string(c.line) + "\r").bytes);
    EXPECT_EQ(c.bytes, SummarizeMessage(c.line).bytes);  // the last line needs no CR
  }
}

TEST(SummarizeMessage, QuotingStyles) {
  struct Case {
    const char* line;
    bool quoted;
  };
  const Case cases[] = {
      {" AC> text", true},       {">> text", true}, {"Ann> text", true},  {"a > b", false},
      {"   >x", true},           {"text", false},   {"123456789>", true}, {"1234567890>", false},
      {"          AB> x", true}, {"\tTB> x", true}, {"no>", true},        {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    MessageSummary s = SummarizeMessage(std::string(c.line) + "\r");
    EXPECT_EQ(c.quoted ? s.bytes : 0u, s.quoted);
  }
}

TEST(SummarizeMessage, ProgramFromPidElseLastTearLine) {
  struct Case {
    std::string text;
    const char* program;
    const char* version;
  };
  const Case cases[] = {
      {"--- Name 1.2\r", "Name", "1.2"},
      {"--- Squish/386 v1.11\r", "Squish/386", "v1.11"},
      {"--- Two Words V2 beta\r", "Two Words", "V2"},
      {"--- NoVersion\r", "NoVersion", ""},
      {"--- vex tool\r", "vex tool", ""},  // 'v' without a digit is a word of the name
      {"---\r", "", ""},
      {"--- \r", "", ""},
      {"--- 1.0\r", "", ""},  // a version without a name names no program
      {"--- First 1\r--- Last 2\r", "Last", "2"},
      {"\x01PID: Editor 3.1\r--- Tosser 9\r", "Editor", "3.1"},
      {"\x01PID:\r--- Tosser 9\r", "Tosser", "9"},  // a PID that names nothing
      {"Hello\r", "", ""},
      {"\x01PID: A 1\r\x01PID: B 2\r", "A", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MessageSummary s = SummarizeMessage(c.text);
    EXPECT_EQ(c.program, s.program);
    EXPECT_EQ(c.version, s.version);
  }
}

TEST(SummarizeMessage, OriginFromMsgidElseLastOriginLine) {
  struct Case {
    std::string text;
    const char* origin;
    const char* net;
  };
  const Case cases[] = {
      {"\x01MSGID: 2:280/1@fidonet 1234\r", "2:280/1", "2:280"},
      {"\x01MSGID: 1:234/5.6 1234\r", "1:234/5.6", "1:234"},
      {"\x01MSGID: 1:234/5.0 1234\r", "1:234/5", "1:234"},
      {"\x01MSGID: <x@host> 1\r * Origin: A BBS (3:633/2.1)\r", "3:633/2.1", "3:633"},
      {" * Origin: First (1:1/1)\r * Origin: Last (2:2/2)  \r", "2:2/2", "2:2"},
      {" * Origin: No address here\r", "", ""},
      {" * Origin: Broken (2:280)\r", "", ""},
      {" * Origin: Too big (2:65536/1)\r", "", ""},
      {" * Origin: Leading zeros (02:0280/001)\r", "2:280/1", "2:280"},
      {"\x01MSGID: 2:280/1x 1\r", "", ""},
      {"\x01MSGID: <x@host> 1\r\x01MSGID: 2:5/6 1\r\x01MSGID: 3:7/8 1\r", "2:5/6", "2:5"},  // the first that reads
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MessageSummary s = SummarizeMessage(c.text);
    EXPECT_EQ(c.origin, s.origin);
    EXPECT_EQ(c.net, s.net);
  }
}

}  // namespace
