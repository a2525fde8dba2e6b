// The text of a message in MSGTXT.BBS: the blocks StartBlock to
// StartBlock + NumBlocks - 1 of 256 bytes, each a length byte and up to 255
// bytes of text; the text is the used parts of the blocks, one after the
// other. Bytes after a block's length are leftovers and never count.
#ifndef MSGBASE_MESSAGE_TEXT_H_
#define MSGBASE_MESSAGE_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <string>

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

#endif  // MSGBASE_MESSAGE_TEXT_H_
