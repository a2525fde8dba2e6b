#include "console/delay.h"

#include <cstdint>
#include <limits>

#include "platform/platform.h"

namespace {
constexpr int32_t kUncalibratedDelayFactor = 13;
}  // namespace

int32_t DelayFactor = kUncalibratedDelayFactor;

void CalibrateDelay() {
  Platform& platform = GetPlatform();
  int64_t t0 = platform.ReadClockSeconds();
  int64_t t = t0;
  while (t == t0) t = platform.ReadClockSeconds();  // wait for the next second to begin
  // Counted in 64 bits: no machine can read the clock 2^31 times a second,
  // but the count must not be able to overflow either way.
  int64_t count = 0;
  while (t0 + 2 > t) {
    t = platform.ReadClockSeconds();
    ++count;
  }
  int64_t factor = count / 100;
  DelayFactor = factor > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                             : static_cast<int32_t>(factor);
}

void Delay(int16_t n) {
  int64_t total = static_cast<int64_t>(n) * DelayFactor;
  if (total <= 0) return;
  Platform& platform = GetPlatform();
  for (int64_t i = 0; i < total; ++i) platform.ReadClockSeconds();
}

void ResetDelayFactor() { DelayFactor = kUncalibratedDelayFactor; }
