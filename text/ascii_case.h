// The one case fold of the program: texts of the base compare equal when
// they differ only in the case of the letters A to Z. Bytes outside A to Z,
// code page 437's accented letters among them, are never folded.
#ifndef TEXT_ASCII_CASE_H_
#define TEXT_ASCII_CASE_H_

// A to Z as a to z; every other byte as it is.
inline unsigned char FoldByte(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }
inline char FoldByte(char c) { return static_cast<char>(FoldByte(static_cast<unsigned char>(c))); }

#endif  // TEXT_ASCII_CASE_H_
