// The built program, run in temporary directories on fixture bases.
// Expected console texts and reports are written out here by hand.
#include "tests/end_to_end.h"

#include <random>
#include <set>

namespace {

TEST_F(EndToEnd, TooFewArgumentsShowTheUsage) {
  // An empty command line and a board number without a report file both get the usage text alone,
  // with no banner before it, and status 3.
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"5"}}) {
    ProcessResult result = Run(args);
    EXPECT_EQ(3, result.status);
    EXPECT_EQ(kUsage, result.output);
  }
}

// The three arguments all come to board 0: "256" keeps only its low byte, 256 - 256 = 0, and "abc"
// has no digits to read. The refusal comes before the banner, so the expected output is that
// single line.
TEST_F(EndToEnd, ARejectedBoardLeavesAnExistingReportUntouched) {
  for (const char* board : {"0", "256", "abc"}) {
    SCOPED_TRACE(board);
    Spit(dir / "report.txt", "an older report");
    ProcessResult result = Run({board, "report.txt"});
    EXPECT_EQ(2, result.status);
    EXPECT_EQ("Invalid Board Number!\n", result.output);
    EXPECT_EQ("an older report", Slurp(dir / "report.txt"));
  }
}

// The number is read up to the first character that does not belong to it, then cut to its low
// byte: 257 becomes 1, -1 becomes 255, and "7abc" is 7. Leading blanks and a plus sign are
// accepted.
TEST_F(EndToEnd, AcceptedBoardsAsAtolReadsThem) {
  struct Case {
    std::vector<std::string> args;
    int board;
    std::string boardLine;
  };
  // The last case gives the board name as two separate words. The heading then shows the board's
  // number, as if no name had been given; a name with a blank has to arrive as one argument.
  const Case cases[] = {
      {{"257", "r.txt"}, 1, "  Message Base #1\r\n\r\n"},
      {{"-1", "r.txt"}, 255, "  Message Base #255\r\n\r\n"},
      {{" 7", "r.txt"}, 7, "  Message Base #7\r\n\r\n"},
      {{"+7", "r.txt", "Seven"}, 7, "  Message Base 'Seven'\r\n\r\n"},
      {{"7abc", "r.txt", "Board", "Seven"}, 7, "  Message Base #7\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    ProcessResult result = Run(c.args);
    EXPECT_EQ(0, result.status);
    // The console shows the board after the cut, not as it was typed. The fixture's five headers
    // fit in one batch, hence the single progress frame.
    EXPECT_EQ(kBanner + Searching(c.board) + kFrames[0] + "5 Messages Read in # seconds.\n" + kDone,
              WithoutSeconds(result.output));
    EXPECT_NE(std::string::npos, Slurp(dir / "r.txt").find(c.boardLine));
  }
}

TEST_F(EndToEnd, WholeReportOfASmallBoard) {
  ProcessResult result = Run({"2", "report.txt", "Chat"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(kBanner + Searching(2) + kFrames[0] + "5 Messages Read in # seconds.\n" + kDone,
            WithoutSeconds(result.output));
  const std::string rule = " ======================================================================\r\n";
  const std::string program = "  Quorix v1.00   Subjects/Names Report  Hudson Message Base Statistics \r\n";
  const std::string head = rule + program + rule + "  Message Base 'Chat'\r\n\r\n";
  // Pads the text with dots to 68 columns and puts the count after them: "Welcome" has 7
  // characters and gets 61 dots. The text must not be longer than 68, or the unsigned subtraction
  // wraps round and the string cannot be built.
  auto row = [](const std::string& text, int count) {
    return " " + text + std::string(68 - text.size(), '.') + std::to_string(count) + "\r\n";
  };
  // Rows go by falling count, and equal counts by text without regard to case: "ann" stands before
  // "Bob", which plain byte order would turn round. In each section the counts add up to the 4
  // messages, while the author and recipient totals count distinct names. A form feed follows the
  // first two sections only; the third runs straight into the closing block.
  const std::string expected =
      head + "                    Statistics on Subjects Written\r\n" +
      "  Subject                                                        Total\r\n" + rule + row("Re: Welcome", 2) +
      row("Welcome", 2) + rule + "  Total Messages = 4\r\n" + rule + "\f" + "\r\n\r\n" + head +
      "                              Statistics on Authors\r\n" +
      "  FROM:                                                          Total\r\n" + rule + row("Sysop", 2) +
      row("ann", 1) + row("Bob", 1) + rule + " Total Authors = 3\r\n" + rule + "\f" + "\r\n\r\n" + head +
      "                   Statistics on Authors Written To\r\n" +
      "  TO:                                                            Total\r\n" + rule + row("All", 2) +
      row("Ann", 1) + row("Sysop", 1) + rule + " Total Recipients = 3\r\n" + rule + rule + program +
      "  ---------------=======================================-------------- \r\n" +
      "     Quorix counts what your callers write, board by board.            \r\n" +
      "     Free software by the Quorix developers, for every sysop.          \r\n" + rule;
  EXPECT_EQ(expected, Slurp(dir / "report.txt"));
}

TEST_F(EndToEnd, EachMissingBaseFileIsNamed) {
  // Each name is set flush right in 13 columns with one blank after it, so the fields are all 14
  // characters long whatever the name's length.
  const struct {
    const char* name;
    const char* field;
  } files[] = {{"MSGHDR.BBS", "   MSGHDR.BBS "},
               {"MSGIDX.BBS", "   MSGIDX.BBS "},
               {"MSGINFO.BBS", "  MSGINFO.BBS "},
               {"MSGTOIDX.BBS", " MSGTOIDX.BBS "},
               {"MSGTXT.BBS", "   MSGTXT.BBS "}};
  for (const auto& file : files) {
    SCOPED_TRACE(file.name);
    fs::path moved = dir / "aside";
    // One file is moved aside per round and put back at the round's end, so that exactly one is
    // missing each time and the message must name that one alone.
    fs::rename(dir / file.name, moved);
    Spit(dir / "report.txt", "an older report");
    Remember();
    ProcessResult result = Run({"2", "report.txt"});
    EXPECT_EQ(1, result.status);
    // The line ends after the field, without a newline. A file that is simply absent gets no
    // further line with a system reason, and the whole output is compared to show that.
    EXPECT_EQ(kBanner + "Error opening QBBS Files: " + file.field, result.output);
    EXPECT_EQ("an older report", Slurp(dir / "report.txt"));
    fs::rename(moved, dir / file.name);
  }
  // The call in the loop's last round was made while MSGTXT.BBS was aside; this one is made with
  // all five files back under their names.
  Remember();
}

TEST_F(EndToEnd, ABaseFileThatIsADirectoryCountsAsFailed) {
  fs::rename(dir / "MSGINFO.BBS", dir / "aside");
  // On POSIX systems a directory can be opened for reading without an error, so a successful open
  // alone does not prove that a base file is usable. The expected result is the same as for a
  // missing file.
  fs::create_directory(dir / "MSGINFO.BBS");
  Remember();
  ProcessResult result = Run({"2", "report.txt"});
  EXPECT_EQ(1, result.status);
  EXPECT_EQ(kBanner + "Error opening QBBS Files:   MSGINFO.BBS ", result.output);
  EXPECT_FALSE(fs::exists(dir / "report.txt"));
}

TEST_F(EndToEnd, AReportInAMissingDirectorySaysWhy) {
  ProcessResult result = Run({"2", "no/such/dir/report.txt"});
  // The error follows the banner directly, with no search line between: the report file is created
  // before the scan begins, so a bad path costs no scan.
  EXPECT_EQ(2, result.status);
  const std::string line = "Error - Could not create the report file no/such/dir/report.txt: ";
  // The reason's wording differs between systems, so only the text before it is compared. This has
  // to be an ASSERT: with a shorter output the next substr would start beyond the end and throw.
  ASSERT_EQ(kBanner + line, result.output.substr(0, kBanner.size() + line.size()));
  std::string reason = result.output.substr(kBanner.size() + line.size());
  // A size of 1 would be the newline alone, with no reason before it.
  EXPECT_GT(reason.size(), 1u) << "the system's reason";
  EXPECT_EQ('\n', reason.back());
}

TEST_F(EndToEnd, AFullDiskIsReportedAsAFailure) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  // Linux's /dev/full can be opened like any file, but writes to it fail for lack of space. The
  // failure therefore shows only after the scan, and the error line stands where the closing lines
  // would.
  ProcessResult result = Run({"2", "/dev/full"});
  EXPECT_EQ(2, result.status);
  EXPECT_EQ(kBanner + Searching(2) + kFrames[0] + "5 Messages Read in # seconds.\n" +
                "Error - Could not write the report file /dev/full: No space left on device\n",
            WithoutSeconds(result.output));
}

TEST_F(EndToEnd, ScansInBatchesOfTwoHundredFifty) {
  struct Case {
    int records;
    int extraBytes;
    std::string frames;
  };
  // One frame is shown for each batch begun: none for 0 headers, one for 250, two for 251. With
  // 1001 there are five batches, and the fifth starts the cycle of four frames again. In the last
  // case 186 bytes follow three headers, too few for a fourth.
  const Case cases[] = {
      {0, 0, ""},
      {250, 0, kFrames[0]},
      {251, 0, std::string(kFrames[0]) + kFrames[1]},
      {1001, 0, std::string(kFrames[0]) + kFrames[1] + kFrames[2] + kFrames[3] + kFrames[0]},
      {3, 186, kFrames[0]},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.records);
    std::string headers;
    // Odd positions go to board 2, the one searched, and even ones to board 3. Board 2 thus gets
    // the count halved and rounded down: 125 of 251, 500 of 1001, 1 of 3.
    for (int i = 0; i < c.records; ++i) headers += Header(i % 2 ? 2 : 3, "All", "Sysop", "Topic");
    // The filler byte is also the number of the searched board. Were the short tail taken for a
    // header, it would count as a message of board 2 and the total of the last case would be 2
    // instead of 1.
    headers += std::string(c.extraBytes, '\x02');
    UseHeaders(headers);
    ProcessResult result = Run({"2", "r.txt"});
    EXPECT_EQ(0, result.status);
    EXPECT_EQ(kBanner + Searching(2) + c.frames + std::to_string(c.records) + " Messages Read in # seconds.\n" + kDone,
              WithoutSeconds(result.output));
    std::string report = Slurp(dir / "r.txt");
    EXPECT_NE(std::string::npos, report.find("  Total Messages = " + std::to_string(c.records / 2) + "\r\n"));
  }
}

// 65536 is the first count that does not fit in 16 bits; a counter of that width would wrap to 0
// in the row and in the total.
TEST_F(EndToEnd, MoreThanSixtyFiveThousandMatchingHeaders) {
  std::string one = Header(4, "All", "Sysop", "Same");
  std::string headers;
  headers.reserve(one.size() * 65536);
  for (int i = 0; i < 65536; ++i) headers += one;
  UseHeaders(headers);
  ProcessResult result = Run({"4", "r.txt"});
  EXPECT_EQ(0, result.status);
  // Only the count is looked for here, because 65536 headers make 263 batches and as many progress
  // frames come before it.
  EXPECT_NE(std::string::npos, result.output.find("65536 Messages Read in "));
  std::string report = Slurp(dir / "r.txt");
  EXPECT_NE(std::string::npos, report.find(" Same" + std::string(64, '.') + "65536\r\n"));
  EXPECT_NE(std::string::npos, report.find("  Total Messages = 65536\r\n"));
}

TEST_F(EndToEnd, FindsBaseFilesWithLowerCaseNames) {
  for (const char* name : {"MSGHDR.BBS", "MSGIDX.BBS", "MSGINFO.BBS", "MSGTOIDX.BBS", "MSGTXT.BBS"}) {
    std::string lower = name;
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, and plain char may be signed.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    fs::rename(dir / name, dir / lower);
  }
  Remember();
  ProcessResult result = Run({"2", "report.txt"});
  EXPECT_EQ(0, result.status);
  EXPECT_NE(std::string::npos, Slurp(dir / "report.txt").find("  Total Messages = 4\r\n"));
}

// A report that names a file of the base, however it is spelt, is refused
// before it is created: the base stays as it was.
TEST_F(EndToEnd, AReportThatIsAFileOfTheBaseIsRefused) {
  // The folder must exist for "sub/../MSGIDX.BBS" to lead anywhere on POSIX, where each part of a
  // path is looked up in turn.
  fs::create_directory(dir / "sub");
  // This name has nothing in common with the base's names, so comparing names cannot catch it; the
  // run has to notice that both lead to the same file.
  fs::create_hard_link(dir / "MSGTOIDX.BBS", dir / "hard.txt");
  const std::string refused = " is a file of the message base\n";
  for (const std::string& name :
       {std::string("MSGHDR.BBS"), std::string("./MSGTXT.BBS"), (dir / "MSGINFO.BBS").string(),
        std::string("sub/../MSGIDX.BBS"), std::string("hard.txt")}) {
    SCOPED_TRACE(name);
    ProcessResult result = Run({"2", name});
    EXPECT_EQ(2, result.status);
    EXPECT_EQ(kBanner + "Error - The report file " + name + refused, result.output);
  }
  EXPECT_EQ(baseBytes["MSGTOIDX.BBS"], Slurp(dir / "hard.txt"));

  // A base under lower-case names: its names in any case, the upper-case
  // ones included, which would hide it where names keep their case.
  for (const char* name : {"MSGHDR.BBS", "MSGIDX.BBS", "MSGINFO.BBS", "MSGTOIDX.BBS", "MSGTXT.BBS"}) {
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    fs::rename(dir / name, dir / lower);
  }
  Remember();
  auto names = [&] {
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir)) found.insert(entry.path().filename().string());
    return found;
  };
  const std::set<std::string> before = names();
  // Where case matters, only "msghdr.bbs" is an existing file here. The other two lead to nothing
  // on disk, so they must be recognised by name rather than by the file behind them.
  for (const char* name : {"msghdr.bbs", "MSGHDR.BBS", "MsgTxt.Bbs"}) {
    SCOPED_TRACE(name);
    ProcessResult result = Run({"2", name});
    EXPECT_EQ(2, result.status);
    EXPECT_EQ(kBanner + "Error - The report file " + name + refused, result.output);
  }
  EXPECT_EQ(before, names()) << "no file was created beside the base";
}

// Started with standard output closed, or standard input and output, the
// run writes its console to the null device, not into a file of the base.
TEST_F(EndToEnd, ClosedStandardStreamsNeverReachTheBase) {
  // POSIX gives a newly opened file the lowest free descriptor. With output closed, a base file
  // could become descriptor 1 and receive the console text; with input closed as well, the first
  // file opened takes 0 and the second takes 1.
  for (bool closeInput : {false, true}) {
    SCOPED_TRACE(closeInput ? "input and output closed" : "output closed");
    // Without this the second round could pass on the report left by the first.
    fs::remove(dir / "report.txt");
    ProcessOptions options;
    options.closeInput = closeInput;
    options.closeOutput = true;
    ProcessResult result = Run({"2", "report.txt"}, options);
    EXPECT_EQ(0, result.status);
    EXPECT_EQ("", result.output);
    EXPECT_NE(std::string::npos, Slurp(dir / "report.txt").find("  Total Messages = 4\r\n"));
    for (const auto& [name, bytes] : baseBytes) EXPECT_EQ(bytes, Slurp(dir / name)) << name;
  }
}

TEST_F(EndToEnd, AReportThatIsADirectorySaysWhy) {
  fs::create_directory(dir / "out.txt");
  ProcessResult result = Run({"2", "out.txt"});
  EXPECT_EQ(2, result.status);
  const std::string line = "Error - Could not create the report file out.txt: ";
  ASSERT_EQ(kBanner + line, result.output.substr(0, kBanner.size() + line.size()));
  // The extra 1 stands for the newline, so at least one character of the system's reason must come
  // before it.
  EXPECT_GT(result.output.size(), kBanner.size() + line.size() + 1);
  EXPECT_TRUE(fs::is_directory(dir / "out.txt"));
}

// The new report takes the old one's place only when it is complete: a
// second name for the old report (a hard link) keeps the old contents.
TEST_F(EndToEnd, TheNewReportReplacesTheOldOneWhole) {
  Spit(dir / "report.txt", "last night's report");
  // Both names now lead to one file. Writing the new report into it would change copy.txt too,
  // while putting a new file under the name report.txt leaves the old contents reachable here.
  fs::create_hard_link(dir / "report.txt", dir / "copy.txt");
  ProcessResult result = Run({"2", "report.txt"});
  EXPECT_EQ(0, result.status);
  EXPECT_NE(std::string::npos, Slurp(dir / "report.txt").find("  Total Messages = 4\r\n"));
  EXPECT_EQ("last night's report", Slurp(dir / "copy.txt"));
}

// The report is in code page 437: a board name typed as UTF-8 (on Windows,
// as Unicode) is converted; ASCII stays as it is.
TEST_F(EndToEnd, TheBoardNameIsWrittenInCodePage437) {
  struct Case {
    std::string typed;
    std::string shown;
  };
  // The euro sign has no place in code page 437 and becomes a question mark. The literals are
  // split before "ber" because a hex escape takes in as many hex digits as follow, and b and e are
  // such digits.
  const Case cases[] = {
      {"Caf\xC3\xA9 Talk", "Caf\x82 Talk"},
      {"\xC3\x9C"
       "ber \xE2\x82\xAC",
       "\x9A"
       "ber ?"},
      {"Plain ASCII", "Plain ASCII"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    ProcessResult result = Run({"2", "r.txt", c.typed});
    EXPECT_EQ(0, result.status);
    EXPECT_NE(std::string::npos, Slurp(dir / "r.txt").find("  Message Base '" + c.shown + "'\r\n\r\n"));
  }
}

// The options as the built program takes them; the classic cases above
// show that a run without them is unchanged.
TEST_F(EndToEnd, OptionsReachTheProgram) {
  Spit(dir / "r.txt", "an older report");
  ProcessResult result = Run({"--top", "1", "--strip-re", "2", "r.txt"});
  EXPECT_EQ(0, result.status);
  std::string report = Slurp(dir / "r.txt");
  const std::string rule = " ======================================================================\r\n";
  // The replies and "welcome back" all count on "Welcome": one row.
  EXPECT_NE(std::string::npos, report.find(rule + " Welcome" + std::string(61, '.') + "4\r\n" + rule));
  // The limit of 1 keeps Sysop and leaves out ann and Bob, hence 2 more rows, yet the total still
  // counts all 3 authors. The subjects have only one row after merging, so the rule follows it
  // with no line about rows left out.
  EXPECT_NE(std::string::npos, report.find(rule + " Sysop" + std::string(63, '.') + "2\r\n" +
                                           "  2 more rows left out by --top\r\n" + rule + " Total Authors = 3\r\n"));
  EXPECT_NE(std::string::npos, report.find("  Total Messages = 4\r\n"));

  result = Run({"--format", "csv", "2", "r.txt"});
  EXPECT_EQ(0, result.status);
  // Position 0 means that nothing, no page heading either, comes before the column names. The
  // lines end in a bare newline, unlike those of the classic report.
  EXPECT_EQ(0u,
            Slurp(dir / "r.txt").find("board,section,text,count\n2,subjects,Re: Welcome,2\n2,subjects,Welcome,2\n"));

  // With --boards the report file is the only plain argument. The two boards' 1 and 4 messages
  // make up the fixture's five, all dated before the limit.
  result = Run({"--boards", "--until", "1994-12-31", "r.txt"});
  EXPECT_EQ(0, result.status);
  EXPECT_NE(std::string::npos, Slurp(dir / "r.txt")
                                   .find("      1             1             0   1994-01-05   1994-01-05\r\n"
                                         "      2             4             0   1994-01-05   1994-01-05\r\n"));

  Spit(dir / "r.txt", "an older report");
  // Month 13 has the right shape but is no date. It is refused with the status of a wrong command
  // line, before the banner and before the older report is touched.
  result = Run({"--since", "1994-13-01", "2", "r.txt"});
  EXPECT_EQ(3, result.status);
  EXPECT_EQ("quorix: --since needs a date as YYYY-MM-DD, not '1994-13-01'\n", result.output);
  EXPECT_EQ("an older report", Slurp(dir / "r.txt"));

  result = Run({"--help"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(0u, result.output.find("Usage: quorix [options] <board#> <outfile> [<BoardName>]\n"));
}

// Damaged bases: whatever the bytes, the run ends normally and the report
// holds its three sections.
TEST_F(EndToEnd, DamagedHeadersNeverCrashTheRun) {
  // The seed is fixed and the standard defines this generator's output, so a round that fails can
  // be repeated with the same bytes on another system.
  std::mt19937 random(20261222);
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    // The rounds hold 50, 150 and so on up to 550 headers. From round 1 on, a tail of 31 to 155
    // bytes follows, too short to be a header of its own.
    std::string headers(kMessageHeaderSize * (50 + round * 100) + round * 31, '\0');
    for (char& c : headers) c = static_cast<char>(random() & 0xFF);
    for (size_t at = 0; at + kMessageHeaderSize <= headers.size(); at += kMessageHeaderSize) {
      // Boards 1 to 3 are drawn evenly, so about a third of the headers match. A fully random byte
      // would be 1 only once in 256, and a round of 50 headers might then match nothing at all.
      headers[at + kHeaderBoardOffset] = static_cast<char>(1 + random() % 3);  // many on board 1
      if (round % 2) headers[at + kHeaderSubjectOffset] = '\xFF';              // far above capacity
    }
    UseHeaders(headers);
    ProcessResult result = Run({"1", "r.txt"});
    EXPECT_EQ(0, result.status);
    std::string report = Slurp(dir / "r.txt");
    // The counts depend on random bytes and are not compared. The last section's total line and
    // the closing rule at the very end show that the report was written through to its end.
    EXPECT_NE(std::string::npos, report.find(" Total Recipients = "));
    EXPECT_TRUE(report.ends_with(" ======================================================================\r\n"));
  }
}

}  // namespace
