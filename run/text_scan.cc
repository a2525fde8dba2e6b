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

// The bytes a window holds: a read large enough that the system's per-call
// cost vanishes, small enough that the texts are summarized from the
// processor's own cache while the next window is read by another.
constexpr size_t kWindowSize = size_t{256} << 10;

// From this size of the file on, the summarizers' threads are started while
// the first headers are read: such a file holds the texts of thousands of
// messages.
constexpr uint64_t kStartEarlyFrom = uint64_t{4} << 20;

// The end of the last block a header can name: StartBlock and NumBlocks are
// 16 bits each. Bytes after it are never read.
constexpr uint64_t kLastTextByte = (uint64_t{0xFFFF} + 0xFFFF) * kTextBlockSize;

// A batch of headers is handed off once it holds this many, or once their
// texts hold half as many blocks as a whole MSGTXT.BBS may: the programs a
// batch keeps are then no more than half the file's bytes.
constexpr size_t kBatchHeaders = 2048;
constexpr size_t kBatchBlocks = size_t{1} << 15;

[[noreturn]] void StopOnTextReadError(const std::string& reason) {
  ConsolePrint("Error - Could not read %s: %s\n", kBaseFileNames[kTextFile],
               reason.empty() ? "Input/output error" : reason.c_str());
  StopProgram(1);
}

}  // namespace

TextScan::TextScan() {
  file_ = MessageBase.files[kTextFile].stream.get();
  if (!file_->GetSize(&size_)) StopOnTextReadError(file_->LastError());
  size_ = std::min(size_, kLastTextByte);
  // Six summarizers where eight processors or more can run them beside
  // the scan and the board's lists; else three.
  if (std::thread::hardware_concurrency() >= 8) parts_ = kParts;
  if (size_ == 0) return;
  // The first window, read here: a file that cannot be read at all stops
  // the run before the scan begins.
  const size_t first = static_cast<size_t>(std::min<uint64_t>(size_, kWindowSize));
  if (!here_.window.Resize(kWindowSize)) StopOutOfMemory();
  if (!file_->Seek(0)) StopOnTextReadError(file_->LastError());
  for (size_t n = 1; here_.windowSize < first && n > 0; here_.windowSize += n) {
    n = file_->Read(here_.window.data() + here_.windowSize, first - here_.windowSize);
    if (!file_->LastError().empty()) StopOnTextReadError(file_->LastError());
  }
  if (size_ >= kStartEarlyFrom) {
    // The counter's thread starts the summarizers' while the scan reads
    // the first headers.
    counter_.Start(1);
    if (counter_.running(0)) {
      startingThreads_ = true;
      counter_.HandOff(0, [this] {
        StartSummarizers();
        {
          std::lock_guard<std::mutex> lock(summarizedMutex_);
          startingThreads_ = false;
        }
        partSummarized_.notify_all();
      });
    }
  }
}

TextScan::~TextScan() { AwaitThreads(); }

void TextScan::AwaitThreads() {
  std::unique_lock<std::mutex> lock(summarizedMutex_);
  partSummarized_.wait(lock, [this] { return !startingThreads_; });  // REQUIRES: summarizedMutex_ held
}

void TextScan::StartSummarizers() {
  for (size_t set = 0; set * Workers::kMost < parts_; ++set) workers_[set].Start();
}

void TextScan::Take(const uint8_t* header) { TakeInto(header, &statistics_); }

void TextScan::WaitForTheWorkers() {
  AwaitThreads();
  for (Workers& workers : workers_) workers.WaitForAll();
  counter_.WaitForAll();
}

void TextScan::StopOutOfMemory() {
  // The workers' jobs end first: no thread is left reading the texts while
  // the program stops.
  WaitForTheWorkers();
  OutOfMemoryStop(kStartMarkers[0]);
}

void TextScan::StopOnFailedRead(uint64_t at) {
  WaitForTheWorkers();
  // Read again where it failed, on this thread alone, for the reason.
  char byte;
  if (file_->Seek(at)) file_->Read(&byte, 1);
  StopOnTextReadError(file_->LastError());
}

size_t TextScan::BlocksHeld(uint32_t start, uint32_t count) const {
  const uint64_t blocks = size_ / kTextBlockSize + (size_ % kTextBlockSize != 0 ? 1 : 0);
  return start >= blocks ? 0 : static_cast<size_t>(std::min<uint64_t>(count, blocks - start));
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
  // A batch's room for the most headers it takes, at its first header.
  if (at == 0 && !batch->taken.Reserve(kBatchHeaders)) StopOutOfMemory();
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
  if (batches_[filling_].taken.size() > 0) HandOffBatch();
  for (Batch& batch : batches_) TakeBack(&batch, 0);
  finished_ = true;
  // Every text is counted: the threads end on their own while the report
  // is made.
  counter_.StopSoon();
  for (Workers& workers : workers_) workers.StopSoon();
}

void TextScan::TakeBack(Batch* batch, size_t younger) {
  if (!batch->handedOff) return;
  counter_.WaitForBacklog(younger);
  if (batch->countFailed) StopOutOfMemory();
  if (batch->readFailed) StopOnFailedRead(batch->failedAt);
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
  batch.readFailed = false;
  {
    std::lock_guard<std::mutex> lock(summarizedMutex_);
    batch.partsLeft = shared ? parts_ : 0;
  }
  if (shared) {
    StartSummarizers();
    counter_.Start(1);
    for (part = 0; part < parts_; ++part) {
      Part* const held = &batch.parts[part];
      Summarizer* const summarizer = &summarizers_[part];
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
    for (part = 0; part < kParts; ++part) Summarize(&batch, &batch.parts[part], &here_);
  }
  batch.handedOff = true;
  // After the batches handed off before, whatever thread counts.
  counter_.HandOff(0, [this, &batch] { Count(&batch); });
  // The next batch to fill was handed off before all the others.
  filling_ = (filling_ + 1) % kBatches;
  TakeBack(&batches_[filling_], kBatches - 1);
}

bool TextScan::SummarizeText(uint16_t start, uint16_t count, Part* part, Summarizer* summarizer) {
  // Block by block, as ForEachTextPiece reads a whole file: a block past
  // the file's end ends the text, and a block the end cuts gives the bytes
  // that lie inside. The window slides forward to a block it does not
  // hold, so a text of any size is read through it.
  for (uint64_t block = start; block < uint64_t{start} + count; ++block) {
    const uint64_t at = block * kTextBlockSize;
    if (at >= size_) return true;
    if (at < summarizer->windowAt || at >= summarizer->windowAt + summarizer->windowSize) {
      const size_t size = static_cast<size_t>(std::min<uint64_t>(kWindowSize, size_ - at));
      if (!summarizer->window.Reserve(size)) {
        part->failed = true;
        return false;
      }
      bool failed = false;
      const size_t n = file_->ReadAt(at, summarizer->window.data(), size, &failed);
      if (failed) {
        part->readFailed = true;
        part->failedAt = at + n;
        return false;
      }
      // Fewer bytes than asked for: the file was cut short since, and the
      // texts end where it does.
      summarizer->windowAt = at;
      summarizer->windowSize = n;
      if (n == 0) return true;
    }
    const size_t from = static_cast<size_t>(at - summarizer->windowAt);
    const size_t held = summarizer->windowSize - from;  // a window ends within a block at the file's end only
    size_t length = summarizer->window[from];
    const bool cut = 1 + length > held;
    if (cut) length = held - 1;
    if (!summarizer->summarizer.Piece(
            std::string_view(reinterpret_cast<const char*>(summarizer->window.data() + from + 1), length), true))
      return true;
    if (cut) return true;
  }
  return true;
}

void TextScan::Summarize(Batch* batch, Part* part, Summarizer* summarizer) {
  part->programs.Clear();
  part->failed = false;
  part->readFailed = false;
  // The arrays are read through pointers of its own: the workers write to
  // no line of this object that another thread reads while they run.
  const Taken* const taken = batch->taken.data();
  Summarized* const summaries = batch->summarized.data();
  // The headers by their first blocks, equal ones in the order taken: the
  // texts are read front to back through the window, whatever the order of
  // the headers.
  const size_t n = part->end - part->begin;
  if (!summarizer->order.Resize(n)) {
    part->failed = true;
    return;
  }
  uint64_t* const order = summarizer->order.data();
  bool sorted = true;
  for (size_t k = 0; k < n; ++k) {
    order[k] = uint64_t{taken[part->begin + k].start} << 32 | k;
    sorted = sorted && (k == 0 || order[k - 1] < order[k]);
  }
  if (!sorted) std::sort(order, order + n);
  size_t lastAt = 0, lastProgram = 0, lastVersion = 0;
  bool any = false;
  for (size_t k = 0; k < n; ++k) {
    const size_t i = part->begin + static_cast<size_t>(order[k] & 0xFFFFFFFF);
    const Taken& author = taken[i];
    Summarized& summarized = summaries[i];
    // As CopyFieldText reads the field.
    const size_t authorSize = std::min<size_t>(static_cast<uint8_t>(author.author[0]), kNameFieldSize - 1);
    for (size_t c = 0; c < authorSize; ++c) summarized.folded[c] = FoldByte(author.author[1 + c]);
    summarized.authorSize = static_cast<uint8_t>(authorSize);
    summarized.authorHash = FirstSeenRows::Hash(std::string_view(summarized.folded, authorSize));
    if (!SummarizeText(author.start, author.count, part, summarizer)) return;
    std::string_view program, version;
    // Without memory the batch is not counted: the part ends here (the
    // summarizer is ready for another text all the same).
    if (!summarizer->summarizer.Finish(&summarized.figures, &program, &version)) {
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
  for (const Part& part : batch->parts) {
    if (part.failed) {
      batch->countFailed = true;
      return;
    }
    if (part.readFailed) {
      batch->readFailed = true;
      batch->failedAt = part.failedAt;
      return;
    }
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
