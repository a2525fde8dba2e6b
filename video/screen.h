// Direct access to the 80-column PC text screen: finding screen memory,
// the hardware cursor, BIOS scrolling, waiting for a key, and writing cells
// (character byte, then attribute byte) straight into screen memory.
//
// Rows run 0 to 24, columns 0 to 79; cell (r, c) is at byte (r * 80 + c) * 2
// of screen memory. Rectangles include both corners. Characters and
// attributes are ints of which the low byte is stored. Drawing operations
// return 1 when done and 0 when they refuse an argument; a refused call
// changes nothing and does not locate the screen.
#ifndef VIDEO_SCREEN_H_
#define VIDEO_SCREEN_H_

#include <cstdint>

// The first cell of screen memory; null until the first screen access calls
// LocateScreen, never cleared after.
extern uint8_t* ScreenBase;

// The current BIOS video mode, 0 to 255.
int GetVideoMode();

// Sets ScreenBase for modes 2 and 3 (colour memory) and 7 (monochrome
// memory) and returns it. In any other mode prints
// "\a\nVideo must be in 80 column text mode.\n" and stops with status 1.
uint8_t* LocateScreen();

// Moves the cursor of page 0; no range check (a cursor off the screen is not
// shown).
void SetCursorPos(int row, int column);

// Shape 0 hidden, 1 underline, 2 block, in the scan lines of a colour or a
// monochrome screen. Returns 0 for any other shape.
int SetCursorShape(int shape);

// Scroll the window by `lines` (0 blanks it all), blank lines coming in with
// `attribute`. Refused: a corner off the screen, right not greater than
// left, bottom above top, lines negative or over 23. Does not locate the
// screen.
int ScrollUp(int top, int left, int bottom, int right, int lines, int attribute);
int ScrollDown(int top, int left, int bottom, int right, int lines, int attribute);

// Waits for a keystroke and returns its BIOS code: character in the low
// byte (0 for extended keys), scan code in the high byte.
uint16_t WaitKey();

int PutChar(int row, int column, int character, int attribute);

// Writes the text's bytes, up to its terminator, into successive cells from
// (row, column), going on at column 0 of the next row after column 79. Stops
// at the last cell (24, 79): the rest of a longer text is not written. The
// cursor does not move.
int PutString(int row, int column, const char* text, int attribute);

// Sets the attribute of every cell of the rectangle, characters kept.
// Refused: a corner off the screen or right not greater than left. A bottom
// above the top changes nothing and returns 1.
int SetAreaAttr(int top, int left, int bottom, int right, int attribute);

// Writes the character and attribute into every cell of the rectangle; a
// single row or column is accepted. Refused: a corner off the screen, bottom
// above top or right left of left.
int FillArea(int character, int top, int left, int bottom, int right, int attribute);
int ClearArea(int top, int left, int bottom, int right, int attribute);  // FillArea with spaces
void ClearScreen(int attribute);

// Forgets ScreenBase, so that the next screen access locates the screen of
// the platform now in use (for tests).
void ResetScreenBase();

// ScreenBase, located first when it is still null (for the other screen
// modules).
uint8_t* ScreenCells();

#endif  // VIDEO_SCREEN_H_
