#include "console/delay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "platform/fake_platform.h"

namespace {

struct StopReading {};

class DelayTest : public ::testing::Test {
 protected:
  DelayTest() { ResetDelayFactor(); }
  ~DelayTest() override { ResetDelayFactor(); }

  // A clock that shows `start` for `waitReads` reads, then start + 1 for
  // `secondReads` reads, then start + 2 for ever.
  void ScriptClock(int64_t start, int64_t waitReads, int64_t secondReads) {
    fake_.clockSource = [=](int64_t index) -> int64_t {
      if (index < waitReads) return start;
      if (index < waitReads + secondReads) return start + 1;
      return start + 2;
    };
  }

  FakePlatform fake_;
};

TEST_F(DelayTest, UncalibratedFactorIsThirteenReadsPerHundredth) {
  EXPECT_EQ(13, DelayFactor);
  Delay(1);
  EXPECT_EQ(13, fake_.clockReads);
  fake_.clockReads = 0;
  Delay(100);
  EXPECT_EQ(1300, fake_.clockReads);
}

TEST_F(DelayTest, ZeroOrNegativeCountReadsNothing) {
  for (int16_t n : {int16_t{0}, int16_t{-1}, int16_t{-32768}}) {
    SCOPED_TRACE(n);
    Delay(n);
    EXPECT_EQ(0, fake_.clockReads);
  }
}

TEST_F(DelayTest, CalibrationKeepsAHundredthOfTheReadsInOneSecond) {
  // t0, two more reads of the same second, then the first read of the next
  // second (not counted), then 1233 counted reads of that second and the
  // counted read that shows the second after it.
  ScriptClock(1000, 3, 1 + 1233);
  CalibrateDelay();
  EXPECT_EQ(12, DelayFactor);
  EXPECT_EQ(3 + 1 + 1234, fake_.clockReads);

  fake_.clockReads = 0;
  Delay(1);
  EXPECT_EQ(12, fake_.clockReads);
}

TEST_F(DelayTest, FewerThanAHundredReadsGiveFactorZero) {
  ScriptClock(50, 1, 1 + 98);  // 99 counted reads
  CalibrateDelay();
  EXPECT_EQ(0, DelayFactor);
  fake_.clockReads = 0;
  Delay(100);
  Delay(32767);
  EXPECT_EQ(0, fake_.clockReads);
}

TEST_F(DelayTest, ClockJumpingTwoSecondsCountsNothing) {
  fake_.clockSource = [](int64_t index) -> int64_t { return index == 0 ? 7 : 9; };
  CalibrateDelay();
  EXPECT_EQ(0, DelayFactor);
  EXPECT_EQ(2, fake_.clockReads);
}

TEST_F(DelayTest, ProductBeyondThirtyTwoBitsDoesNotWrap) {
  // 32767 * 10^6 wraps to a negative total in 32 bits, and the pause would
  // end at once. Stop the pause after a few reads instead of waiting for
  // all of them.
  DelayFactor = 1000000;  // what calibration gives on a fast machine
  fake_.clockSource = [](int64_t index) -> int64_t {
    if (index == 10) throw StopReading{};
    return 0;
  };
  EXPECT_THROW(Delay(32767), StopReading);
  EXPECT_EQ(11, fake_.clockReads);
}

// The only test on the real clock: a loose sanity check, not a measurement.
TEST(DelayRealClock, CalibrationTakesOneToTwoSecondsAndPausesAreShort) {
  ResetDelayFactor();
  auto start = std::chrono::steady_clock::now();
  CalibrateDelay();
  double calibration = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GT(calibration, 0.9);
  EXPECT_LT(calibration, 2.5);
  EXPECT_GT(DelayFactor, 0);

  start = std::chrono::steady_clock::now();
  Delay(3);  // about 30 ms
  double pause = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GT(pause, 0.001);
  EXPECT_LT(pause, 1.0);
  ResetDelayFactor();
}

}  // namespace
