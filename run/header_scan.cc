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

// The three texts of one header, converted.
struct HeaderTexts {
  char subject[kSubjectFieldSize];
  char author[kNameFieldSize];
  char recipient[kNameFieldSize];
};

}  // namespace

uint64_t ScanHeaders(uint8_t board) {
  SharedFile* file = MessageBase.files[kHeaderFile].stream.get();
  uint64_t position = 0;
  uint64_t recordsRead = 0;
  int frame = 0;
  bool started = false;
  // A matching header is counted when the next one of its batch has been
  // converted and its searches asked for, so that their memory arrives
  // meanwhile; the last of a batch is counted before the next batch is read.
  HeaderTexts texts[2];
  HeaderTexts* waiting = nullptr;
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
      HeaderTexts& next = waiting == &texts[0] ? texts[1] : texts[0];
      CopyText(header + kHeaderSubjectOffset, kSubjectFieldSize, next.subject);
      CopyText(header + kHeaderFromNameOffset, kNameFieldSize, next.author);
      CopyText(header + kHeaderToNameOffset, kNameFieldSize, next.recipient);
      if (!started) {
        StartTallies(next.subject, next.author, next.recipient);
        started = true;
        continue;
      }
      if (waiting != nullptr) {
        PrefetchTallies(next.subject, next.author, next.recipient);
        TallyHeader(waiting->subject, waiting->author, waiting->recipient);
      }
      waiting = &next;
    }
    if (waiting != nullptr) TallyHeader(waiting->subject, waiting->author, waiting->recipient);
    waiting = nullptr;
    position += n;
  }
  return recordsRead;
}
