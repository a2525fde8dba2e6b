#include "text/ascii_case.h"

#include <gtest/gtest.h>

namespace {

// The word-wise fold is FoldByte at every byte value in every place of the
// eight, whatever the other bytes hold: here a letter of each case, a byte
// just outside A to Z and one with the high bit set.
TEST(FoldEight, FoldsEachByteAsFoldByte) {
  const unsigned char neighbours[] = {'A', 'z', '@', '[', 0xC1, 0x00};
  for (unsigned char other : neighbours) {
    for (int place = 0; place < 8; ++place) {
      for (int byte = 0; byte < 256; ++byte) {
        uint64_t word = 0, want = 0;
        for (int i = 0; i < 8; ++i) {
          const unsigned char c = i == place ? static_cast<unsigned char>(byte) : other;
          word |= uint64_t{c} << 8 * i;
          want |= uint64_t{FoldByte(c)} << 8 * i;
        }
        ASSERT_EQ(want, FoldEight(word)) << "byte " << byte << " at " << place << " among " << int{other};
      }
    }
  }
}

}  // namespace
