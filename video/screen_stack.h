// Saving screen contents and bringing them back: the ScreenStack of whole
// screens (pushed and popped, or kept by number) and twenty AreaSlots that
// each hold one saved rectangle. Saved cells are character byte, then
// attribute byte, rows top to bottom, each row left to right.
#ifndef VIDEO_SCREEN_STACK_H_
#define VIDEO_SCREEN_STACK_H_

#include <cstdint>

constexpr int kMaxScreenBuffers = 50;
constexpr int kAreaSlotCount = 20;

struct ScreenSaveStack {
  uint8_t* buffers[kMaxScreenBuffers];  // buffer k (from 1) at buffers[k - 1], 4,000 bytes each
  int count;                            // buffers allocated, 0 until initialised
  int top;                              // highest stack level in use, -1 when empty
  bool initialised;                     // set once by InitScreenStack, never cleared
};
extern ScreenSaveStack ScreenStack;  // stack level i uses buffer i + 1

struct AreaSlot {
  uint8_t* buffer;               // null when empty or released
  int top, left, bottom, right;  // the rectangle saved in buffer
};
extern AreaSlot AreaSlots[kAreaSlotCount];

// Allocates `count` whole-screen buffers (0 to 50) once, with an empty stack.
// Returns 0 and allocates nothing when already initialised or for a count
// out of range. When the heap runs out prints "\a\nOut of memory." and stops
// with status 1.
int InitScreenStack(int count);

// Slot 0 pushes a copy of the screen; slot k (1 to count) copies the screen
// into buffer k, which is also the buffer of stack level k - 1. Refused: no
// buffers, slot out of range, or a push onto a full stack.
int SaveScreen(int slot);

// Slot 0 copies the top level back to the screen and pops it; slot k copies
// buffer k back. Refused: no buffers, slot out of range, or a pop of an empty
// stack.
int RestoreScreen(int slot);

// Saves the rectangle in `slot` (0 to 19) in a buffer sized to it, releasing
// the buffer the slot held before. Refused: a corner off the screen, bottom
// above top, right not greater than left. When the heap runs out prints
// "\a\nOut of memory." and stops with status 1.
int SaveArea(int slot, int top, int left, int bottom, int right);

// Mode 2 releases the slot's buffer; mode 3 copies the saved cells into the
// rectangle and then releases the buffer; any other mode copies them and
// keeps the buffer. The rectangle may lie elsewhere, but must have the size
// saved. Refused as SaveArea, and also for a slot that holds nothing (never
// saved or released) or a rectangle of another width or height.
int RestoreArea(int slot, int mode, int top, int left, int bottom, int right);

// Forgets the stack and the slots without releasing their buffers (the
// platform that gave them out frees them), for tests.
void ResetScreenStore();

#endif  // VIDEO_SCREEN_STACK_H_
