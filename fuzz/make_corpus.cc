// Writes the seed corpora of the fuzz targets: for the statistics run, small
// message headers files, each behind the board byte and the board name
// control byte (see statistics_run_check.h); for the large base target,
// descriptions of large bases (see large_base.h).
//
//   make_corpus <directory> [<directory>]
//     the committed seeds: fuzz/corpus/statistics_run [fuzz/corpus/large_base]
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/large_base.h"
#include "msgbase/base_builder.h"
#include "msgbase/records.h"

namespace {

// Board name control bytes.
constexpr uint8_t kNoName = 0, kAscii = 1, kUtf8 = 2, kBadUtf8 = 3, kEmptyName = 4, kLongName = 5;

// The counter lives on between calls, so each header gets the next message number, from 1 on,
// whichever seed it ends up in. It has 16 bits and would wrap to 0 after 65,535.
std::string Header(int board, const std::string& to, const std::string& from, const std::string& subject,
                   uint8_t attribute = 0) {
  static uint16_t number = 0;
  MessageDraft draft;
  draft.board = board;
  draft.toName = to;
  draft.fromName = from;
  draft.subject = subject;
  draft.attribute = attribute;
  return MakeHeader(draft, ++number, 0, 0);
}

// A header whose text is the blocks `first` to `first + count - 1`.
std::string TextHeader(int board, const std::string& from, uint16_t first, uint16_t count) {
  return MakeTextHeader(board, from, first, count);
}

// A MSGTXT.BBS block: its length byte, `text` and `leftover` after it.
std::string Block(const std::string& text, const std::string& leftover = "") {
  // The length byte counts `text` alone, so `leftover` lies in the block past the text's end.
  // `text` must not exceed 255 bytes, or its length no longer fits the byte. The resize pads with
  // NULs or cuts what is too long: "x\r" gives a length byte of 2, the two characters, then zeros.
  std::string block(1, static_cast<char>(text.size()));
  block += text + leftover;
  block.resize(kTextBlockSize, '\0');
  return block;
}

// CheckStatisticsRun takes this layout apart again: byte 0 is the board, byte 1 the control byte,
// the rest file contents. The two have to change together.
std::string Input(uint8_t board, uint8_t control, const std::string& headers) {
  return std::string(1, static_cast<char>(board)) + std::string(1, static_cast<char>(control)) + headers;
}

// The control byte's addition that chooses --text; the input's bytes are
// then the number of headers, the headers and MSGTXT.BBS.
constexpr uint8_t kText = 48;
// The count goes into one byte, which limits a seed to 255 headers. With `control` below 48 the
// addition switches on --text and nothing else: 1 + 3 * 6 + 48 = 67 still gives name 1 (67 % 6)
// and option set 3 (67 / 6 % 8), while 67 / 48 is now odd.
std::string TextInput(uint8_t board, uint8_t control, const std::vector<std::string>& headers,
                      const std::string& text) {
  std::string bytes(1, static_cast<char>(headers.size()));
  for (const std::string& header : headers) bytes += header;
  return Input(board, static_cast<uint8_t>(control + kText), bytes + text);
}

// A small fixed generator, so the seeds come out the same every time.
uint32_t state = 1994;
// The unsigned arithmetic wraps modulo 2^32 as the generator needs. The result comes from the
// upper 16 bits because the low bits of such a generator repeat in short cycles. `limit` must not
// be 0. Each call moves the shared state on, so one more draw changes the random seeds made after
// it.
uint32_t Next(uint32_t limit) {
  state = state * 1103515245u + 12345u;
  return (state >> 16) % limit;
}

// Mixed and Dated pick from here with Next(10) and from kNames with Next(8), so adding or removing
// a text means changing those limits too.
const char* const kSubjects[] = {
    "Hello", "Re: Hello", "re: hello world", "HELLO", "Modem help", "RE: Modem help needed", "For sale", "", "a", "ab"};
const char* const kNames[] = {"Ann Carter", "ann carter", "ANN", "Bob", "Sysop", "SYSOP", "", "All"};

// `count` headers, most on `board`, some on its neighbours, texts from
// small sets so that counts, ties and prefix chains arise.
std::string Mixed(int board, int count) {
  std::string headers;
  for (int i = 0; i < count; ++i) {
    // About one header in five goes to the neighbouring board. The remainder and the 1 keep that
    // board between 1 and 255: 5 gives 6 and 255 gives 1, never 0.
    int on = Next(5) == 0 ? (board % 255) + 1 : board;
    // About one header in four has attribute bit 0 set, which marks it deleted.
    headers += Header(on, kNames[Next(8)], kNames[Next(8)], kSubjects[Next(10)], Next(4) == 0 ? 1 : 0);
  }
  return headers;
}

// Headers on `board` with posting dates and times across a century's edge,
// a leap day, the week's edge and the day's edges, and some that cannot be
// read, between names of both cases: for the runs under --stats.
std::string Dated(int board) {
  // 03-05-00 was a Sunday and 03-06-00 the Monday after it. 02-29-99 is a day that 1999 did not
  // have, and 13-45-99 and 00-00-00 are no dates at all. The lengths of the two lists, 10 and 7,
  // are the limits of the draws below.
  const char* const dates[] = {"12-31-99", "01-01-00", "02-29-00", "02-29-99", "03-05-00",
                               "03-06-00", "13-45-99", "00-00-00", "1-5-00",   "05-15-00"};
  const char* const times[] = {"23:59", "00:00", "12:61", "25:00", "ab:cd", "7:00", "10:00"};
  // This counter is separate from the one in Header, so the numbers start at 1 again here and run
  // on from one call to the next.
  static uint16_t number = 0;
  std::string headers;
  for (int i = 0; i < 40; ++i) {
    MessageDraft draft;
    // Headers 0, 9, 18, 27 and 36 go to the neighbouring board, which leaves 35 of the 40 on
    // `board`.
    draft.board = i % 9 == 0 ? board % 255 + 1 : board;
    draft.toName = kNames[Next(8)];
    draft.fromName = kNames[Next(8)];
    draft.subject = kSubjects[Next(10)];
    draft.attribute = Next(5) == 0 ? 1 : 0;
    draft.date = dates[Next(10)];
    draft.time = times[Next(7)];
    headers += MakeHeader(draft, ++number, 0, 0);
  }
  return headers;
}

// A header whose three length bytes are `length`, over fields of `fill`.
std::string Damaged(int board, uint8_t length, char fill) {
  // The fill also covers the attribute byte, whose bit 0 marks a deleted header: 'x' (0x78) makes
  // a live one and 'q' (0x71) a deleted one. The board and the lengths are written after the fill,
  // which would otherwise overwrite them.
  std::string h(kMessageHeaderSize, fill);
  h[kHeaderBoardOffset] = static_cast<char>(board);
  h[kHeaderToNameOffset] = static_cast<char>(length);
  h[kHeaderFromNameOffset] = static_cast<char>(length);
  h[kHeaderSubjectOffset] = static_cast<char>(length);
  return h;
}

// A file of the same name is replaced. The directory has to exist already, since fopen does not
// create it.
bool Write(const std::string& directory, const std::string& name, const std::string& bytes) {
  std::string path = directory + "/" + name;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose stands first so that the file is closed even after a short write. Its result counts
  // too, because buffered bytes may fail to reach the disk only when it flushes them.
  return std::fclose(file) == 0 && ok;
}

struct Seed {
  const char* name;
  std::string bytes;
};

// The first failure ends the writing; the files written before it stay.
bool WriteAll(const std::string& dir, const std::vector<Seed>& seeds) {
  for (const Seed& seed : seeds) {
    if (!Write(dir, seed.name, seed.bytes)) {
      std::fprintf(stderr, "make_corpus: cannot write %s/%s\n", dir.c_str(), seed.name);
      return false;
    }
  }
  std::printf("%zu seeds written to %s\n", seeds.size(), dir.c_str());
  return true;
}

// Option bits and format values of a large base description.
constexpr uint8_t kTop = 1, kSkipDeleted = 2, kStripRe = 4, kUtf8Option = 8, kSince = 16, kUntil = 32, kBoards = 64,
                  kBulletin = 128;
// These values fill the low two bits of formatAndName, and the board name's choice stands above
// them: kJson | 1 << 2 is 6, JSON with name 1.
constexpr uint8_t kCsv = 1, kJson = 2, kHtml = 3;
constexpr uint8_t kAvatar = 1, kAnsiPlain = 2;  // under kBulletin; 0 is ANSI

// The descriptions of large bases: each format and option, the counts where
// the lists' work is shared out on threads (4,096 headers, 8,192 texts,
// 4,096 nodes) and the chunks' edges (2,048 headers), refusals.
std::vector<Seed> LargeBaseSeeds() {
  // `set` has a deduced type, so lambdas with and without captures both fit. It is called at once
  // and the result is encoded into bytes, so no seed keeps a reference to the pools below.
  auto seed = [](const char* name, auto set) {
    LargeBaseDescription d;
    set(d);
    return Seed{name, d.Bytes()};
  };
  const std::string replies = "Re: Hello RE: Modem re[2]: For sale Re^3: Help  re:re: Mail ";
  const std::string highBytes = "J\x81rgen \x8E\x99\x9A caf\x82 \xE4rger \xFF\xFE\xB0 na\xEFve ";
  using D = LargeBaseDescription;
  return {
      seed("empty-base", [](D& d) { d.headers = 0; }),
      seed("one-text-each", [](D& d) { d.subjects = 0, d.names = 0, d.longer = 0; }),
      seed("below-threads", [](D& d) { d.headers = 300; }),
      seed("board-headers-4095", [](D& d) { d.headers = 4095, d.otherBoards = 0; }),
      seed("board-headers-4096", [](D& d) { d.headers = 4096, d.otherBoards = 0; }),
      seed("board-headers-6144", [](D& d) { d.headers = 6144, d.otherBoards = 0; }),
      seed("board-headers-6145", [](D& d) { d.headers = 6145, d.otherBoards = 0, d.seed = 2; }),
      seed("text-classic-20000", [](D& d) { d.headers = 20000, d.share = 230, d.subjects = 200, d.names = 31; }),
      seed("many-distinct-texts",
           [](D& d) {
             d.headers = 60000, d.share = 255, d.otherBoards = 0, d.subjects = 255, d.names = 0x80 | 0x20 | 31;
             d.shortest = 12, d.longer = 28;
           }),
      seed("most-headers", [](D& d) { d.headers = 70000, d.share = 128, d.otherBoards = 3, d.names = 0x40 | 20; }),
      seed("csv-top-5", [](D& d) { d.headers = 8000, d.options = kTop, d.top = 5, d.formatAndName = kCsv; }),
      seed("json-period-skip-deleted",
           [](D& d) {
             // Headers drop out here for three reasons at once: deleted, outside the period, or
             // without a readable date. A header can meet more than one of them, and the deleted
             // are skipped first, so they do not add to the undated.
             d.headers = 12000, d.options = kSince | kUntil | kSkipDeleted, d.formatAndName = kJson;
             d.deleted = 40, d.outside = 40, d.unreadable = 20, d.edges = 60;
           }),
      seed("json-top-1-since",
           [](D& d) {
             d.headers = 9000, d.options = kTop | kSince, d.top = 1, d.formatAndName = kJson | 1 << 2, d.outside = 90;
           }),
      seed("html-strip-re",
           [&](D& d) { d.headers = 10000, d.options = kStripRe, d.formatAndName = kHtml | 2 << 2, d.pool = replies; }),
      seed("text-strip-re-until",
           [&](D& d) {
             d.headers = 7000, d.options = kStripRe | kUntil, d.outside = 50, d.edges = 50, d.pool = replies;
           }),
      seed("utf8-high-bytes",
           [&](D& d) { d.headers = 9000, d.options = kUtf8Option, d.formatAndName = 2 << 2, d.pool = highBytes; }),
      seed("csv-quotes-and-commas",
           [](D& d) {
             // The explicit length of 15 keeps the bytes from the embedded NUL on; taken as a
             // plain literal, the pool would end after 13 bytes, at the e.
             d.headers = 5000, d.formatAndName = kCsv | 3 << 2, d.pool = std::string("a,\"b\"\r\nc,d\"\"e\0f", 15);
           }),
      seed("damaged-lengths", [](D& d) { d.headers = 10000, d.damaged = 64, d.formatAndName = kJson; }),
      seed("texts-at-capacity", [](D& d) { d.headers = 6000, d.shortest = 72, d.longer = 255; }),
      seed("boards-text", [](D& d) { d.headers = 9000, d.options = kBoards | kSkipDeleted, d.otherBoards = 7; }),
      seed("boards-csv-period",
           [](D& d) {
             // Board 252 and seven more wrap past the end: 253, 254, 255, 0, 1, 2 and 3. The
             // overview then has headers on board 0 to count as well.
             d.headers = 9000, d.board = 252, d.options = kBoards | kSince, d.otherBoards = 7, d.formatAndName = kCsv;
             d.unreadable = 30, d.outside = 60;
           }),
      seed("boards-json",
           [](D& d) {
             d.headers = 9000, d.board = 250, d.options = kBoards | kUntil, d.otherBoards = 7, d.formatAndName = kJson;
           }),
      seed("boards-html", [](D& d) { d.headers = 3000, d.options = kBoards, d.formatAndName = kHtml; }),
      seed("ansi-many-distinct-texts",
           [](D& d) {
             d.headers = 9000, d.options = kBulletin, d.subjects = 120, d.names = 30, d.formatAndName = 1 << 2;
           }),
      seed("avatar-top-25-period",
           [&](D& d) {
             d.headers = 6000, d.options = kBulletin | kTop | kSince | kUntil, d.top = 25, d.outside = 40;
             d.formatAndName = kAvatar | 2 << 2, d.pool = highBytes;
           }),
      seed("ansi-plain-few-texts",
           [](D& d) {
             d.headers = 5000, d.options = kBulletin | kTop, d.top = 3, d.subjects = 2, d.names = 1,
             d.formatAndName = kAnsiPlain;
           }),
      seed("ansi-control-bytes",
           [](D& d) {
             // The pool's length of 16 is one more than the 15 bytes written out, so the literal's
             // closing NUL belongs to the pool. Its first four bytes are the ANSI sequence that
             // clears the screen.
             d.headers = 4000, d.options = kBulletin,
             d.pool = std::string("\x1b[2J\x16\x01\x0c\r\n\x07\x7f\xff ab", 16);
           }),
      seed("ansi-with-boards-refused", [](D& d) { d.options = kBulletin | kBoards; }),
      seed("board-0-refused", [](D& d) { d.board = 0; }),
      seed("top-0-refused", [](D& d) { d.options = kTop, d.top = 0; }),
      seed("utf8-with-json-refused", [](D& d) { d.options = kUtf8Option, d.formatAndName = kJson; }),
      seed("boards-with-top-refused", [](D& d) { d.options = kBoards | kTop; }),
  };
}

}  // namespace

// The first directory receives the statistics run seeds and the second, when given, the large base
// seeds. The exit status is 2 for a wrong number of arguments and 1 when a file could not be
// written.
int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: make_corpus <directory> [<directory>]\n");
    return 2;
  }

  const std::string dir = argv[1];
  // This well-formed record serves several seeds: alone, cut short to make a partial record, and
  // behind damaged headers as one that can still be read.
  const std::string one = Header(5, "All", "Ann", "Hello");
  // These are the longest texts the fields take; texts-at-capacity uses them as they are and with
  // one byte more.
  const std::string longSubject(72, 'S'), longName(35, 'N');
  // A braced list is evaluated from left to right, so the Mixed seeds draw from the generator in
  // the order written. Another random seed in the list changes those below it, along with the
  // noise and the --stats seeds.
  std::vector<Seed> seeds = {
      {"empty-header-file", Input(5, kNoName, "")},
      {"one-header", Input(5, kAscii, one)},
      {"one-header-other-board", Input(6, kNoName, one)},
      // One batch exactly, and one header into the second batch.
      {"headers-250", Input(5, kNoName, Mixed(5, 250))},
      {"headers-251", Input(5, kAscii, Mixed(5, 251))},
      {"partial-record-at-end", Input(5, kNoName, Mixed(5, 3) + one.substr(0, 100))},
      {"partial-record-only", Input(5, kNoName, one.substr(0, kMessageHeaderSize - 1))},
      {"length-bytes-ff", Input(5, kNoName, Damaged(5, 0xFF, 'x') + Damaged(5, 0xFF, 'X') + one)},
      {"length-bytes-one-over-capacity",
       Input(5, kNoName, Damaged(5, kNameFieldSize, 'q') + Damaged(5, kSubjectFieldSize, 'Q'))},
      {"texts-at-capacity", Input(5, kAscii, Header(5, longName, longName, longSubject) +
                                                 Header(5, longName + "x", longName, longSubject + "y"))},
      {"board-0-refused", Input(0, kNoName, Header(0, "All", "Ann", "Zero") + one)},
      {"board-1", Input(1, kAscii, Mixed(1, 12) + Header(200, "A", "B", "C"))},
      {"board-200", Input(200, kNoName, Mixed(200, 12) + Header(1, "A", "B", "C"))},
      {"board-201", Input(201, kUtf8, Mixed(201, 12))},
      {"board-255", Input(255, kBadUtf8, Mixed(255, 12) + Header(0, "A", "B", "C"))},
      {"case-and-prefix-chains",
       Input(5, kNoName,
             Header(5, "All", "Ann", "Re: Hello") + Header(5, "all", "ann", "re: hello world") +
                 Header(5, "ALL", "ANN", "HELLO") + Header(5, "Bob", "Cy", "Hello") +
                 Header(5, "bob", "cy", "hello there") + Header(5, "All", "Ann", "RE: HELLO WORLD AGAIN") +
                 Header(5, "All", "Ann", "Re:"))},
      {"prefix-chain-growing",
       Input(5, kNoName,
             Header(5, "a", "a", "a") + Header(5, "ab", "ab", "ab") + Header(5, "abc", "abc", "abc") +
                 Header(5, "abd", "abd", "abd") + Header(5, "abcd", "abcd", "abcd") + Header(5, "b", "b", "b") +
                 Header(5, "A", "A", "A"))},
      {"prefix-chain-shrinking",
       Input(5, kNoName,
             Header(5, "abcd", "abcd", "abcd") + Header(5, "abc", "abc", "abc") + Header(5, "ab", "ab", "ab") +
                 Header(5, "abd", "abd", "abd") + Header(5, "a", "a", "a") + Header(5, "", "", ""))},
      {"bytes-above-7f",
       Input(5, kUtf8,
             Header(5, "J\x81rgen", "\x8E\x99\x9A", "\x80\x90\xA0\xB0\xC0\xD0\xE0\xF0\xFF") +
                 Header(5, "j\x81RGEN", "\xFF\xFE", "\xE4rger") + Header(5, "\xC4RGER", "\xFF", "\xE4"))},
      {"empty-texts", Input(5, kEmptyName, Header(5, "", "", "") + Header(5, "", "", "") + Header(5, "x", "", ""))},
      {"empty-then-text", Input(5, kNoName, Header(5, "", "", "") + Header(5, "Bob", "Ann", "Hello"))},
      {"deleted-attribute", Input(5, kNoName, Header(5, "All", "Ann", "Gone", 1) + Header(5, "All", "Ann", "Gone"))},
      {"nul-inside-texts", Input(5, kNoName, Damaged(5, 10, '\0') + Header(5, std::string("a\0b", 3), "c", "d"))},
      {"all-zero-headers", Input(5, kNoName, std::string(3 * kMessageHeaderSize, '\0'))},
      {"equal-counts", Input(5, kLongName, Header(5, "Zed", "Zed", "Zed") + Header(5, "Amy", "Amy", "Amy") +
                                               Header(5, "Mid", "Mid", "Mid") + Header(5, "amy", "amy", "amy"))},
      {"distinct-texts-50", [] {
         std::string headers;
         for (int i = 0; i < 50; ++i) {
           // 37 and 50 share no factor, so the product modulo 50 meets each of 0 to 49 once and
           // out of order: 0, 37, 24, 11, 48 and so on. The names repeat instead: Name 0 to Name
           // 15 come three times each, Name 16 twice.
           std::string t = "Topic " + std::to_string((i * 37) % 50);
           headers += Header(5, t, "Name " + std::to_string(i % 17), t);
         }
         return Input(5, kNoName, headers);
       }()},
      // --text: kludges, routing, tear and origin lines, CR LF, leftovers, a
      // trailing NUL, an empty range, one past the end and one cut by it.
      {"text-lines", TextInput(5, kAscii,
                               {TextHeader(5, "Ann", 0, 1), TextHeader(5, "Bob", 1, 2), TextHeader(5, "ann", 0, 0),
                                TextHeader(5, "Cy", 9, 3), TextHeader(5, "Bob", 3, 1), TextHeader(6, "Dee", 0, 1)},
                               Block("Hi\r\n AC> quoted\r\n--- Writer 1.2\r\n * Origin: A (2:280/1.5)\r\n", "junk") +
                                   Block("\x01MSGID: 2:280/1@net 1\r\x01PID: Tool v2\rtext\r") +
                                   Block(std::string("SEEN-BY: 280/1\r\x01PATH: 280/1\r") + '\0' + "after") +
                                   std::string("\x30" "cut short"))},
      {"text-json", TextInput(5, kNoName + 5 * 6,
                                  {TextHeader(5, "Ann", 0, 2), TextHeader(5, "Bob", 1, 1), TextHeader(5, "Ann", 1, 1)},
                                  Block("---\r") + Block(">> q\rMy text\r--- \r"))},
      {"text-csv-top-1", TextInput(5, kUtf8 + 6 * 6, {TextHeader(5, "J\x81rgen", 0, 1)}, Block("a > b\r"))},
      {"text-utf8", TextInput(5, kAscii + 3 * 6, {TextHeader(5, "J\x81rgen", 0, 1)}, Block("Gr\x81\xE1" "e\r"))},
      {"text-with-boards-refused", TextInput(5, kNoName + 7 * 6, {TextHeader(5, "Ann", 0, 1)}, Block("x\r"))},
  };
  // Bytes with no structure but board bytes of 5 here and there.
  std::string noise;
  for (int i = 0; i < 6 * static_cast<int>(kMessageHeaderSize); ++i) noise += static_cast<char>(Next(256));
  // The step of two records puts board 5 into records 0, 2 and 4, so at least three of the six
  // count for the board the seed asks for.
  for (size_t at = kHeaderBoardOffset; at < noise.size(); at += 2 * kMessageHeaderSize) noise[at] = 5;
  seeds.push_back({"noise", Input(5, kNoName, noise)});
  // Under --stats (a control byte whose value divided by 96 is odd, and
  // divided by 48 even, so without --text): the classic run, JSON, CSV
  // under --top, --skip-deleted.
  for (const auto& [name, options] : {std::pair<const char*, uint8_t>{"stats-dates-and-times", 96},
                                      {"stats-json", 96 + 5 * 6},
                                      {"stats-csv-top-1", 96 + 6 * 6},
                                      {"stats-skip-deleted-utf8-name", 96 + 2 * 6 + kUtf8}})
    seeds.push_back({name, Input(5, options, Dated(5))});

  if (!WriteAll(dir, seeds)) return 1;
  // The large base seeds are built only when there is a directory for them and the first set was
  // written whole.
  if (argc == 3 && !WriteAll(argv[2], LargeBaseSeeds())) return 1;
  return 0;
}
