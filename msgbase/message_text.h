// The text of a message in MSGTXT.BBS: the blocks StartBlock to
// StartBlock + NumBlocks - 1 of 256 bytes, each a length byte and up to 255
// bytes of text; the text is the used parts of the blocks, one after the
// other. Bytes after a block's length are leftovers and never count.
#ifndef MSGBASE_MESSAGE_TEXT_H_
#define MSGBASE_MESSAGE_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "msgbase/records.h"

// MSGHDR.BBS fields that place a header's text.
//   8   2  StartBlock     the first block of the text
//  10   2  NumBlocks      the number of blocks; 0 for an empty text
constexpr size_t kHeaderStartBlockOffset = 8;
constexpr size_t kHeaderNumBlocksOffset = 10;

// Appends to *out the text of the blocks `start` to `start + count - 1` of
// the `size` bytes of MSGTXT.BBS at `file`, up to the first zero byte (some
// writers end the text with one; nothing after it counts). A range past the
// file's end is cut there, and a block cut by the end gives the bytes that
// lie inside it. Returns false when the text was cut by the end of the file.
bool AppendMessageText(const uint8_t* file, size_t size, uint32_t start, uint32_t count, std::string* out);

// Hands `piece` the used part of each block of the same range, in place, as
// a std::string_view, zero bytes included, cut as AppendMessageText cuts
// it; `piece` returns false to stop. Returns false when the text was cut by
// the end of the file.
template <class Piece>
bool ForEachTextPiece(const uint8_t* file, size_t size, uint32_t start, uint32_t count, Piece piece) {
  const size_t blocks = size / kTextBlockSize + (size % kTextBlockSize != 0 ? 1 : 0);
  for (uint64_t block = start; block < uint64_t{start} + count; ++block) {
    if (block >= blocks) return false;
    const size_t at = static_cast<size_t>(block) * kTextBlockSize;
    size_t length = file[at];
    const bool cut = at + 1 + length > size;
    if (cut) length = size - at - 1;
    if (!piece(std::string_view(reinterpret_cast<const char*>(file + at + 1), length))) return true;
    if (cut) return false;
  }
  return true;
}

#endif  // MSGBASE_MESSAGE_TEXT_H_
