// The real display behind the emulated text screen (internal to platform/).
#ifndef PLATFORM_TERMINAL_H_
#define PLATFORM_TERMINAL_H_

#include <cstdint>

struct ScreenState {
  const uint8_t* cells;  // 4,000 bytes: character, attribute per cell
  int cursorRow;
  int cursorColumn;
  int cursorStart;  // scan lines as sent to the BIOS; start bit 5 hides the cursor
  int cursorEnd;
};

// Shows the screen on the terminal when standard output is one; else does
// nothing.
void TerminalPresent(const ScreenState& screen);
// Puts the terminal back as the program found it. Safe to call more than once.
void TerminalRestore();
bool TerminalKeyReady();
uint16_t TerminalReadKey();

#endif  // PLATFORM_TERMINAL_H_
