// The one case fold of the program: texts of the base compare equal when
// they differ only in the case of the letters A to Z. Bytes outside A to Z,
// code page 437's accented letters among them, are never folded.
#ifndef TEXT_ASCII_CASE_H_
#define TEXT_ASCII_CASE_H_

#include <cstdint>

// A to Z as a to z; every other byte as it is.
inline unsigned char FoldByte(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }
inline char FoldByte(char c) { return static_cast<char>(FoldByte(static_cast<unsigned char>(c))); }

// The same fold, FoldByte, on each of the eight bytes of `word` at once:
// bit 5 is set where a byte below 0x80 lies in 0x41 to 0x5A. A byte's fold
// does not depend on its neighbours, so the word's byte order does not
// matter.
inline uint64_t FoldEight(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  const uint64_t low = word & (0x7F * kOnes);
  const uint64_t atLeastA = low + (0x80 - 'A') * kOnes;
  const uint64_t aboveZ = low + (0x80 - 'Z' - 1) * kOnes;
  const uint64_t upper = atLeastA & ~aboveZ & ~word & (0x80 * kOnes);
  return word | upper >> 2;
}

#endif  // TEXT_ASCII_CASE_H_
