/*
 * Joins the used parts of a message's blocks into one string, checking positions against the
 * file's size.
 */
#include "msgbase/message_text.h"

#include <cstring>

#include "msgbase/records.h"

bool AppendMessageText(const uint8_t* file, size_t size, uint32_t start, uint32_t count, std::string* out) {
  const size_t blocks = size / kTextBlockSize + (size % kTextBlockSize != 0 ? 1 : 0);
  for (uint64_t block = start; block < uint64_t{start} + count; ++block) {
    if (block >= blocks) return false;
    const size_t at = static_cast<size_t>(block) * kTextBlockSize;
    size_t length = file[at];
    bool cut = at + 1 + length > size;
    // With 259 bytes, block 1 starts at 256; a length byte of 5 is cut to 259 - 256 - 1 = 2.
    if (cut) length = size - at - 1;
    const uint8_t* text = file + at + 1;
    const void* zero = std::memchr(text, 0, length);
    if (zero != nullptr) {
      out->append(reinterpret_cast<const char*>(text), static_cast<const uint8_t*>(zero) - text);
      return true;
    }
    out->append(reinterpret_cast<const char*>(text), length);
    if (cut) return false;
  }
  return true;
}
