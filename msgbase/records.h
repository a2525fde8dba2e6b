// The records of the five Hudson message base files. Records are handled as
// bytes: fields are read and written through their offsets, 16-bit values
// little-endian, and every byte this program does not interpret goes back to
// the file unchanged.
#ifndef MSGBASE_RECORDS_H_
#define MSGBASE_RECORDS_H_

#include <cstddef>
#include <cstdint>

// MSGHDR.BBS: one MessageHeader per message, record n at n * 187.
//   0  24  other header data
//  24   1  attribute      bit 0 set: the message is deleted
//  25   1  (network attribute)
//  26   1  board          1 to 200
//  27   6  time           length-prefixed "HH:MM"
//  33   9  date           length-prefixed "MM-DD-YY" ("00-00-00" when unknown)
//  42  36  toName         length-prefixed, capacity 35
//  78  36  fromName       length-prefixed, capacity 35
// 114  73  subject        length-prefixed, capacity 72
constexpr size_t kMessageHeaderSize = 187;
constexpr size_t kHeaderAttributeOffset = 24;
constexpr size_t kHeaderBoardOffset = 26;
constexpr size_t kHeaderTimeOffset = 27;  // length-prefixed "HH:MM"
constexpr size_t kHeaderDateOffset = 33;  // length-prefixed "MM-DD-YY"
constexpr size_t kHeaderToNameOffset = 42;
constexpr size_t kHeaderFromNameOffset = 78;
constexpr size_t kHeaderSubjectOffset = 114;
constexpr size_t kNameFieldSize = 36;
constexpr size_t kSubjectFieldSize = 73;
constexpr size_t kNameCapacity = kNameFieldSize - 1;        // 35
constexpr size_t kSubjectCapacity = kSubjectFieldSize - 1;  // 72
constexpr uint8_t kDeletedAttribute = 0x01;

struct MessageHeader {
  uint8_t bytes[kMessageHeaderSize];
};

// MSGIDX.BBS: one IndexRecord per header, record n belonging to header n.
//   0   2  number         message number; 0xFFFF for a deleted message
//   2   1  (board)
constexpr size_t kIndexRecordSize = 3;
constexpr size_t kIndexNumberOffset = 0;
constexpr uint16_t kDeletedMessageNumber = 0xFFFF;

struct IndexRecord {
  uint8_t bytes[kIndexRecordSize];
};

// MSGINFO.BBS: a single InfoRecord at the start of the file.
//   0   4  (lowest and highest message number)
//   4   2  totalCount     messages on all boards
//   6 400  boardCount     board b (1 to 200) at 4 + 2 * b
constexpr size_t kInfoRecordSize = 406;
constexpr size_t kInfoTotalCountOffset = 4;
constexpr int kBoardCount = 200;
constexpr size_t BoardCountOffset(int board) { return 4 + 2 * static_cast<size_t>(board); }

struct InfoRecord {
  uint8_t bytes[kInfoRecordSize];
};

// MSGTOIDX.BBS and MSGTXT.BBS records are moved whole.
constexpr size_t kToIndexRecordSize = 36;
constexpr size_t kTextBlockSize = 256;

struct ToIndexRecord {
  uint8_t bytes[kToIndexRecordSize];
};

struct TextBlock {
  uint8_t bytes[kTextBlockSize];
};

static_assert(sizeof(MessageHeader) == kMessageHeaderSize, "MessageHeader is 187 bytes");
static_assert(sizeof(IndexRecord) == kIndexRecordSize, "IndexRecord is 3 bytes");
static_assert(sizeof(InfoRecord) == kInfoRecordSize, "InfoRecord is 406 bytes");
static_assert(sizeof(ToIndexRecord) == kToIndexRecordSize, "ToIndexRecord is 36 bytes");
static_assert(sizeof(TextBlock) == kTextBlockSize, "TextBlock is 256 bytes");

inline uint16_t DecodeFixed16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

inline void EncodeFixed16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

#endif  // MSGBASE_RECORDS_H_
