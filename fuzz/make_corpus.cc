// Writes the seed corpus of the statistics run fuzz target: small message
// headers files, each behind the board byte and the board name control byte
// (see statistics_run_check.h).
//
//   make_corpus <directory>      (the committed seeds: fuzz/corpus/statistics_run)
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "msgbase/base_builder.h"
#include "msgbase/records.h"

namespace {

// Board name control bytes.
constexpr uint8_t kNoName = 0, kAscii = 1, kUtf8 = 2, kBadUtf8 = 3, kEmptyName = 4, kLongName = 5;

// The static counter gives each header made in the program the next message number, 1 for the
// first, so adding a call shifts the numbers in later seeds. First block and block count stay 0,
// since a seed carries header records and no message text.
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

// The board byte comes first and the control byte second, then the records with nothing between
// them. Input(5, kAscii, one) gives 05 01 and the record after it. The control values above all
// lie below 6, and the check takes its option set from control / 6 % 8, so each seed here runs
// without options.
std::string Input(uint8_t board, uint8_t control, const std::string& headers) {
  return std::string(1, static_cast<char>(board)) + std::string(1, static_cast<char>(control)) + headers;
}

// A small fixed generator, so the seeds come out the same every time.
uint32_t state = 1994;
// The result comes from the upper 16 bits of the state, as the low bits of such a generator repeat
// after short cycles. From 1994 the first state is 1386155323, whose upper half is 21151, so
// Next(5) gives 1. Overflow wraps, being unsigned. `limit` must not be 0. The state is shared, so
// an extra draw anywhere changes the seeds drawn after it.
uint32_t Next(uint32_t limit) {
  state = state * 1103515245u + 12345u;
  return (state >> 16) % limit;
}

// Mixed picks from this table with Next(10), so the literal there must follow the number of
// entries. The entries differ in letter case, in a leading "Re:" and in length, and one is empty.
const char* const kSubjects[] = {"Hello", "Re: Hello", "re: hello world", "HELLO", "Modem help",
                                 "RE: Modem help needed", "For sale", "", "a", "ab"};
// Mixed draws both names with Next(8), which must match the number of entries here.
const char* const kNames[] = {"Ann Carter", "ann carter", "ANN", "Bob", "Sysop", "SYSOP", "", "All"};

// `count` headers, most on `board`, some on its neighbours, texts from
// small sets so that counts, ties and prefix chains arise.
std::string Mixed(int board, int count) {
  std::string headers;
  for (int i = 0; i < count; ++i) {
    // About one header in five goes to the next board number. The modulo keeps that number within
    // 1 to 255: board 5 gives 6, and board 255 gives 1 rather than 256, which would not fit the
    // board byte.
    int on = Next(5) == 0 ? (board % 255) + 1 : board;
    // About one header in four gets attribute 1, the deleted bit, so totals with and without
    // deleted messages differ.
    headers += Header(on, kNames[Next(8)], kNames[Next(8)], kSubjects[Next(10)], Next(4) == 0 ? 1 : 0);
  }
  return headers;
}

// A header whose three length bytes are `length`, over fields of `fill`.
std::string Damaged(int board, uint8_t length, char fill) {
  // The whole record is filled first, so the fill also lands in the attribute byte: 'q' (0x71) has
  // the deleted bit set, 'x' (0x78) has not. The board and length bytes must be written after the
  // fill, or it would overwrite them.
  std::string h(kMessageHeaderSize, fill);
  h[kHeaderBoardOffset] = static_cast<char>(board);
  // A field's size includes its length byte, so a length equal to kNameFieldSize already claims
  // one character more than the field can hold.
  h[kHeaderToNameOffset] = static_cast<char>(length);
  h[kHeaderFromNameOffset] = static_cast<char>(length);
  h[kHeaderSubjectOffset] = static_cast<char>(length);
  return h;
}

bool Write(const std::string& directory, const std::string& name, const std::string& bytes) {
  std::string path = directory + "/" + name;
  // Binary mode keeps a 0x0A byte in a record from becoming two bytes on Windows.
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose stands first in the condition so that the file is closed even after a short write. Its
  // result counts too, because buffered bytes may fail to reach the disk only at that point.
  return std::fclose(file) == 0 && ok;
}

}  // namespace

// Returns 2 for a wrong argument count, 1 at the first file that cannot be written and 0 when all
// are. The directory must exist already, since fopen does not create it. After a failure the seeds
// written so far stay there.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_corpus <directory>\n");
    return 2;
  }
  const std::string dir = argv[1];
  // `name` becomes the file name as it stands, so two seeds of one name would leave only the later
  // one on disk.
  struct Seed {
    const char* name;
    std::string bytes;
  };
  // Used whole in several seeds, and cut short in others to end the input in the middle of a
  // record.
  const std::string one = Header(5, "All", "Ann", "Hello");
  // The seed at capacity uses these texts as they are and again with one character added, which
  // MakeHeader cuts off.
  const std::string longSubject(72, 'S'), longName(35, 'N');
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
           // 37 and 50 share no factor, so the 50 topics each occur once but out of order: 0, 37,
           // 24, 11 and so on. The sender repeats every 17 messages, so names 0 to 15 occur three
           // times and name 16 twice.
           std::string t = "Topic " + std::to_string((i * 37) % 50);
           headers += Header(5, t, "Name " + std::to_string(i % 17), t);
         }
         return Input(5, kNoName, headers);
       }()},
  };
  // Bytes with no structure but board bytes of 5 here and there.
  std::string noise;
  // Six records' worth of bytes. They are drawn after the list above is built, so they depend on
  // how many draws Mixed has made.
  for (int i = 0; i < 6 * static_cast<int>(kMessageHeaderSize); ++i) noise += static_cast<char>(Next(256));
  // Steps of two records put board 5 into the first, third and fifth record. The others keep their
  // random board byte.
  for (size_t at = kHeaderBoardOffset; at < noise.size(); at += 2 * kMessageHeaderSize) noise[at] = 5;
  seeds.push_back({"noise", Input(5, kNoName, noise)});

  for (const Seed& seed : seeds) {
    if (!Write(dir, seed.name, seed.bytes)) {
      std::fprintf(stderr, "make_corpus: cannot write %s/%s\n", dir.c_str(), seed.name);
      return 1;
    }
  }
  std::printf("%zu seeds written to %s\n", seeds.size(), dir.c_str());
  return 0;
}
