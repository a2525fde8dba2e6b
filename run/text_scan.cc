#include "run/text_scan.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "msgbase/message_base.h"
#include "msgbase/message_text.h"
#include "msgbase/records.h"
#include "platform/platform.h"
#include "stats/message_lines.h"
#include "stats/tally.h"
#include "text/ascii_case.h"

namespace {

// The bytes of one read: large enough that the system's per-call cost
// vanishes, small enough to stay within the caches' reach.
constexpr size_t kTextReadSize = size_t{1} << 20;

// The end of the last block a header can name: StartBlock and NumBlocks are
// 16 bits each. Bytes after it are never read.
constexpr uint64_t kLastTextByte = (uint64_t{0xFFFF} + 0xFFFF) * kTextBlockSize;

// A batch of headers is counted once it holds this many, or once their
// texts hold as many blocks as a whole MSGTXT.BBS may: the programs a batch
// keeps are then no more than the file's bytes.
constexpr size_t kBatchHeaders = 8192;
constexpr size_t kBatchBlocks = size_t{1} << 16;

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

size_t TextScan::BlocksHeld(uint32_t start, uint32_t count) const {
  const size_t blocks = bytes_.size() / kTextBlockSize + (bytes_.size() % kTextBlockSize != 0 ? 1 : 0);
  return start >= blocks ? 0 : std::min<size_t>(count, blocks - start);
}

void TextScan::TakeInto(const uint8_t* header, TextStatistics* statistics) {
  const uint16_t start = DecodeFixed16(header + kHeaderStartBlockOffset);
  const uint16_t count = DecodeFixed16(header + kHeaderNumBlocksOffset);
  const size_t blocks = BlocksHeld(start, count);
  if (taken_.size() == kBatchHeaders || takenBlocks_ + blocks > kBatchBlocks) CountTaken();
  const size_t at = taken_.size();
  if (!taken_.Resize(at + 1)) OutOfMemoryStop(kStartMarkers[0]);
  Taken& taken = taken_[at];
  taken.into = statistics;
  taken.start = start;
  taken.count = count;
  CopyFieldText(header + kHeaderFromNameOffset, kNameFieldSize, taken.author);
  takenBlocks_ += blocks;
}

void TextScan::Finish() { CountTaken(); }

void TextScan::Summarize(size_t begin, size_t end, Share* share) {
  share->programs.Clear();
  share->failed = false;
  size_t lastAt = 0, lastProgram = 0, lastVersion = 0;
  bool any = false;
  // The arrays are read through pointers of its own: the workers touch no
  // line of this object while they run.
  const uint8_t* const file = bytes_.data();
  const size_t size = bytes_.size();
  Taken* const taken = taken_.data();
  Summarized* const summaries = summarized_.data();
  MessageSummarizer& summarizer = share->summarizer;
  for (size_t i = begin; i < end; ++i) {
    Taken& author = taken[i];
    author.authorSize = std::strlen(author.author);
    for (size_t k = 0; k < author.authorSize; ++k) author.folded[k] = FoldByte(author.author[k]);
    author.authorHash = FirstSeenRows::Hash(std::string_view(author.folded, author.authorSize));
    ForEachTextPiece(file, size, taken[i].start, taken[i].count,
                     [&summarizer](std::string_view piece) { return summarizer.Piece(piece, true); });
    Summarized& summarized = summaries[i];
    std::string_view program, version;
    if (!summarizer.Finish(&summarized.figures, &program, &version)) share->failed = true;
    const std::string_view held = share->programs.view();
    if (!any || held.substr(lastAt, lastProgram) != program || held.substr(lastAt + lastProgram, lastVersion) != version) {
      lastAt = held.size();
      lastProgram = program.size();
      lastVersion = version.size();
      any = true;
      if (!share->programs.Append(program) || !share->programs.Append(version)) share->failed = true;
    }
    summarized.programAt = lastAt;
    summarized.programSize = lastProgram;
    summarized.versionSize = lastVersion;
  }
}

void TextScan::CountTaken() {
  const size_t n = taken_.size();
  if (n == 0) return;
  if (!summarized_.Resize(n)) OutOfMemoryStop(kStartMarkers[0]);
  // The shares hold about as many blocks each, in the order taken.
  size_t ends[kShares] = {};
  const bool shared = takenBlocks_ >= kParallelFrom;
  if (shared) {
    size_t blocks = 0, share = 0;
    for (size_t i = 0; i < n && share + 1 < kShares; ++i) {
      blocks += BlocksHeld(taken_[i].start, taken_[i].count);
      while (share + 1 < kShares && blocks * kShares >= takenBlocks_ * (share + 1)) ends[share++] = i + 1;
    }
    while (share < kShares) ends[share++] = n;
  } else {
    std::fill(ends, ends + kShares, n);
  }
  static_assert(kShares == Workers::kMost + 1, "a share for the calling thread and each worker");
  // Shares 1 on go to the workers, share 0 is summarized here meanwhile.
  if (shared) {
    workers_.Start();
    for (size_t s = 1; s < kShares; ++s)
      workers_.HandOff(static_cast<int>(s - 1), [this, &ends, s] { Summarize(ends[s - 1], ends[s], &shares_[s]); });
  }
  Summarize(0, ends[0], &shares_[0]);
  if (shared) workers_.WaitForAll();
  for (const Share& share : shares_)
    if (share.failed) OutOfMemoryStop(kStartMarkers[0]);
  // Counted in the order taken, so that equal figures keep the order in
  // which their texts first occur.
  size_t i = 0;
  for (size_t s = 0; s < kShares; ++s) {
    const std::string_view programs = shares_[s].programs.view();
    for (; i < ends[s]; ++i) {
      const Taken& taken = taken_[i];
      const Summarized& summarized = summarized_[i];
      const TextStatistics::AuthorKey author = {std::string_view(taken.author, taken.authorSize),
                                                std::string_view(taken.folded, taken.authorSize), taken.authorHash};
      taken.into->Add(author, summarized.figures,
                      programs.substr(summarized.programAt, summarized.programSize),
                      programs.substr(summarized.programAt + summarized.programSize, summarized.versionSize));
    }
  }
  taken_.Resize(0);
  takenBlocks_ = 0;
}
