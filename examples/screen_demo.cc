// Shows the text screen library on the terminal: the four box styles, a box
// growing from its centre with dividers inside, a digit field, a
// word-wrapped paragraph and a boxed press-any-key message. After the key
// the screen is back as it was; a second key ends the demo.
#include "console/delay.h"
#include "video/boxes.h"
#include "video/screen.h"
#include "video/screen_messages.h"

namespace {

constexpr int kDesk = 0x17;     // light grey on blue
constexpr int kTitle = 0x1F;    // white on blue
constexpr int kPanel = 0x1E;    // yellow on blue
constexpr int kPaper = 0x3F;    // white on cyan
constexpr int kStatus = 0x70;   // black on light grey
constexpr int kWarning = 0x4F;  // white on red
constexpr int kDimmed = 0x08;   // dark grey on black

void DrawStyles() {
  const char* labels[4] = {"1 single lines", "2 double lines", "3 double/single", "4 single/double"};
  for (int style = 1; style <= 4; ++style) {
    int left = (style - 1) * 20;
    DrawBox(style, 2, left, 6, left + 18, kTitle, 0);
    PutString(4, left + 2, labels[style - 1], kTitle);
  }
}

void DrawPanel() {
  DrawBox(2, 8, 0, 16, 38, kPanel, 1);
  DrawHLine(4, 11, 0, 38, kPanel);  // its ends join the double sides
  DrawVLine(4, 8, 19, 11, kPanel);  // its ends join the top line and the divider
  PutString(9, 3, "Growing box", kPanel);
  PutString(9, 22, "Dividers", kPanel);
  PutString(13, 3, "Digit field:", kPanel);
  char field[] = "4 2  ";
  PutDigitField(field, 5, 13, 16, kPanel);
}

void DrawParagraph() {
  FillArea(' ', 8, 40, 16, 78, kPaper);
  DrawBox(1, 8, 40, 16, 78, kPaper, 0);
  PutWrapped(
      "Text is wrapped word by word into the area given, and runs of    spaces "
      "count as one. Every row is blanked before its words are written.",
      34, 9, 42, kPaper);
}

}  // namespace

int main() {
  SetCursorShape(0);
  ClearScreen(kDesk);
  PutString(0, 2, "Screen library demo: measuring the delay loop...", kTitle);
  CalibrateDelay();
  ClearScreen(kDesk);
  PutString(0, 2, "Screen library demo", kTitle);
  DrawStyles();
  DrawPanel();
  DrawParagraph();
  PutString(24, 0, "                                                                                ", kStatus);
  PutString(24, 2, "All drawn.", kStatus);
  KeyMessage("Boxes, dividers and wrapped text are drawn", 18, 0, kDimmed, kWarning, 1);
  PutString(24, 2, "Screen restored. Press any key to end.", kStatus);
  SetCursorShape(1);
  SetCursorPos(24, 41);
  WaitKey();
  return 0;
}
