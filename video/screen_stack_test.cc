/*
 * Tests the whole-screen stack and the area slots on the fake platform, whose allocation counters
 * show when buffers are taken and given back. Stack tests fill the screen with one letter per
 * number, so a restored screen can be told from the others. Area tests save part of a patterned
 * screen, clear it and compare what comes back. Because the stack can be initialised only once, a
 * test that needs a second set-up calls ResetScreenStore in between.
 */
#include "video/screen_stack.h"

#include <gtest/gtest.h>

#include "tests/screen_test_support.h"

namespace {

class ScreenStackTest : public ScreenTest {
 protected:
  // A screen that shows `n`: every cell holds the letter 'A' + n.
  void ShowScreen(int n) { FillArea('A' + n, 0, 0, 24, 79, 0x10 + n); }
  // Samples two opposite corners for the letter and a middle cell for the attribute, enough to
  // tell uniformly filled screens apart.
  bool Showing(int n) const { return Char(0, 0) == 'A' + n && Char(24, 79) == 'A' + n && Attr(12, 40) == 0x10 + n; }
};

// With a count of 0 even the slot numbers that would otherwise be in range are refused, and saving
// does not allocate buffers on demand.
TEST_F(ScreenStackTest, NothingIsSavedBeforeInitialisation) {
  for (int slot : {0, 1, 3, 50, -1}) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(0, SaveScreen(slot));
    EXPECT_EQ(0, RestoreScreen(slot));
  }
  EXPECT_EQ(0, fake_.allocations);
}

TEST_F(ScreenStackTest, InitialisesOnceWithinItsLimits) {
  EXPECT_EQ(0, InitScreenStack(51));
  EXPECT_EQ(0, InitScreenStack(-1));
  EXPECT_FALSE(ScreenStack.initialised);
  EXPECT_EQ(0, fake_.allocations);

  EXPECT_EQ(1, InitScreenStack(3));
  EXPECT_TRUE(ScreenStack.initialised);
  EXPECT_EQ(3, ScreenStack.count);
  EXPECT_EQ(-1, ScreenStack.top);
  EXPECT_EQ(3, fake_.liveBlocks());

  // A second call is refused whatever its count, so the stack cannot be enlarged later; the
  // allocation total and the count both stay at 3.
  EXPECT_EQ(0, InitScreenStack(3));
  EXPECT_EQ(0, InitScreenStack(10));
  EXPECT_EQ(3, fake_.allocations);
  EXPECT_EQ(3, ScreenStack.count);
}

TEST_F(ScreenStackTest, FiftyBuffersAreTheMostAndNoneIsAccepted) {
  EXPECT_EQ(1, InitScreenStack(50));
  EXPECT_EQ(50, fake_.liveBlocks());
  // Forgets the first stack so that InitScreenStack can run again within the same test.
  ResetScreenStore();
  EXPECT_EQ(1, InitScreenStack(0));
  EXPECT_TRUE(ScreenStack.initialised);
  EXPECT_EQ(0, SaveScreen(0));
  EXPECT_EQ(0, RestoreScreen(0));
  // The call with 0 buffers counted as the initialisation, so a useful count now comes too late.
  EXPECT_EQ(0, InitScreenStack(3));
}

// Three pushes raise top from -1 to 2. A fourth would need level 3 of a stack whose levels are 0
// to 2, so it is refused and leaves both top and the screen unchanged.
TEST_F(ScreenStackTest, PushesAndPopsInReverseOrder) {
  ASSERT_EQ(1, InitScreenStack(3));
  for (int n = 0; n < 3; ++n) {
    ShowScreen(n);
    EXPECT_EQ(1, SaveScreen(0)) << n;
  }
  ShowScreen(3);
  EXPECT_EQ(0, SaveScreen(0));  // full
  EXPECT_EQ(2, ScreenStack.top);
  EXPECT_TRUE(Showing(3));
  for (int n = 2; n >= 0; --n) {
    EXPECT_EQ(1, RestoreScreen(0)) << n;
    EXPECT_TRUE(Showing(n)) << n;
  }
  // A new picture before the refused pop shows that popping an empty stack draws nothing.
  ShowScreen(4);
  EXPECT_EQ(0, RestoreScreen(0));  // empty
  EXPECT_TRUE(Showing(4));
  EXPECT_EQ(-1, ScreenStack.top);
  EXPECT_EQ(3, fake_.allocations);  // saving never allocates
}

// Slot 3 keeps screen 0 untouched throughout. Slot 1 first receives screen 1 by number, then the
// push writes screen 2 over it, because stack level 0 uses the same buffer.
TEST_F(ScreenStackTest, NumberedBuffersAreTheStackLevels) {
  ASSERT_EQ(1, InitScreenStack(3));
  ShowScreen(0);
  EXPECT_EQ(1, SaveScreen(3));
  EXPECT_EQ(0, SaveScreen(4));
  EXPECT_EQ(0, RestoreScreen(4));
  EXPECT_EQ(0, SaveScreen(-1));

  ShowScreen(1);
  EXPECT_EQ(1, SaveScreen(1));
  EXPECT_EQ(-1, ScreenStack.top);  // saving by number leaves the stack alone
  ShowScreen(2);
  EXPECT_EQ(1, SaveScreen(0));  // level 0 is buffer 1
  ShowScreen(5);
  EXPECT_EQ(1, RestoreScreen(0));
  EXPECT_TRUE(Showing(2));
  ShowScreen(5);
  // The pop lowered top but did not erase the buffer, so its contents can still be fetched by
  // number.
  EXPECT_EQ(1, RestoreScreen(1));
  EXPECT_TRUE(Showing(2));  // the pushed screen, not the one saved by number
  EXPECT_EQ(1, RestoreScreen(3));
  EXPECT_TRUE(Showing(0));
}

TEST_F(ScreenStackTest, RunningOutOfMemoryStops) {
  // The first of the three buffers is granted and the second fails, so the stop comes in the
  // middle of the set-up loop.
  fake_.failAllocationsFrom = 2;
  try {
    InitScreenStack(3);
    ADD_FAILURE() << "did not stop";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(1, e.status);
  }
  EXPECT_EQ("\a\nOut of memory.", fake_.console);

  ResetScreenStore();
  fake_.console.clear();
  // One more than the allocations made so far, so the very next request, the one in SaveArea,
  // fails.
  fake_.failAllocationsFrom = fake_.allocations + 1;
  try {
    SaveArea(0, 0, 0, 1, 1);
    ADD_FAILURE() << "did not stop";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(1, e.status);
  }
  EXPECT_EQ("\a\nOut of memory.", fake_.console);
}

TEST_F(ScreenStackTest, SaveAreaRefusesBadRectanglesAndSlots) {
  struct Case {
    const char* name;
    int slot, top, left, bottom, right, result;
  };
  const Case cases[] = {
      {"whole screen", 0, 0, 0, 24, 79, 1},
      {"one row", 1, 7, 0, 7, 79, 1},
      {"last slot", 19, 0, 0, 1, 1, 1},
      {"left equal to right", 2, 0, 5, 24, 5, 0},
      {"bottom above top", 2, 5, 0, 4, 79, 0},
      {"slot 20", 20, 0, 0, 1, 1, 0},
      {"slot -1", -1, 0, 0, 1, 1, 0},
      {"top off the screen", 2, -1, 0, 1, 1, 0},
      {"bottom off the screen", 2, 0, 0, 25, 1, 0},
      {"right off the screen", 2, 0, 0, 1, 80, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int64_t before = fake_.allocations;
    EXPECT_EQ(c.result, SaveArea(c.slot, c.top, c.left, c.bottom, c.right));
    // The expected result doubles as the expected number of new buffers: 1 for a save, 0 for a
    // refusal. A refused call must not allocate first and check later.
    EXPECT_EQ(before + c.result, fake_.allocations);
  }
}

TEST_F(ScreenStackTest, WholeScreenAreaRoundTrips) {
  FillPattern();
  ScreenImage before = Image();
  ASSERT_EQ(1, SaveArea(4, 0, 0, 24, 79));
  ClearScreen(0x1F);
  // Mode 3 draws and then releases, so the complete image, attributes included, matches while no
  // block stays live.
  EXPECT_EQ(1, RestoreArea(4, 3, 0, 0, 24, 79));
  EXPECT_EQ(before, Image());
  EXPECT_EQ(0, fake_.liveBlocks());
}

TEST_F(ScreenStackTest, RestoreAreaModes) {
  FillPattern();
  ScreenImage saved = Image();
  ASSERT_EQ(1, SaveArea(0, 3, 10, 5, 20));

  // Mode 1 (and any mode but 2 and 3) redraws and keeps the buffer.
  for (int mode : {1, 0, 7}) {
    SCOPED_TRACE(mode);
    ClearScreen(0x1F);
    EXPECT_EQ(1, RestoreArea(0, mode, 3, 10, 5, 20));
    for (int r = 3; r <= 5; ++r)
      for (int c = 10; c <= 20; ++c) ASSERT_EQ(saved[(r * kScreenColumns + c) * 2], Char(r, c));
    // Cells just above and just right of the rectangle stay blank, so the copy did not spill over
    // its edges.
    EXPECT_EQ(' ', Char(2, 10));
    EXPECT_EQ(' ', Char(3, 21));
    EXPECT_EQ(1, fake_.liveBlocks());
  }

  // The same size elsewhere takes the saved cells there.
  ClearScreen(0x1F);
  // Both rectangles are 3 rows by 11 columns. The saved corner (3, 10) lands at (10, 0), and (5,
  // 20) at (12, 10).
  EXPECT_EQ(1, RestoreArea(0, 1, 10, 0, 12, 10));
  EXPECT_EQ(saved[(3 * kScreenColumns + 10) * 2], Char(10, 0));
  EXPECT_EQ(saved[(5 * kScreenColumns + 20) * 2], Char(12, 10));

  // Mode 2 releases without drawing; the slot is then empty.
  ClearScreen(0x1F);
  ScreenImage blank = Image();
  EXPECT_EQ(1, RestoreArea(0, 2, 3, 10, 5, 20));
  EXPECT_EQ(blank, Image());
  EXPECT_EQ(0, fake_.liveBlocks());
  // Drawing and releasing are both refused once the slot is empty, so a buffer is not released
  // twice.
  EXPECT_EQ(0, RestoreArea(0, 1, 3, 10, 5, 20));
  EXPECT_EQ(0, RestoreArea(0, 2, 3, 10, 5, 20));
  EXPECT_EQ(blank, Image());

  // Mode 3 draws, then releases.
  FillPattern();
  ASSERT_EQ(1, SaveArea(0, 3, 10, 5, 20));
  ClearScreen(0x20);
  EXPECT_EQ(1, RestoreArea(0, 3, 3, 10, 5, 20));
  EXPECT_EQ(saved[(4 * kScreenColumns + 15) * 2], Char(4, 15));
  // The screen was cleared in 0x20, so finding 0x07 here shows that attributes return together
  // with the characters.
  EXPECT_EQ(0x07, Attr(4, 15));
  EXPECT_EQ(0, fake_.liveBlocks());
  EXPECT_EQ(0, RestoreArea(0, 3, 3, 10, 5, 20));
}

TEST_F(ScreenStackTest, RestoreAreaRefusesEmptySlotsAndOtherSizes) {
  FillPattern();
  ASSERT_EQ(1, SaveArea(1, 3, 10, 5, 20));
  ClearScreen(0x1F);
  ScreenImage blank = Image();
  EXPECT_EQ(0, RestoreArea(2, 1, 3, 10, 5, 20));  // never saved
  EXPECT_EQ(0, RestoreArea(1, 1, 3, 10, 6, 20));  // one row more
  EXPECT_EQ(0, RestoreArea(1, 1, 3, 10, 5, 19));  // one column less
  EXPECT_EQ(0, RestoreArea(1, 1, 0, 0, 24, 79));  // the whole screen
  EXPECT_EQ(0, RestoreArea(1, 2, 3, 10, 5, 21));  // also for releasing
  EXPECT_EQ(0, RestoreArea(1, 1, 3, 10, 5, 10));  // no longer a valid rectangle
  EXPECT_EQ(0, RestoreArea(20, 1, 3, 10, 5, 20));
  EXPECT_EQ(blank, Image());
  // None of the refusals, including the one in mode 2, has released the saved buffer.
  EXPECT_EQ(1, fake_.liveBlocks());
}

// The second save replaces the first, so one block remains live and the size check now goes by the
// second rectangle.
TEST_F(ScreenStackTest, SavingIntoAHeldSlotReleasesTheOldBuffer) {
  FillPattern();
  ASSERT_EQ(1, SaveArea(5, 0, 0, 1, 1));
  ASSERT_EQ(1, SaveArea(5, 10, 10, 12, 30));
  EXPECT_EQ(1, fake_.liveBlocks());
  ClearScreen(0x1F);
  EXPECT_EQ(0, RestoreArea(5, 1, 0, 0, 1, 1));  // the slot now holds the second rectangle
  EXPECT_EQ(1, RestoreArea(5, 3, 10, 10, 12, 30));
  // Row 11 plus column 20 is 31, and 31 % 26 = 5, so the pattern has 'f' in this cell.
  EXPECT_EQ(Image()[(11 * kScreenColumns + 20) * 2], 'a' + (11 + 20) % 26);
  EXPECT_EQ(0, fake_.liveBlocks());
}

// InitScreenStack allocates without looking at the video mode. The first save is what needs the
// screen memory, and it stops the program in mode 1.
TEST_F(ScreenStackTest, SavingLocatesTheScreen) {
  fake_.videoMode = 1;
  ASSERT_EQ(1, InitScreenStack(1));
  EXPECT_THROW(SaveScreen(0), ProgramExit);
  EXPECT_EQ("\a\nVideo must be in 80 column text mode.\n", fake_.console);
}

}  // namespace
