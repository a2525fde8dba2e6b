#include "run/text_scan.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>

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

// From this size on, the file is read on a thread of its own after the
// first read: below it, the thread costs more than the overlap saves.
constexpr size_t kReadAsideFrom = size_t{4} << 20;

// The end of the last block a header can name: StartBlock and NumBlocks are
// 16 bits each. Bytes after it are never read.
constexpr uint64_t kLastTextByte = (uint64_t{0xFFFF} + 0xFFFF) * kTextBlockSize;

// A batch of headers is handed off once it holds this many, or once their
// texts hold half as many blocks as a whole MSGTXT.BBS may: the programs
// the two batches keep are then no more than the file's bytes.
constexpr size_t kBatchHeaders = 4096;
constexpr size_t kBatchBlocks = size_t{1} << 15;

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
  // Six summarizers where eight processors or more can run them beside
  // the scan, the board's lists and the reader; else three.
  if (std::thread::hardware_concurrency() >= 8) parts_ = kParts;
  wanted_ = static_cast<size_t>(std::min(size, kLastTextByte));
  if (wanted_ == 0) return;
  if (!bytes_.Resize(wanted_)) StopOutOfMemory();
  if (!file.Seek(0)) StopOnTextReadError(file.LastError());
  // The first read here, so that a file that cannot be read at all stops
  // the run before the scan begins; the rest of a large file on the
  // reader's thread, while the headers are scanned.
  size_t have = 0;
  while (have < wanted_) {
    const size_t n = file.Read(bytes_.data() + have, std::min(kTextReadSize, wanted_ - have));
    if (!file.LastError().empty()) StopOnTextReadError(file.LastError());
    if (n == 0) break;  // cut short since the run began: the texts end where the file does
    have += n;
    if (have < wanted_ && wanted_ >= kReadAsideFrom) {
      reader_.Start(1);
      if (reader_.running(0)) {
        progress_.read = have;
        reading_ = true;
        file_ = &file;
        // A file this large holds the texts of thousands of messages: the
        // reader makes the summarizers ready while the first headers are
        // read, then reads the rest.
        startingThreads_ = true;
        reader_.HandOff(0, [this] {
          StartSummarizers();
          {
            std::lock_guard<std::mutex> lock(readMutex_);
            startingThreads_ = false;
          }
          readProgress_.notify_all();
          ReadRest(file_);
        });
        return;
      }
    }
  }
  bytes_.Resize(have);
}

TextScan::~TextScan() { AwaitThreads(); }

void TextScan::AwaitThreads() {
  std::unique_lock<std::mutex> lock(readMutex_);
  readProgress_.wait(lock, [this] { return !startingThreads_; });  // REQUIRES: readMutex_ held
}

void TextScan::StartSummarizers() {
  for (size_t set = 0; set * Workers::kMost < parts_; ++set) workers_[set].Start();
  counter_.Start(1);
}

void TextScan::ReadRest(SharedFile* file) {
  size_t have;
  {
    std::lock_guard<std::mutex> lock(readMutex_);
    have = progress_.read;
  }
  bool failed = false;
  while (have < wanted_) {
    const size_t n = file->Read(bytes_.data() + have, std::min(kTextReadSize, wanted_ - have));
    if (!file->LastError().empty()) {
      failed = true;
      break;
    }
    if (n == 0) break;
    have += n;
    // Those who wait are woken once the bytes one of them wants are in,
    // not at every read.
    bool wanted;
    {
      std::lock_guard<std::mutex> lock(readMutex_);
      progress_.read = have;
      wanted = have >= progress_.lowestWanted;
      if (wanted) progress_.lowestWanted = SIZE_MAX;  // the others say again what they want
    }
    if (wanted) readProgress_.notify_all();
  }
  {
    std::lock_guard<std::mutex> lock(readMutex_);
    progress_.read = have;
    progress_.over = true;
    progress_.failed = failed;
  }
  readProgress_.notify_all();
}

size_t TextScan::BytesReadUpTo(size_t end) {
  if (!reading_) return bytes_.size();
  std::unique_lock<std::mutex> lock(readMutex_);
  while (progress_.read < end && !progress_.over) {
    progress_.lowestWanted = std::min(progress_.lowestWanted, end);
    readProgress_.wait(lock);
  }
  return progress_.read;
}

void TextScan::StopIfTheReadFailed() {
  if (!reading_) return;
  reader_.WaitForAll();
  bool failed;
  {
    std::lock_guard<std::mutex> lock(readMutex_);
    failed = progress_.failed;
  }
  if (!failed) return;
  // No worker is left reading the texts while the program stops.
  for (Workers& workers : workers_) workers.WaitForAll();
  counter_.WaitForAll();
  StopOnTextReadError(file_->LastError());
}

void TextScan::Take(const uint8_t* header) { TakeInto(header, &statistics_); }

void TextScan::StopOutOfMemory() {
  AwaitThreads();
  // The workers' jobs end first: no thread is left reading the texts while
  // the program stops.
  for (Workers& workers : workers_) workers.WaitForAll();
  counter_.WaitForAll();
  reader_.WaitForAll();
  OutOfMemoryStop(kStartMarkers[0]);
}

size_t TextScan::BlocksHeld(uint32_t start, uint32_t count) const {
  const size_t blocks = wanted_ / kTextBlockSize + (wanted_ % kTextBlockSize != 0 ? 1 : 0);
  return start >= blocks ? 0 : std::min<size_t>(count, blocks - start);
}

void TextScan::TakeInto(const uint8_t* header, TextStatistics* statistics) {
  const uint16_t start = DecodeFixed16(header + kHeaderStartBlockOffset);
  const uint16_t count = DecodeFixed16(header + kHeaderNumBlocksOffset);
  const size_t blocks = BlocksHeld(start, count);
  Batch* batch = &batches_[filling_];
  const size_t held = batch->taken.size();
  if (held == kBatchHeaders || (held > 0 && batch->blocks + blocks > kBatchBlocks)) {
    HandOffBatch();
    batch = &batches_[filling_];
  }
  const size_t at = batch->taken.size();
  if (!batch->taken.Resize(at + 1)) StopOutOfMemory();
  Taken& taken = batch->taken[at];
  taken.into = statistics;
  taken.start = start;
  taken.count = count;
  std::memcpy(taken.author, header + kHeaderFromNameOffset, kNameFieldSize);
  batch->blocks += blocks;
}

void TextScan::HeadersRead() {
  if (batches_[filling_].taken.size() > 0) HandOffBatch();
}

void TextScan::Finish() {
  if (finished_) return;
  AwaitThreads();
  if (batches_[filling_].taken.size() > 0) HandOffBatch();
  StopIfTheReadFailed();
  for (Batch& batch : batches_) TakeBack(&batch, 0);
  // Every text is counted: the file's bytes are given back, and the threads
  // end, on their own while the report is made.
  finished_ = true;
  reader_.HandOff(0, [this] { bytes_.Release(); });
  reader_.StopSoon();
  counter_.StopSoon();
  for (Workers& workers : workers_) workers.StopSoon();
}

void TextScan::TakeBack(Batch* batch, size_t younger) {
  if (!batch->handedOff) return;
  counter_.WaitForBacklog(younger);
  if (batch->countFailed) StopOutOfMemory();
  batch->handedOff = false;
  batch->taken.Resize(0);
  batch->blocks = 0;
}

void TextScan::HandOffBatch() {
  AwaitThreads();
  Batch& batch = batches_[filling_];
  const size_t n = batch.taken.size();
  if (!batch.summarized.Resize(n)) StopOutOfMemory();
  // The parts hold about as many blocks each, in the order taken; a batch
  // of few blocks is one part, summarized here.
  const bool shared = batch.blocks >= kParallelFrom;
  size_t part = 0;
  if (shared) {
    size_t blocks = 0;
    for (size_t i = 0; i < n && part + 1 < parts_; ++i) {
      blocks += BlocksHeld(batch.taken[i].start, batch.taken[i].count);
      while (part + 1 < parts_ && blocks * parts_ >= batch.blocks * (part + 1)) batch.parts[part++].end = i + 1;
    }
  }
  for (; part < kParts; ++part) batch.parts[part].end = n;
  for (part = 0; part < kParts; ++part) batch.parts[part].begin = part == 0 ? 0 : batch.parts[part - 1].end;
  batch.countFailed = false;
  {
    std::lock_guard<std::mutex> lock(summarizedMutex_);
    batch.partsLeft = shared ? parts_ : 0;
  }
  if (shared) {
    StartSummarizers();
    for (part = 0; part < parts_; ++part) {
      Part* const held = &batch.parts[part];
      MessageSummarizer* const summarizer = &summarizers_[part].summarizer;
      workers_[part / Workers::kMost].HandOff(static_cast<int>(part % Workers::kMost),
                                              [this, &batch, held, summarizer] {
                                                Summarize(&batch, held, summarizer);
                                                {
                                                  std::lock_guard<std::mutex> lock(summarizedMutex_);
                                                  --batch.partsLeft;
                                                }
                                                partSummarized_.notify_all();
                                              });
    }
  } else {
    for (part = 0; part < kParts; ++part) Summarize(&batch, &batch.parts[part], &here_.summarizer);
  }
  batch.handedOff = true;
  // After the batches handed off before, whatever thread counts.
  counter_.HandOff(0, [this, &batch] { Count(&batch); });
  // The next batch to fill was handed off before all the others.
  filling_ = (filling_ + 1) % kBatches;
  TakeBack(&batches_[filling_], kBatches - 1);
}

void TextScan::Summarize(Batch* batch, Part* part, MessageSummarizer* summarizer) {
  part->programs.Clear();
  part->failed = false;
  // The arrays are read through pointers of its own: the workers write to
  // no line of this object that another thread reads while they run.
  const uint8_t* const file = bytes_.data();
  const Taken* const taken = batch->taken.data();
  // The texts' bytes once they are read: the bytes up to the end of the
  // part's last block held, or the read's end. The ends past it are cut
  // where the file is, as when it is read whole.
  size_t needed = 0;
  for (size_t i = part->begin; i < part->end; ++i)
    needed = std::max(needed, std::min(wanted_, (size_t{taken[i].start} + taken[i].count) * kTextBlockSize));
  const size_t size = BytesReadUpTo(needed);
  Summarized* const summaries = batch->summarized.data();
  size_t lastAt = 0, lastProgram = 0, lastVersion = 0;
  bool any = false;
  for (size_t i = part->begin; i < part->end; ++i) {
    const Taken& author = taken[i];
    Summarized& summarized = summaries[i];
    // As CopyFieldText reads the field.
    const size_t authorSize = std::min<size_t>(static_cast<uint8_t>(author.author[0]), kNameFieldSize - 1);
    for (size_t k = 0; k < authorSize; ++k) summarized.folded[k] = FoldByte(author.author[1 + k]);
    summarized.authorSize = static_cast<uint8_t>(authorSize);
    summarized.authorHash = FirstSeenRows::Hash(std::string_view(summarized.folded, authorSize));
    ForEachTextPiece(file, size, author.start, author.count,
                     [summarizer](std::string_view piece) { return summarizer->Piece(piece, true); });
    std::string_view program, version;
    // Without memory the batch is not counted: the part ends here (the
    // summarizer is ready for another text all the same).
    if (!summarizer->Finish(&summarized.figures, &program, &version)) {
      part->failed = true;
      return;
    }
    const std::string_view held = part->programs.view();
    if (!any || held.substr(lastAt, lastProgram) != program ||
        held.substr(lastAt + lastProgram, lastVersion) != version) {
      lastAt = held.size();
      lastProgram = program.size();
      lastVersion = version.size();
      any = true;
      if (!part->programs.Append(program) || !part->programs.Append(version)) {
        part->failed = true;
        return;
      }
    }
    size_t netSize = 0;
    summarized.addressSize =
        summarized.figures.hasAddress
            ? static_cast<uint8_t>(WritePackedAddress(summarized.figures.address, summarized.address, &netSize))
            : 0;
    summarized.netSize = static_cast<uint8_t>(netSize);
    summarized.programAt = static_cast<uint32_t>(lastAt);
    summarized.programSize = static_cast<uint32_t>(lastProgram);
    summarized.versionSize = static_cast<uint32_t>(lastVersion);
  }
}

void TextScan::Count(Batch* batch) {
  {
    std::unique_lock<std::mutex> lock(summarizedMutex_);
    partSummarized_.wait(lock, [batch] { return batch->partsLeft == 0; });  // REQUIRES: summarizedMutex_ held
  }
  for (const Part& part : batch->parts)
    if (part.failed) {
      batch->countFailed = true;
      return;
    }
  // Counted in the order taken, so that equal figures keep the order in
  // which their texts first occur.
  for (const Part& part : batch->parts) {
    const std::string_view programs = part.programs.view();
    for (size_t i = part.begin; i < part.end; ++i) {
      const Taken& taken = batch->taken[i];
      const Summarized& summarized = batch->summarized[i];
      const TextStatistics::AuthorKey author = {std::string_view(taken.author + 1, summarized.authorSize),
                                                std::string_view(summarized.folded, summarized.authorSize),
                                                summarized.authorHash};
      if (!taken.into->Add(author, summarized.figures, programs.substr(summarized.programAt, summarized.programSize),
                           programs.substr(summarized.programAt + summarized.programSize, summarized.versionSize),
                           std::string_view(summarized.address, summarized.addressSize), summarized.netSize)) {
        batch->countFailed = true;
        return;
      }
    }
  }
}
