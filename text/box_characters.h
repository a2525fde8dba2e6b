// The code page 437 line-drawing characters of framed boxes, by style:
// 1 single lines, 2 double lines, 3 double horizontal with single vertical
// sides, 4 single horizontal with double vertical sides.
#ifndef TEXT_BOX_CHARACTERS_H_
#define TEXT_BOX_CHARACTERS_H_

#include <cstdint>

struct BoxCharacters {
  uint8_t horizontal, vertical, topLeft, topRight, bottomLeft, bottomRight;
};

// Indexed by style - 1.
inline constexpr BoxCharacters kBoxCharacters[4] = {
    {0xC4, 0xB3, 0xDA, 0xBF, 0xC0, 0xD9},  // ─ │ ┌ ┐ └ ┘
    {0xCD, 0xBA, 0xC9, 0xBB, 0xC8, 0xBC},  // ═ ║ ╔ ╗ ╚ ╝
    {0xCD, 0xB3, 0xD5, 0xB8, 0xD4, 0xBE},  // ═ │ ╒ ╕ ╘ ╛
    {0xC4, 0xBA, 0xD6, 0xB7, 0xD3, 0xBD},  // ─ ║ ╓ ╖ ╙ ╜
};

#endif  // TEXT_BOX_CHARACTERS_H_
