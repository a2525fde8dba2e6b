#include "platform/terminal_keys.h"

#include "platform/screen_render.h"

namespace {

constexpr unsigned char kEscape = 0x1B;
constexpr size_t kLongestSequence = 16;

// Scan codes of the US layout for the characters 0x20 to 0x7E.
const uint8_t kScanCodes[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  //  !"#$%&'()*+,-./
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 0-9 :;<=>?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // @A-O
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // P-Z [\]^_
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // `a-o
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // p-z {|}~
};

uint16_t WithScan(unsigned char character) {
  return static_cast<uint16_t>(kScanCodes[character - 0x20] << 8 | character);
}

uint16_t ControlKey(unsigned char c) {
  switch (c) {
    case 0x00: return 0x0300;  // Ctrl-@
    case 0x08: return 0x0E08;  // Backspace
    case 0x09: return 0x0F09;  // Tab
    case 0x0A:                 // a line end from a pipe or Ctrl-J
    case 0x0D: return kKeyEnter;
    case 0x1C: return 0x2B1C;
    case 0x1D: return 0x1B1D;
    case 0x1E: return 0x071E;
    case 0x1F: return 0x0C1F;
    default: return static_cast<uint16_t>(kScanCodes['a' + c - 1 - 0x20] << 8 | c);  // Ctrl-A to Ctrl-Z
  }
}

// The key of ESC [ <number> ~.
uint16_t TildeKey(int number) {
  switch (number) {
    case 1:
    case 7: return 0x4700;  // Home
    case 2: return 0x5200;  // Insert
    case 3: return 0x5300;  // Delete
    case 4:
    case 8: return 0x4F00;  // End
    case 5: return 0x4900;  // Page Up
    case 6: return 0x5100;  // Page Down
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return static_cast<uint16_t>((0x3B + number - 11) << 8);  // F1-F5
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return static_cast<uint16_t>((0x40 + number - 17) << 8);  // F6-F10
    case 23: return 0x8500;                                            // F11
    case 24: return 0x8600;                                            // F12
    default: return 0;
  }
}

// The key of the final letter of ESC [ ... or ESC O ...
uint16_t LetterKey(unsigned char final) {
  switch (final) {
    case 'A': return kKeyUp;
    case 'B': return kKeyDown;
    case 'C': return kKeyRight;
    case 'D': return kKeyLeft;
    case 'H': return 0x4700;
    case 'F': return 0x4F00;
    case 'P': return 0x3B00;  // F1 to F4
    case 'Q': return 0x3C00;
    case 'R': return 0x3D00;
    case 'S': return 0x3E00;
    case 'Z': return 0x0F00;  // Shift-Tab
    default: return 0;
  }
}

size_t DecodeEscape(const unsigned char* bytes, size_t size, bool more, uint16_t* key) {
  if (size == 1) {
    if (more) return 0;
    *key = kKeyEscape;
    return 1;
  }
  if (bytes[1] == 'O') {
    if (size < 3) {
      if (more) return 0;
      *key = kKeyEscape;
      return 1;
    }
    *key = LetterKey(bytes[2]);
    return 3;
  }
  if (bytes[1] != '[') {
    *key = kKeyEscape;  // the next byte is a key of its own
    return 1;
  }
  size_t i = 2;
  int number = 0;
  bool firstParameter = true;
  while (i < size && i < kLongestSequence && bytes[i] >= 0x20 && bytes[i] <= 0x3F) {
    if (bytes[i] == ';') firstParameter = false;  // modifiers are not told apart
    if (firstParameter && bytes[i] >= '0' && bytes[i] <= '9') number = number * 10 + (bytes[i] - '0');
    ++i;
  }
  if (i == size) {
    if (more) return 0;
    *key = kKeyEscape;
    return 1;
  }
  if (i == kLongestSequence || bytes[i] < 0x40 || bytes[i] > 0x7E) {
    *key = 0;  // not a sequence of any key: drop what was read of it
    return i;
  }
  *key = bytes[i] == '~' ? TildeKey(number) : LetterKey(bytes[i]);
  return i + 1;
}

size_t DecodeUtf8(const unsigned char* bytes, size_t size, bool more, uint16_t* key) {
  unsigned char lead = bytes[0];
  size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  if (lead >= 0xE0 && lead <= 0xEF) length = 3;
  if (lead >= 0xF0 && lead <= 0xF4) length = 4;
  if (length == 0) {
    *key = 0;
    return 1;
  }
  if (size < length) {
    for (size_t i = 1; i < size; ++i) {
      if ((bytes[i] & 0xC0) != 0x80) {
        *key = 0;
        return 1;
      }
    }
    if (more) return 0;
    *key = 0;
    return 1;
  }
  uint32_t codePoint = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((bytes[i] & 0xC0) != 0x80) {
      *key = 0;
      return 1;
    }
    codePoint = codePoint << 6 | (bytes[i] & 0x3F);
  }
  const uint32_t kShortest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (codePoint < kShortest[length]) {  // an overlong form is no character
    *key = 0;
    return length;
  }
  int character = Cp437FromCodePoint(codePoint);
  *key = character > 0x7F ? static_cast<uint16_t>(character) : 0;
  return length;
}

}  // namespace

size_t DecodeTerminalKey(const unsigned char* bytes, size_t size, bool more, uint16_t* key) {
  if (size == 0) return 0;
  unsigned char c = bytes[0];
  if (c == kEscape) return DecodeEscape(bytes, size, more, key);
  if (c < 0x20) {
    *key = ControlKey(c);
    return 1;
  }
  if (c < 0x7F) {
    *key = WithScan(c);
    return 1;
  }
  if (c == 0x7F) {
    *key = 0x0E08;  // the Backspace key of most terminals
    return 1;
  }
  return DecodeUtf8(bytes, size, more, key);
}
