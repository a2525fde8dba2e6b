// Pauses of a given number of hundredths of a second, paced by reads of the
// calendar clock. The clock only shows whole seconds, so a pause is a count
// of clock reads, and CalibrateDelay measures once how many reads fit into a
// second.
#ifndef CONSOLE_DELAY_H_
#define CONSOLE_DELAY_H_

#include <cstdint>

// Clock reads per hundredth of a second. 13 until CalibrateDelay runs; only
// CalibrateDelay writes it, only Delay reads it.
extern int32_t DelayFactor;

// Counts the clock reads made during one whole second (from the first change
// of the clock to the read that shows the second change, that read
// included) and keeps a hundredth of the count, remainder dropped, in
// DelayFactor. Returns one to two seconds after the call.
void CalibrateDelay();

// Reads the clock n * DelayFactor times and returns; reads nothing when the
// product is 0 or negative. The product is formed in 64 bits, so a large n on
// a fast machine never wraps.
void Delay(int16_t n);

// Puts DelayFactor back to its starting value, 13 (for tests).
void ResetDelayFactor();

#endif  // CONSOLE_DELAY_H_
