#include "run/text_scan.h"

#include <algorithm>
#include <string>

#include "msgbase/message_base.h"
#include "msgbase/message_text.h"
#include "msgbase/records.h"
#include "platform/platform.h"
#include "stats/message_lines.h"
#include "stats/tally.h"

namespace {

// The bytes of one read: large enough that the system's per-call cost
// vanishes, small enough to stay within the caches' reach.
constexpr size_t kTextReadSize = size_t{1} << 20;

// The end of the last block a header can name: StartBlock and NumBlocks are
// 16 bits each. Bytes after it are never read.
constexpr uint64_t kLastTextByte = (uint64_t{0xFFFF} + 0xFFFF) * kTextBlockSize;

[[noreturn]] void StopOnTextReadError(const std::string& reason) {
  ConsolePrint("Error - Could not read %s: %s\n", kBaseFileNames[kTextFile],
               reason.empty() ? "Input/output error" : reason.c_str());
  StopProgram(1);
}

}  // namespace

TextScan::TextScan() {
  SharedFile& file = *MessageBase.files[kTextFile].stream;
  uint64_t size = 0;
  if (!file.GetSize(&size)) StopOnTextReadError(file.LastError());
  const size_t wanted = static_cast<size_t>(std::min(size, kLastTextByte));
  if (wanted == 0) return;
  if (!bytes_.Resize(wanted)) OutOfMemoryStop(kStartMarkers[0]);
  if (!file.Seek(0)) StopOnTextReadError(file.LastError());
  size_t have = 0;
  while (have < wanted) {
    const size_t n = file.Read(bytes_.data() + have, std::min(kTextReadSize, wanted - have));
    if (!file.LastError().empty()) StopOnTextReadError(file.LastError());
    if (n == 0) break;  // cut short since the run began: the texts end where the file does
    have += n;
  }
  bytes_.Resize(have);
}

void TextScan::Take(const uint8_t* header) { TakeInto(header, &statistics_); }

void TextScan::TakeInto(const uint8_t* header, TextStatistics* statistics) {
  char author[kNameFieldSize];
  CopyFieldText(header + kHeaderFromNameOffset, kNameFieldSize, author);
  ForEachTextPiece(bytes_.data(), bytes_.size(), DecodeFixed16(header + kHeaderStartBlockOffset),
                   DecodeFixed16(header + kHeaderNumBlocksOffset),
                   [this](std::string_view piece) { return summarizer_.Piece(piece, true); });
  summarizer_.Finish(&summary_);
  statistics->Add(author, summary_);
}
