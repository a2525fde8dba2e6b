// Turning the emulated PC text screen into terminal output: code page 437
// characters as UTF-8, PC attributes as ANSI colours, and the bytes that
// bring a terminal from what it shows to what is wanted. No terminal is
// touched here, so every presenter (POSIX, Windows with VT processing) can
// share it and tests can check its bytes.
#ifndef PLATFORM_SCREEN_RENDER_H_
#define PLATFORM_SCREEN_RENDER_H_

#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "platform/terminal.h"

// What a terminal shows, as far as the presenter knows it.
struct ShownScreen {
  bool known = false;  // false: nothing is known, the next frame redraws it all
  uint8_t cells[kScreenBytes] = {};
  int cursorRow = 0;
  int cursorColumn = 0;
  bool cursorVisible = false;
  int cursorStyle = 0;  // DECSCUSR shape last sent; 0 none yet
};

// The bytes that change a terminal showing `shown` into `wanted`: the first
// frame (shown.known false) clears the terminal and draws every row; later
// frames redraw each changed row from its first to its last changed cell,
// with the cursor hidden meanwhile, and send a colour only where it changes.
// Then the cursor is placed and shaped, or hidden when its start line has
// bit 5 set, its start is below its end, or it stands off the screen (a
// hidden cursor on the screen is still placed, so that console text appears
// where the program's cursor stands). Empty when nothing changed.
std::string RenderScreenDiff(const ShownScreen& shown, const ScreenState& wanted);

// What the terminal shows once the bytes of RenderScreenDiff(*shown, wanted)
// are written.
void RecordShown(ShownScreen* shown, const ScreenState& wanted);

// The UTF-8 bytes of a code page 437 character (0x00 shows as a space, the
// control range as its PC glyphs).
std::string Cp437ToUtf8(uint8_t character);

// The code page 437 character of a Unicode code point, or -1 when it has
// none. Inverse of Cp437ToUtf8 (a space maps back to 0x20).
int Cp437FromCodePoint(uint32_t codePoint);

// The SGR sequence for a PC attribute: foreground (bit 3 bright), background,
// bit 7 blink.
std::string AttributeToSgr(uint8_t attribute);

#endif  // PLATFORM_SCREEN_RENDER_H_
