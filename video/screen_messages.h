// Short texts on the text screen: digit fields, word-wrapped paragraphs,
// press-any-key messages that put the screen back afterwards, and the
// severe-error stop. Positions and attributes as for the screen routines
// (rows 0 to 24, columns 0 to 79, PC text attributes).
#ifndef VIDEO_SCREEN_MESSAGES_H_
#define VIDEO_SCREEN_MESSAGES_H_

// Makes the first `length` bytes of `text` a right-justified, zero-filled
// digit field (non-digits become zeros in front of the digits, which keep
// their order), then writes the whole text with PutString. Returns
// PutString's result; the field is tidied also when the position is refused.
// REQUIRES: text holds at least `length` bytes and a terminator at `length`
// or later.
int PutDigitField(char* text, int length, int row, int column, int attribute);

// Shows `text` word-wrapped into the area `width` columns wide from (row,
// column); runs of spaces count as one. Each row that a word opens is first
// blanked one cell wider than the area on both sides. A word wider than the
// area opens a new row and runs past the area's right edge. Texts and words
// of any length are handled in full. An empty text, like a text of one
// space, blanks the first row's area and returns 1. Places the cursor at
// (row, column).
// Returns the number of rows used; 0 when the text runs past row 24 (the rows
// written stay) or when refused, drawing nothing: width below 2 or above 80,
// row or column off the screen, column + width above 78.
int PutWrapped(const char* text, int width, int row, int column, int attribute);

// Shows `text` followed by ".  Press any key...", rings the bell on standard
// output, waits for a key and puts every screen cell back as it was; the
// cursor stays at the start of the message. Plain form (boxed 0): the message
// at (row, column). Boxed form (boxed not 0): the whole screen first takes
// the attribute `backdrop` unless it is 0, then the message stands in a
// double frame over rows row to row + 4, columns 5 to 76, at (row + 2, 8).
// Initialises the ScreenStack with 3 buffers when no one has.
// Returns 1 after the key. Returns 0 and draws nothing when row is off the
// screen, the boxed form starts below row 20, the message exceeds 70
// characters, the plain form has a negative column or reaches beyond column
// 78, or the screen stack has no free level to save the screen in.
int KeyMessage(const char* text, int row, int column, int backdrop, int attribute, int boxed);

// Blanks the screen in `attribute`, puts the cursor at (0, 0), prints
// "Severe Error:  <message>\n\a" and stops with status 1.
[[noreturn]] void SevereError(const char* message, int attribute);

#endif  // VIDEO_SCREEN_MESSAGES_H_
