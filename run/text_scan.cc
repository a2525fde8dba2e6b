#include "run/text_scan.h"

#include <algorithm>
#include <cstring>

#include "msgbase/message_base.h"
#include "msgbase/message_text.h"
#include "msgbase/records.h"
#include "platform/platform.h"
#include "stats/tally.h"

namespace {

// The bytes of one read: large enough that the system's per-call cost
// vanishes, small enough to stay within the caches' reach.
constexpr size_t kTextReadSize = size_t{1} << 20;

[[noreturn]] void StopOnTextReadError(const std::string& reason) {
  ConsolePrint("Error - Could not read %s: %s\n", kBaseFileNames[kTextFile],
               reason.empty() ? "Input/output error" : reason.c_str());
  StopProgram(1);
}

SharedFile& TextFile() { return *MessageBase.files[kTextFile].stream; }

}  // namespace

TextScan::TextScan() {
  if (!TextFile().GetSize(&size_)) StopOnTextReadError(TextFile().LastError());
}

void TextScan::Take(const uint8_t* header) {
  if (outOfMemory_) return;
  char author[kNameFieldSize];
  CopyFieldText(header + kHeaderFromNameOffset, kNameFieldSize, author);
  bool isNew = false;
  const size_t id = authorIds_.Row(FoldedKey(author), &isNew);
  if (isNew) authors_.emplace_back(author);
  Message message;
  message.author = static_cast<uint32_t>(id);
  message.start = DecodeFixed16(header + kHeaderStartBlockOffset);
  message.blocks = DecodeFixed16(header + kHeaderNumBlocksOffset);
  if (!messages_.Push(message)) {
    outOfMemory_ = true;
    messages_.Release();
    return;
  }
  if (message.blocks > 0) end_ = std::max<uint64_t>(end_, (uint64_t{message.start} + message.blocks) * kTextBlockSize);
}

void TextScan::ReadFile(WorkArray<uint8_t>* bytes) const {
  const size_t wanted = static_cast<size_t>(std::min(size_, end_));
  if (wanted == 0) return;
  if (!bytes->Resize(wanted)) OutOfMemoryStop(kStartMarkers[0]);
  SharedFile& file = TextFile();
  if (!file.Seek(0)) StopOnTextReadError(file.LastError());
  size_t have = 0;
  while (have < wanted) {
    const size_t n = file.Read(bytes->data() + have, std::min(kTextReadSize, wanted - have));
    if (!file.LastError().empty()) StopOnTextReadError(file.LastError());
    if (n == 0) break;  // cut short since the run began: the texts end where the file does
    have += n;
  }
  bytes->Resize(have);
}

void TextScan::Count(TextStatistics* statistics) {
  if (outOfMemory_) OutOfMemoryStop(kStartMarkers[0]);
  WorkArray<uint8_t> bytes;
  ReadFile(&bytes);
  std::string text;
  for (size_t i = 0; i < messages_.size(); ++i) {
    const Message& message = messages_[i];
    text.clear();
    AppendMessageText(bytes.data(), bytes.size(), message.start, message.blocks, &text);
    statistics->Add(authors_[message.author], SummarizeMessage(text));
  }
}
