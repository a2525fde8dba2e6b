#include "run/header_scan.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "msgbase/message_base.h"
#include "platform/platform.h"
#include "stats/board_tally.h"
#include "stats/tally.h"
#include "stats/work_memory.h"

namespace {

uint8_t HeaderBatch[kHeaderBatchRecords * kMessageHeaderSize];

const char* const kProgressFrames[4] = {"Working... | \r", "Working... / \r", "Working... - \r",
                                        "Working... \\ \r"};

// Copies a length-prefixed field out of the batch as a C string. A length
// byte above the field's capacity, which only a damaged base holds, is read
// as the capacity, so the copy stays within the field.
void CopyText(const uint8_t* field, size_t fieldSize, char* text) {
  size_t length = field[0] > fieldSize - 1 ? fieldSize - 1 : field[0];
  std::memcpy(text, field + 1, length);
  text[length] = '\0';
}

// Ends the run: the header file could not be read. The base's failure status.
[[noreturn]] void StopOnReadError(const std::string& reason) {
  ConsolePrint("Error - Could not read %s: %s\n", kBaseFileNames[kHeaderFile],
               reason.empty() ? "Input/output error" : reason.c_str());
  StopProgram(1);
}

}  // namespace

// Reads the headers first and takes the board's texts; then ranks them;
// then counts them batch by batch, showing each batch's progress frame where
// the count reaches it, so that the console shows what a count during the
// reading would have: the same frames before an out-of-memory stop, and a
// read error after the frame of the batch it ended.
uint64_t ScanHeaders(uint8_t board) {
  SharedFile* file = MessageBase.files[kHeaderFile].stream.get();
  // The headers the file holds now; those a writer appends during the scan
  // are left for the next run.
  uint64_t fileSize = 0;
  if (!file->GetSize(&fileSize)) StopOnReadError(file->LastError());
  const uint64_t headerCount = fileSize / kMessageHeaderSize;
  BoardTally tally;  // the lists it counts keep their nodes and order when it goes
  tally.Expect(static_cast<size_t>(std::min<uint64_t>(headerCount, uint64_t{1} << 20)));
  WorkArray<uint64_t> batchEnds;  // the board's headers up to the end of each batch that brought a record
  uint64_t position = 0;
  uint64_t recordsRead = 0;
  std::string readError;
  bool failed = false;
  char subject[kSubjectFieldSize];
  char author[kNameFieldSize];
  char recipient[kNameFieldSize];
  while (position < headerCount && !failed) {
    if (!file->Seek(position * kMessageHeaderSize)) {
      readError = file->LastError();
      failed = true;
      break;
    }
    size_t wanted = static_cast<size_t>(std::min<uint64_t>(kHeaderBatchRecords, headerCount - position));
    size_t n = file->Read(HeaderBatch, wanted * kMessageHeaderSize) / kMessageHeaderSize;
    // A read that failed part way still counts the whole headers it brought.
    failed = !file->LastError().empty();
    if (failed) readError = file->LastError();
    if (n == 0) break;  // cut short during the scan: it ends where the file ends
    for (size_t k = 0; k < n; ++k) {
      const uint8_t* header = HeaderBatch + k * kMessageHeaderSize;
      if (header[kHeaderBoardOffset] != board) continue;
      CopyText(header + kHeaderSubjectOffset, kSubjectFieldSize, subject);
      CopyText(header + kHeaderFromNameOffset, kNameFieldSize, author);
      CopyText(header + kHeaderToNameOffset, kNameFieldSize, recipient);
      if (!tally.Add(subject, author, recipient)) OutOfMemoryStop(kStartMarkers[0]);
    }
    if (!batchEnds.Push(tally.headers())) OutOfMemoryStop(kStartMarkers[0]);
    recordsRead += n;
    position += n;
  }
  if (!tally.Rank()) OutOfMemoryStop(kStartMarkers[0]);
  for (size_t b = 0; b < batchEnds.size(); ++b) {
    ConsoleWrite(kProgressFrames[b % 4]);
    tally.CountUpTo(batchEnds[b]);
  }
  if (failed) StopOnReadError(readError);
  tally.Finish();
  return recordsRead;
}
