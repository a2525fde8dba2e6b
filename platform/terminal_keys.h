// Keys typed on a terminal, as bytes in raw mode, turned into BIOS key codes
// (character in the low byte, scan code in the high byte), so that any
// presenter that reads VT input can share it.
#ifndef PLATFORM_TERMINAL_KEYS_H_
#define PLATFORM_TERMINAL_KEYS_H_

#include <cstddef>
#include <cstdint>

// BIOS codes of the keys that programs most often test for.
constexpr uint16_t kKeyEnter = 0x1C0D;
constexpr uint16_t kKeyEscape = 0x011B;
constexpr uint16_t kKeyUp = 0x4800;
constexpr uint16_t kKeyDown = 0x5000;
constexpr uint16_t kKeyLeft = 0x4B00;
constexpr uint16_t kKeyRight = 0x4D00;

// Decodes the first key of bytes[0, size). Returns the number of bytes it
// takes and stores its code in *key, 0 for bytes that stand for no PC key
// (the caller drops them). Returns 0, storing nothing, when the bytes may be
// the start of a longer sequence and `more` says further bytes may follow;
// with `more` false a lone Escape is the Escape key. Keys of the US layout
// get their scan codes; other characters that code page 437 has arrive as
// that character with scan code 0.
size_t DecodeTerminalKey(const unsigned char* bytes, size_t size, bool more, uint16_t* key);

#endif  // PLATFORM_TERMINAL_KEYS_H_
