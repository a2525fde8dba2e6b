#include "text/code_page_437.h"

#include <algorithm>
#include <array>
#include <cstddef>

// constexpr so that the reverse table below is built and checked while
// compiling; extern so that the header's declaration names this definition.
extern constexpr char32_t kCodePage437[256] = {
    // 0x00 to 0x7F: ASCII, control characters as themselves.
    0x0000, 0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006, 0x0007,  // 0x00
    0x0008, 0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x000E, 0x000F,  // 0x08
    0x0010, 0x0011, 0x0012, 0x0013, 0x0014, 0x0015, 0x0016, 0x0017,  // 0x10
    0x0018, 0x0019, 0x001A, 0x001B, 0x001C, 0x001D, 0x001E, 0x001F,  // 0x18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 0x20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 0x28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 0x30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 0x38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 0x40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 0x48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 0x50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 0x58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 0x60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 0x68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 0x70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x007F,  // 0x78
    // 0x80 to 0xAF: accented letters, currency signs, punctuation.
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 0x80 Ç ü é â ä à å ç
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 0x88 ê ë è ï î ì Ä Å
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 0x90 É æ Æ ô ö ò û ù
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 0x98 ÿ Ö Ü ¢ £ ¥ ₧ ƒ
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 0xA0 á í ó ú ñ Ñ ª º
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // 0xA8 ¿ ⌐ ¬ ½ ¼ ¡ « »
    // 0xB0 to 0xDF: shades, box drawing, blocks.
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 0xB0 ░ ▒ ▓ │ ┤ ╡ ╢ ╖
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // 0xB8 ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 0xC0 └ ┴ ┬ ├ ─ ┼ ╞ ╟
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // 0xC8 ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 0xD0 ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // 0xD8 ╪ ┘ ┌ █ ▄ ▌ ▐ ▀
    // 0xE0 to 0xFF: Greek letters, mathematical signs, no-break space.
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 0xE0 α ß Γ π Σ σ µ τ
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // 0xE8 Φ Θ Ω δ ∞ φ ε ∩
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 0xF0 ≡ ± ≥ ≤ ⌠ ⌡ ÷ ≈
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // 0xF8 ° ∙ · √ ⁿ ² ■ nbsp
};

namespace {

// One upper code page 437 character: its code point and its byte.
struct UpperEntry {
  char32_t code_point;
  uint8_t byte;
};

// The 128 upper characters of kCodePage437 sorted by code point, for the
// binary search of UnicodeToCodePage437.
constexpr std::array<UpperEntry, 128> SortUpperHalf() {
  std::array<UpperEntry, 128> entries{};
  for (size_t i = 0; i < entries.size(); ++i) {
    entries[i] = {kCodePage437[0x80 + i], static_cast<uint8_t>(0x80 + i)};
  }
  for (size_t i = 1; i < entries.size(); ++i) {  // insertion sort: runs once, while compiling
    UpperEntry moving = entries[i];
    size_t j = i;
    for (; j > 0 && entries[j - 1].code_point > moving.code_point; --j) entries[j] = entries[j - 1];
    entries[j] = moving;
  }
  return entries;
}

constexpr std::array<UpperEntry, 128> kUpperByCodePoint = SortUpperHalf();

// The reverse lookup is only right when no upper character is ASCII (the
// ASCII fast path would hide it) and no code point appears twice (the search
// would find one of two bytes).
constexpr bool UpperHalfIsOneToOne() {
  if (kUpperByCodePoint[0].code_point < 0x80) return false;
  for (size_t i = 1; i < kUpperByCodePoint.size(); ++i) {
    if (kUpperByCodePoint[i - 1].code_point >= kUpperByCodePoint[i].code_point) return false;
  }
  return true;
}
static_assert(UpperHalfIsOneToOne(), "kCodePage437 must map its upper half one to one to non-ASCII code points");

constexpr char32_t kReplacementCharacter = 0xFFFD;

bool IsScalarValue(char32_t c) { return c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF); }

// Appends the UTF-8 form of `c`, or of U+FFFD when `c` is no scalar value.
void AppendUtf8(char32_t c, std::string* out) {
  if (!IsScalarValue(c)) c = kReplacementCharacter;
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Decodes the one UTF-8 sequence that starts at bytes[at]. Returns its length
// with the code point in *code_point, or 0 when the sequence is ill-formed.
// The allowed ranges of the second byte after E0, ED, F0 and F4 are what
// shut out overlong forms, surrogates and values above U+10FFFF.
// REQUIRES: at < bytes.size().
size_t DecodeOne(std::string_view bytes, size_t at, char32_t* code_point) {
  const auto lead = static_cast<uint8_t>(bytes[at]);
  if (lead < 0x80) {
    *code_point = lead;
    return 1;
  }
  size_t length;
  char32_t value;
  uint8_t low = 0x80, high = 0xBF;  // the allowed range of the next byte
  if (lead < 0xC2) {
    return 0;  // 80..BF continuation byte; C0, C1 only start overlong forms
  } else if (lead < 0xE0) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead < 0xF0) {
    length = 3;
    value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // E0 80..9F: overlong
    if (lead == 0xED) high = 0x9F;  // ED A0..BF: surrogates
  } else if (lead < 0xF5) {
    length = 4;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;   // F0 80..8F: overlong
    if (lead == 0xF4) high = 0x8F;  // F4 90..BF: above U+10FFFF
  } else {
    return 0;  // F5..FF start nothing
  }
  if (bytes.size() - at < length) return 0;
  for (size_t k = 1; k < length; ++k) {
    const auto next = static_cast<uint8_t>(bytes[at + k]);
    if (next < low || next > high) return 0;
    low = 0x80;
    high = 0xBF;
    value = (value << 6) | (next & 0x3F);
  }
  *code_point = value;
  return length;
}

}  // namespace

uint8_t UnicodeToCodePage437(char32_t c) {
  if (c < 0x80) return static_cast<uint8_t>(c);
  const auto found = std::lower_bound(kUpperByCodePoint.begin(), kUpperByCodePoint.end(), c,
                                      [](const UpperEntry& entry, char32_t key) { return entry.code_point < key; });
  if (found == kUpperByCodePoint.end() || found->code_point != c) return kCodePage437Unmapped;
  return found->byte;
}

std::string UnicodeToCodePage437(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) out.push_back(static_cast<char>(UnicodeToCodePage437(c)));
  return out;
}

std::string CodePage437ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  AppendCodePage437AsUtf8(bytes, &out);
  return out;
}

void AppendCodePage437AsUtf8(std::string_view bytes, std::string* out) {
  // Bytes below 0x80 stand for themselves: runs of them go over at once.
  for (size_t at = 0; at < bytes.size();) {
    size_t ascii = at;
    while (ascii < bytes.size() && static_cast<uint8_t>(bytes[ascii]) < 0x80) ++ascii;
    out->append(bytes.data() + at, ascii - at);
    if (ascii == bytes.size()) break;
    AppendUtf8(kCodePage437[static_cast<uint8_t>(bytes[ascii])], out);
    at = ascii + 1;
  }
}

bool DecodeUtf8(std::string_view bytes, std::u32string* out) {
  out->clear();
  for (size_t at = 0; at < bytes.size();) {
    char32_t c;
    const size_t length = DecodeOne(bytes, at, &c);
    if (length == 0) {
      out->clear();
      return false;
    }
    out->push_back(c);
    at += length;
  }
  return true;
}

std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) AppendUtf8(c, &out);
  return out;
}

std::string Utf8OrCodePage437(std::string_view argument) {
  std::u32string decoded;
  if (!DecodeUtf8(argument, &decoded)) return std::string(argument);
  return UnicodeToCodePage437(decoded);
}
