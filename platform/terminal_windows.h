// Keys of the Windows console as the BIOS keyboard service gives them
// (internal to platform/).
#ifndef PLATFORM_TERMINAL_WINDOWS_H_
#define PLATFORM_TERMINAL_WINDOWS_H_

#include <cstdint>

// One key press as the console reports it: the keyboard's scan code, the
// character it types as a Unicode code point (0 for a key without one, such
// as an arrow) and whether the key is a modifier alone (Shift, Ctrl, Alt, a
// lock).
struct ConsoleKey {
  uint16_t scanCode;
  uint32_t character;
  bool modifierOnly;
};

// The BIOS key code (scan code high, character low) of `key`, as INT 16h
// function 00h returns it: Enter 0x1C0D, Escape 0x011B, 'a' 0x1E61, the up
// arrow 0x4800, and a letter outside ASCII as its code page 437 character.
// 0 for a key that gives no code: a modifier alone, or a character that code
// page 437 does not have.
uint16_t BiosKeyCode(const ConsoleKey& key);

#endif  // PLATFORM_TERMINAL_WINDOWS_H_
