// Test support for the screen routines: a fresh fake platform with every
// piece of program-wide screen state reset, and readers for its cells.
#ifndef TESTS_SCREEN_TEST_SUPPORT_H_
#define TESTS_SCREEN_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "console/delay.h"
#include "platform/fake_platform.h"
#include "video/screen.h"
#include "video/screen_stack.h"

using ScreenImage = std::array<uint8_t, kScreenBytes>;

// Keeps a copy of the colour screen each time a key is polled for, so a test
// can see what stood on the screen while a routine waited for its key.
class WatchingPlatform : public FakePlatform {
 public:
  std::vector<ScreenImage> screensAtKeyPoll;
  bool KeyReady() override {
    ScreenImage image;
    std::memcpy(image.data(), colour, kScreenBytes);
    screensAtKeyPoll.push_back(image);
    return FakePlatform::KeyReady();
  }
};

class ScreenTest : public ::testing::Test {
 protected:
  ScreenTest() { ResetAll(); }
  ~ScreenTest() override { ResetAll(); }

  static void ResetAll() {
    ResetScreenBase();
    ResetScreenStore();
    ResetDelayFactor();
  }

  static const uint8_t* CellOf(const uint8_t* cells, int row, int column) {
    return cells + (row * kScreenColumns + column) * 2;
  }
  uint8_t Char(int row, int column) const { return CellOf(fake_.colour, row, column)[0]; }
  uint8_t Attr(int row, int column) const { return CellOf(fake_.colour, row, column)[1]; }
  // Characters of `row` from `left` to `right`.
  std::string Text(int row, int left, int right) const {
    std::string text;
    for (int c = left; c <= right; ++c) text += static_cast<char>(Char(row, c));
    return text;
  }
  // Fills the colour screen with a pattern that no routine writes: each
  // cell a letter from its position, attribute 0x07.
  void FillPattern() {
    for (int r = 0; r < kScreenRows; ++r)
      for (int c = 0; c < kScreenColumns; ++c) {
        uint8_t* cell = fake_.colour + (r * kScreenColumns + c) * 2;
        cell[0] = static_cast<uint8_t>('a' + (r + c) % 26);
        cell[1] = 0x07;
      }
  }
  ScreenImage Image() const {
    ScreenImage image;
    std::memcpy(image.data(), fake_.colour, kScreenBytes);
    return image;
  }

  WatchingPlatform fake_;
};

#endif  // TESTS_SCREEN_TEST_SUPPORT_H_
