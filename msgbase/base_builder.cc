/*
 * Composes the byte images of the five base files, record by record. BuildBase walks the drafts
 * once and appends each one's text blocks, header, index entry and recipient entry, so a message
 * has the same position in the three per-message files. The info record is kept aside while its
 * counters rise and is stored last. WriteBase alone touches the disk.
 */
#include "msgbase/base_builder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "msgbase/records.h"

namespace {

// Stores a length byte, then the text, so a 6-byte field takes "12:00" as 5 and five characters.
// The bytes behind a shorter text stay as they were; callers pass zero-filled records. `fieldSize`
// must be 1 to 256, or the length would not fit its byte.
void PutText(std::string& record, size_t offset, size_t fieldSize, const std::string& text) {
  size_t length = std::min(text.size(), fieldSize - 1);
  record[offset] = static_cast<char>(length);
  record.replace(offset + 1, length, text, 0, length);
}

// Low byte first: 0x1234 is stored as 0x34, 0x12.
void Put16(std::string& record, size_t offset, uint16_t value) {
  record[offset] = static_cast<char>(value & 0xFF);
  record[offset + 1] = static_cast<char>(value >> 8);
}

}  // namespace

std::string MakeHeader(const MessageDraft& message, uint16_t number, uint16_t firstBlock, uint16_t blockCount) {
  std::string record(kMessageHeaderSize, '\0');
  Put16(record, 0, number);       // message number
  Put16(record, 8, firstBlock);   // first text block
  Put16(record, 10, blockCount);  // text blocks
  record[kHeaderAttributeOffset] = static_cast<char>(message.attribute);
  record[kHeaderBoardOffset] = static_cast<char>(message.board);
  PutText(record, 27, 6, message.time);
  PutText(record, 33, 9, message.date);
  PutText(record, kHeaderToNameOffset, kNameFieldSize, message.toName);
  PutText(record, kHeaderFromNameOffset, kNameFieldSize, message.fromName);
  PutText(record, kHeaderSubjectOffset, kSubjectFieldSize, message.subject);
  return record;
}

std::string MakeTextHeader(int board, const std::string& from, uint16_t firstBlock, uint16_t blockCount) {
  MessageDraft draft;
  draft.board = board;
  draft.toName = "All";
  draft.fromName = from;
  draft.subject = "Topic";
  return MakeHeader(draft, 1, firstBlock, blockCount);
}

BaseFiles BuildBase(const std::vector<MessageDraft>& messages) {
  BaseFiles base;
  std::string info(kInfoRecordSize, '\0');
  uint16_t block = 0;
  uint16_t number = 0;
  uint16_t active = 0;
  for (const MessageDraft& message : messages) {
    ++number;
    std::string body = message.body;
    uint16_t blocks = 0;
    // Each block carries 255 bytes of text: a body of 600 bytes gives blocks of 255, 255 and 90.
    // An empty body gives none.
    for (size_t at = 0; at < body.size(); at += kTextBlockSize - 1, ++blocks) {
      std::string textBlock(kTextBlockSize, '\0');
      PutText(textBlock, 0, kTextBlockSize, body.substr(at, kTextBlockSize - 1));
      base.bytes[kTextFile] += textBlock;
    }
    // `block` must still be this message's first block here; it moves past the text only
    // afterwards.
    base.bytes[kHeaderFile] += MakeHeader(message, number, block, blocks);
    block = static_cast<uint16_t>(block + blocks);
    bool deleted = (message.attribute & kDeletedAttribute) != 0;
    std::string index(kIndexRecordSize, '\0');
    // A deleted message keeps its number in the header; only the index entry loses it.
    Put16(index, 0, deleted ? kDeletedMessageNumber : number);
    index[2] = static_cast<char>(message.board);
    base.bytes[kIndexFile] += index;
    std::string toIndex(kToIndexRecordSize, '\0');
    PutText(toIndex, 0, kToIndexRecordSize, deleted ? "* Deleted *" : message.toName);
    base.bytes[kToIndexFile] += toIndex;
    // The range test also keeps the counter's offset inside the info record.
    if (!deleted && message.board >= 1 && message.board <= kBoardCount) {
      ++active;
      size_t at = BoardCountOffset(message.board);
      uint8_t* counter = reinterpret_cast<uint8_t*>(&info[at]);
      EncodeFixed16(counter, static_cast<uint16_t>(DecodeFixed16(counter) + 1));
    }
  }
  Put16(info, 0, messages.empty() ? 0 : 1);  // lowest message number
  // Deleted messages count here, unlike in the active total.
  Put16(info, 2, number);                    // highest message number
  Put16(info, kInfoTotalCountOffset, active);
  base.bytes[kInfoFile] = info;
  return base;
}

bool WriteBase(const std::string& directory, const BaseFiles& base) {
  for (int i = 0; i < kBaseFileCount; ++i) {
    std::string path = directory + "/" + kBaseFileNames[i];
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const std::string& bytes = base.bytes[i];
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Buffered bytes may reach the disk only at the close, so its result counts too.
    if (std::fclose(file) != 0) ok = false;
    if (!ok) return false;
  }
  return true;
}
