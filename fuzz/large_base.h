// A large message base described in a few bytes, for the fuzz target that
// reaches the count of thousands of headers, every format and every option.
// The description is expanded deterministically into MSGHDR.BBS, the
// arguments of one run, and what an independent count of the expanded
// headers says the report must hold.
//
// The description (bytes beyond the input's end read as 0):
//   byte 0      the chosen board, passed as its decimal text (0 is refused)
//   byte 1      options, one bit each: 0 --top, 1 --skip-deleted,
//               2 --strip-re, 3 --utf8, 4 --since 1995-06-15,
//               5 --until 2005-03-31, 6 --boards, 7 a bulletin
//   byte 2      bits 0-1 the format: text, csv, json, html (--format is
//               passed for all but text); under byte 1's bit 7 the bulletin:
//               --format ansi, --format avatar, --ansi-plain, --format ansi;
//               the value divided by 4 selects the board name argument as
//               FuzzBoardName does
//   byte 3      N of --top N (0 is refused)
//   bytes 4-6   the header count, 24 bits little-endian, modulo 70,001
//   byte 7      other boards: 0 to 7, on the boards after the chosen one
//               (board 0 among them where they wrap past 255)
//   byte 8      the chosen board's share of the headers, in 256ths (255: all)
//   byte 9      distinct subjects: the value plus one, times 1, 8 or 64 by
//               byte 10's bits 6-7 (0 and 3: 1), so 1 to 16,384
//   byte 10     distinct names of each list: bits 0-4 plus one, times 32
//               when bit 5 is set, so 1 to 1,024
//   byte 11     text lengths: the shortest, modulo the capacity plus one
//   byte 12     text lengths: the longest is the shortest plus this, at most
//               the capacity
//   byte 13     the share of damaged length bytes (any value, most above the
//               capacity), in 256ths
//   byte 14     the share of headers marked deleted, in 256ths
//   byte 15     the share of dates outside the period, in 256ths
//   byte 16     the share of dates that cannot be read, in 256ths
//   byte 17     the share of the period's first and last days and the days
//               just outside it, in 256ths
//   bytes 18-19 the seed
//   bytes 20..  the bytes the texts are drawn from; without any, letters
// The rest of the headers' dates lie well inside the period.
#ifndef FUZZ_LARGE_BASE_H_
#define FUZZ_LARGE_BASE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

inline constexpr size_t kLargeBaseDescriptionSize = 20;
inline constexpr uint64_t kLargeBaseMostHeaders = 70000;

enum class LargeBaseFormat { kText, kCsv, kJson, kHtml, kAnsi, kAvatar, kAnsiPlain };

struct LargeBase {
  std::vector<std::string> args;  // the run's arguments after the program's name
  std::string headers;            // MSGHDR.BBS
  // What the run must end with: 3 for refused options, 2 for board 0, else 0.
  int status = 0;

  LargeBaseFormat format = LargeBaseFormat::kText;
  bool boards = false;  // --boards
  bool utf8 = false;
  std::optional<uint64_t> top;
  bool period = false;  // --since or --until

  // The independent count. For one board: the headers that count under the
  // options, and those of the board left out for want of a date.
  uint64_t messages = 0;
  uint64_t undated = 0;
  // The distinct texts of each list, where they follow from the texts alone:
  // when no folded text (A to Z as a to z) begins another, each is one node.
  // None under --strip-re for subjects, or when one text begins another.
  std::optional<uint64_t> subjects, authors, recipients;
  // Under --boards: by board byte, the headers that count and the deleted
  // ones among them; the undated of every board.
  uint64_t boardHeaders[256] = {};
  uint64_t boardDeleted[256] = {};
};

// Expands the description in `data`; any bytes give a base.
LargeBase ExpandLargeBase(const uint8_t* data, size_t size);

// The description's bytes for the fields above, for the seed corpus and the
// tests; `pool` follows them.
struct LargeBaseDescription {
  uint8_t board = 5;
  uint8_t options = 0;
  uint8_t formatAndName = 0;
  uint8_t top = 10;
  uint32_t headers = 5000;
  uint8_t otherBoards = 1;
  uint8_t share = 192;
  uint8_t subjects = 40;
  uint8_t names = 20;  // with the subjects' multiplier in bits 6-7
  uint8_t shortest = 4;
  uint8_t longer = 30;
  uint8_t damaged = 0;
  uint8_t deleted = 16;
  uint8_t outside = 0;
  uint8_t unreadable = 0;
  uint8_t edges = 0;
  uint16_t seed = 1;
  std::string pool;
  std::string Bytes() const;
};

#endif  // FUZZ_LARGE_BASE_H_
