#include "run/header_scan.h"

#include <algorithm>
#include <cstring>
#include <string>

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

// Ends the run: the header file could not be read. The base's failure status.
[[noreturn]] void StopOnReadError(const std::string& reason) {
  ConsolePrint("Error - Could not read %s: %s\n", kBaseFileNames[kHeaderFile],
               reason.empty() ? "Input/output error" : reason.c_str());
  StopProgram(1);
}

}  // namespace

uint64_t ScanHeaders(uint8_t board) {
  SharedFile* file = MessageBase.files[kHeaderFile].stream.get();
  // The headers the file holds now; those a writer appends during the scan
  // are left for the next run.
  uint64_t fileSize = 0;
  if (!file->GetSize(&fileSize)) StopOnReadError(file->LastError());
  const uint64_t headerCount = fileSize / kMessageHeaderSize;
  uint64_t position = 0;
  uint64_t recordsRead = 0;
  int frame = 0;
  bool started = false;
  char subject[kSubjectFieldSize];
  char author[kNameFieldSize];
  char recipient[kNameFieldSize];
  while (position < headerCount) {
    if (!file->Seek(position * kMessageHeaderSize)) StopOnReadError(file->LastError());
    size_t wanted = static_cast<size_t>(std::min<uint64_t>(kHeaderBatchRecords, headerCount - position));
    size_t n = file->Read(HeaderBatch, wanted * kMessageHeaderSize) / kMessageHeaderSize;
    // A read that failed part way still counts the whole headers it brought.
    bool failed = !file->LastError().empty();
    if (n == 0 && !failed) break;  // cut short during the scan: it ends where the file ends
    if (n > 0) {
      ConsoleWrite(kProgressFrames[frame]);
      frame = (frame + 1) % 4;
    }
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
    if (failed) StopOnReadError(file->LastError());
    position += n;
  }
  return recordsRead;
}
