#include "run/header_scan.h"

#include <cstring>

#include "msgbase/message_base.h"
#include "platform/platform.h"
#include "stats/tally.h"
#include "text/text_helpers.h"

namespace {

uint8_t HeaderBatch[kHeaderBatchRecords * kMessageHeaderSize];

const char* const kProgressFrames[4] = {"Working... | \r", "Working... / \r", "Working... - \r",
                                        "Working... \\ \r"};

// Copies a length-prefixed field out of the batch and converts it. A length
// byte above the field's capacity, which only a damaged base holds, is read
// as the capacity, so the conversion stays within the field.
void CopyText(const uint8_t* field, size_t fieldSize, char* text) {
  std::memcpy(text, field, fieldSize);
  if (static_cast<unsigned char>(text[0]) > fieldSize - 1) text[0] = static_cast<char>(fieldSize - 1);
  LenStrToCStr(text);
}

}  // namespace

uint64_t ScanHeaders(uint8_t board) {
  SharedFile* file = MessageBase.files[kHeaderFile].stream.get();
  uint64_t position = 0;
  uint64_t recordsRead = 0;
  int frame = 0;
  bool started = false;
  char subject[kSubjectFieldSize];
  char author[kNameFieldSize];
  char recipient[kNameFieldSize];
  for (;;) {
    if (!file->Seek(position * kMessageHeaderSize)) break;
    size_t n = file->Read(HeaderBatch, sizeof HeaderBatch) / kMessageHeaderSize;
    if (n == 0) break;
    ConsoleWrite(kProgressFrames[frame]);
    frame = (frame + 1) % 4;
    for (size_t k = 0; k < n; ++k) {
      ++recordsRead;
      const uint8_t* header = HeaderBatch + k * kMessageHeaderSize;
      if (header[kHeaderBoardOffset] != board) continue;
      CopyText(header + kHeaderSubjectOffset, kSubjectFieldSize, subject);
      CopyText(header + kHeaderFromNameOffset, kNameFieldSize, author);
      CopyText(header + kHeaderToNameOffset, kNameFieldSize, recipient);
      if (!started) {
        StartTallies(subject, author, recipient);
        started = true;
      } else {
        TallyHeader(subject, author, recipient);
      }
    }
    position += n;
  }
  return recordsRead;
}
