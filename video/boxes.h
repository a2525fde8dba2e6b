// Frames and divider lines in code page 437 line-drawing characters.
//
// Box styles: 1 single lines, 2 double lines, 3 double horizontal with
// single vertical sides, 4 single horizontal with double vertical sides.
// Divider styles: 1 single, 2 double, 3 single with end pieces that join
// single-line sides, 4 double with end pieces that join double-line sides.
#ifndef VIDEO_BOXES_H_
#define VIDEO_BOXES_H_

// Draws the frame of the box (top, left)-(bottom, right); the cells inside
// stay as they are. With explode 1 the box grows from its centre instead, one
// row up and down and three columns left and right a frame, each frame
// blanked inside and followed by Delay(3); the finished box is blank inside.
// Refused (nothing drawn, no delay): style outside 1 to 4, explode other than
// 0 or 1, a corner off the screen, bottom not below top, right not right of
// left.
int DrawBox(int style, int top, int left, int bottom, int right, int attribute, int explode);

// A divider on `row` from left to right, both included. Refused: style
// outside 1 to 4, row or a column off the screen, right not right of left.
int DrawHLine(int style, int row, int left, int right, int attribute);

// A divider in `column` from top to bottom, both included. Refused: style
// outside 1 to 4, column or a row off the screen, bottom not below top.
int DrawVLine(int style, int top, int column, int bottom, int attribute);

#endif  // VIDEO_BOXES_H_
