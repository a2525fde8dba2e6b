// Conversion between code page 437, the character set of the message base and
// of the report, and Unicode (code points and UTF-8). One table, kCodePage437,
// holds the mapping; every routine here goes through it.
//
// The table is the standard code page 437 mapping: bytes 0x00 to 0x7F are
// ASCII, control characters included (0x01 is U+0001, 0x7F is U+007F, not the
// PC screen glyphs), and bytes 0x80 to 0xFF are the accented letters, box
// drawing, Greek and mathematical characters of the IBM PC (0x80 U+00C7 'Ç'
// to 0xFF U+00A0 no-break space). The mapping is one to one, so a byte taken
// to Unicode and back is the same byte.
#ifndef TEXT_CODE_PAGE_437_H_
#define TEXT_CODE_PAGE_437_H_

#include <cstdint>
#include <string>
#include <string_view>

// The code point of each code page 437 byte, indexed by the byte.
extern const char32_t kCodePage437[256];

// The byte code page 437 uses for replaced characters, '?'.
inline constexpr uint8_t kCodePage437Unmapped = 0x3F;

// The code page 437 byte for `c`, or kCodePage437Unmapped when code page 437
// has no such character (any value above U+10FFFF included). ASCII code
// points come back as themselves; the others cost a binary search over the
// 128 upper code points.
uint8_t UnicodeToCodePage437(char32_t c);

// Each code point of `text` through UnicodeToCodePage437(char32_t): one byte
// per code point.
std::string UnicodeToCodePage437(std::u32string_view text);

// Each byte of `bytes` through kCodePage437, encoded as UTF-8. The result is
// always valid UTF-8, of 1 to 3 bytes per input byte.
std::string CodePage437ToUtf8(std::string_view bytes);
// The same, appended to *out.
void AppendCodePage437AsUtf8(std::string_view bytes, std::string* out);

// Decodes strict UTF-8. Returns true with the code points in *out when
// `bytes` is well-formed UTF-8; returns false with *out empty otherwise:
// a continuation byte without a lead byte, a sequence cut short by the end or
// by a byte that is no continuation byte, an overlong form (C0, C1, E0 80..9F,
// F0 80..8F), a UTF-16 surrogate (U+D800..U+DFFF), a code point above
// U+10FFFF (F4 90..BF) or a byte F5..FF. The empty string is valid.
// REQUIRES: out is not null.
bool DecodeUtf8(std::string_view bytes, std::u32string* out);

// Encodes code points as UTF-8. A value that is no Unicode scalar value (a
// surrogate, or above U+10FFFF) is written as U+FFFD, so the result is
// always valid UTF-8.
std::string EncodeUtf8(std::u32string_view text);

// The code page 437 text for a command-line argument on a POSIX system, where
// arguments arrive as the terminal's bytes. When `argument` is valid UTF-8 it
// is converted to code page 437, and characters code page 437 lacks become
// kCodePage437Unmapped. When it is not valid UTF-8 anywhere in it, the bytes
// are taken as code page 437 already and come back unchanged. ASCII is valid
// UTF-8 and comes back byte for byte.
std::string Utf8OrCodePage437(std::string_view argument);

#endif  // TEXT_CODE_PAGE_437_H_
