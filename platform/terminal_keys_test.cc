/*
 * Feeds byte strings to the key decoder and checks both results: how many bytes the first key
 * takes and which BIOS code it gets. The first test decodes with no further input expected, so
 * each case must be settled at once; the second covers unfinished sequences, first while more may
 * come and then when given up on.
 */
#include "platform/terminal_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Decoded {
  size_t used;
  uint16_t key;
};

Decoded Decode(const std::string& bytes, bool more) {
  // 0xFFFF marks a key that was never stored, which 0, the code for dropped bytes, could not show.
  uint16_t key = 0xFFFF;
  size_t used = DecodeTerminalKey(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), more, &key);
  return {used, key};
}

TEST(DecodeTerminalKey, MapsKeysToBiosCodes) {
  struct Case {
    const char* name;
    std::string bytes;
    size_t used;
    uint16_t key;
  };
  // Only the first key counts, so "zq" uses 1 byte. In ESC [ 1 ; 5 A the modifier 5 is ignored but
  // its bytes are taken. The overlong E0 83 A9 would give 0xE9, e acute, yet it is below 0x800,
  // the least value for three bytes, so all three are dropped.
  const Case cases[] = {
      {"a", "a", 1, 0x1E61},
      {"A", "A", 1, 0x1E41},
      {"z and more", "zq", 1, 0x2C7A},
      {"1", "1", 1, 0x0231},
      {"0", "0", 1, 0x0B30},
      {"space", " ", 1, 0x3920},
      {"?", "?", 1, 0x353F},
      {"~", "~", 1, 0x297E},
      {"Enter", "\r", 1, kKeyEnter},
      {"line feed from a pipe", "\n", 1, kKeyEnter},
      {"Tab", "\t", 1, 0x0F09},
      {"Backspace as DEL", "\x7F", 1, 0x0E08},
      {"Backspace as BS", "\x08", 1, 0x0E08},
      {"Ctrl-A", "\x01", 1, 0x1E01},
      {"Ctrl-C", "\x03", 1, 0x2E03},
      {"Ctrl-Z", "\x1A", 1, 0x2C1A},
      {"Escape with nothing after", "\x1b", 1, kKeyEscape},
      {"Escape then a key", "\x1bx", 1, kKeyEscape},
      {"up", "\x1b[A", 3, kKeyUp},
      {"down", "\x1b[B", 3, kKeyDown},
      {"right", "\x1b[C", 3, kKeyRight},
      {"left", "\x1b[D", 3, kKeyLeft},
      {"up, application mode", "\x1bOA", 3, kKeyUp},
      {"left, application mode", "\x1bOD", 3, kKeyLeft},
      {"Ctrl-up", "\x1b[1;5A", 6, kKeyUp},
      {"Home", "\x1b[H", 3, 0x4700},
      {"End", "\x1b[4~", 4, 0x4F00},
      {"Page Down", "\x1b[6~", 4, 0x5100},
      {"Delete", "\x1b[3~", 4, 0x5300},
      {"F1", "\x1bOP", 3, 0x3B00},
      {"F5", "\x1b[15~", 5, 0x3F00},
      {"F10", "\x1b[21~", 5, 0x4400},
      {"F12", "\x1b[24~", 5, 0x8600},
      {"unknown sequence dropped", "\x1b[99~", 5, 0},
      {"e acute", "\xC3\xA9", 2, 0x0082},
      {"pound sign", "\xC2\xA3", 2, 0x009C},
      {"full block", "\xE2\x96\x88", 3, 0x00DB},
      {"euro sign has no character", "\xE2\x82\xAC", 3, 0},
      {"overlong form dropped", "\xE0\x83\xA9", 3, 0},
      {"stray continuation byte", "\xA9x", 1, 0},
      {"broken sequence", "\xC3x", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Decoded d = Decode(c.bytes, false);
    EXPECT_EQ(c.used, d.used);
    EXPECT_EQ(c.key, d.key);
  }
}

TEST(DecodeTerminalKey, WaitsForTheRestOfASequence) {
  for (std::string start : {"\x1b", "\x1b[", "\x1bO", "\x1b[1;5", "\xE2\x96"}) {
    SCOPED_TRACE(start);
    Decoded d = Decode(start, true);
    EXPECT_EQ(0u, d.used);
    EXPECT_EQ(0xFFFF, d.key);
  }
  // Given up on: the Escape key, the rest decoded on its own.
  EXPECT_EQ(1u, Decode("\x1b[", false).used);
  // Only the Escape byte is taken; the bracket stays for the next call.
  EXPECT_EQ(kKeyEscape, Decode("\x1b[", false).key);
  EXPECT_EQ(1u, Decode("\xE2\x96", false).used);
  // A cut-off character gives no key, and just its lead byte is dropped.
  EXPECT_EQ(0, Decode("\xE2\x96", false).key);
  // Empty input returns 0 even with `more` false, so a caller's loop must stop on empty input
  // itself.
  EXPECT_EQ(0u, Decode("", false).used);
}

}  // namespace
