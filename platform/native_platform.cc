/*
 * Passes report, console and key calls on to the report-file functions, the C streams and the
 * terminal, and runs two allocators over memory from AllocatePiece. Allocate cuts small blocks one
 * after another from chunks; AllocateWorkspace hands out pieces that can be given back singly,
 * from slabs or whole. They share keptPieces_: ForgetBlocks turns chunks into kept pieces, which
 * either allocator may take next. piecesLock_ guards the workspace state, but Allocate reads
 * chunks_ and used_ without it, so the block calls belong to one thread. Screen calls change only
 * memory until PresentScreen.
 */
#include "platform/native_platform.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <new>

#include "platform/output_file.h"
#include "platform/terminal.h"

namespace {

// The largest size cut from a chunk: 512 bytes still is, 513 goes to malloc.
constexpr size_t kSmallBlock = 512;

// `held` is the number the report's Commit took, 0 for the first since HoldReports, so a caller
// can match a failure to its report.
std::vector<Platform::HeldFailure> AsHeldFailures(const std::vector<HeldReportFailure>& failed) {
  std::vector<Platform::HeldFailure> failures;
  for (const HeldReportFailure& failure : failed) failures.push_back({failure.held, failure.reason});
  return failures;
}

}  // namespace

NativePlatform::NativePlatform() {
  for (size_t i = 0; i < kScreenBytes; i += 2) {
    colour_[i] = mono_[i] = ' ';
    colour_[i + 1] = mono_[i + 1] = 0x07;
  }
}

CreatedOutput NativePlatform::CreateOutput(const char* name, const ProtectedFiles& keep) {
  CreatedOutput created = CreateReportFile(name, keep);
  ConsoleStaleRemoved(created, name);
  return created;
}

bool NativePlatform::CreatesReportsAside() const {
#if defined(_WIN32)
  return false;  // one thread creates the reports there
#else
  return true;
#endif
}

CreatedOutput NativePlatform::CreateReportAside(const char* name, const ProtectedFiles& keep) {
  return CreateReportFile(name, keep);
}

OutputPlace NativePlatform::LocateOutput(const char* name) { return LocateReportFile(name); }

// Empty after a Commit that succeeded. The next Commit replaces the text, so read it before then;
// failures while held reports are put in place come back in the list instead.
std::string NativePlatform::LastReportError() { return LastCommitError(); }

void NativePlatform::HoldReports() { HoldReportCommits(); }

std::vector<Platform::HeldFailure> NativePlatform::CommitHeldReports(const std::function<void()>& whenSynced) {
  return AsHeldFailures(CommitHeldReportFiles(whenSynced));
}

bool NativePlatform::CommitsHeldReportsAside() const { return CreatesReportsAside(); }

// Places what is held now but leaves the hold on, so later Commits go on being held and numbered;
// CommitHeldReports ends it.
std::vector<Platform::HeldFailure> NativePlatform::CommitHeldSoFar(const std::function<void()>& whenSynced) {
  return AsHeldFailures(CommitHeldReportFilesSoFar(whenSynced));
}

// Starts only the reports held since the last call: with 10 held and 6 started before, the last 4.
void NativePlatform::WriteHeldReports() { StartWritingHeldReportFiles(); }

// Takes every parts-th old report from `part` on: part 1 of 3 lets go 1, 4, 7 and so on. Different
// parts never meet; `parts` must be at least 1, or the loop would not advance.
void NativePlatform::LetGoReplacedReports(size_t part, size_t parts) { LetGoReplacedReportFiles(part, parts); }

void NativePlatform::WriteConsole(const char* bytes, size_t size) {
  std::fwrite(bytes, 1, size, stdout);
  std::fflush(stdout);
}

void NativePlatform::WriteErrorStream(const char* bytes, size_t size) {
  std::fwrite(bytes, 1, size, stderr);
  std::fflush(stderr);
}

void NativePlatform::ExitProgram(int status) {
  // Must come before the removal: it refuses new partial files and waits a while for those being
  // made, so that their names are noted when RemoveUncommittedReports goes through the slots.
  StopMakingPartials();
  RemoveUncommittedReports();
  TerminalRestore();
  std::fflush(stdout);
  std::exit(status);
}

int64_t NativePlatform::ReadClockSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

void* NativePlatform::Allocate(size_t size) {
  if (size > kSmallBlock) return std::malloc(size);
  if (size == 0) size = 1;  // every block its own address
  // used_ stays a multiple of 16. With used_ at 112, a request of 128 bytes starts at 128 and
  // leaves used_ at 256; one of 100 bytes takes 112 and starts at 112.
  size_t align = size >= 128 || size % 64 == 0 ? 64 : 16;
  size = (size + 15) & ~size_t{15};
  size_t at = (used_ + align - 1) & ~(align - 1);
  if (chunks_.empty() || at + size > chunks_.back().size) {
    // A kept piece of workspace serves as a chunk.
    Piece chunk{nullptr, kChunkSize};
    {
      std::lock_guard<PiecesLock> lock(piecesLock_);
      if (!keptPieces_.empty()) {
        // A kept piece may be smaller or larger than kChunkSize, so the room check uses the
        // chunk's own size. Even the smallest, 256 KiB, holds any small block.
        chunk = keptPieces_.back();
        keptPieces_.pop_back();
      }
    }
    if (chunk.start == nullptr) chunk.start = static_cast<char*>(AllocatePiece(kChunkSize));
    if (chunk.start == nullptr) return nullptr;
    chunks_.push_back(chunk);
    at = 0;
  }
  void* block = chunks_.back().start + at;
  used_ = at + size;
  return block;
}

// A small block must not be released after ForgetBlocks: its chunk is no longer in chunks_, so the
// address would go to free.
void NativePlatform::Release(void* block) {
  if (!HoldsSmallBlock(block)) std::free(block);
}

void NativePlatform::ForgetBlocks() {
  // The chunks of small blocks are kept pieces again, and the next chunks.
  std::lock_guard<PiecesLock> lock(piecesLock_);
  for (const Piece& chunk : chunks_) keptPieces_.push_back(chunk);
  chunks_.clear();
  used_ = 0;
}

bool NativePlatform::HoldsSmallBlock(const void* block) const {
  const char* p = static_cast<const char*>(block);
  for (const Piece& chunk : chunks_)
    if (p >= chunk.start && p < chunk.start + chunk.size) return true;
  return false;
}

// The class whose pieces of 64 << class bytes hold `size`: 64 gives 0, 65 and 128 give 1, 129
// gives 2. The largest small size, 262143, gives 12, the last class.
int NativePlatform::SmallClass(size_t size) { return size <= 64 ? 0 : static_cast<int>(std::bit_width(size - 1)) - 6; }

void NativePlatform::FreeSmallPiece(char* piece, int smallClass) {
  // The link to the next free piece lies in the piece's own first bytes, so whatever the user left
  // there is lost.
  std::memcpy(piece, &freeSmallPieces_[smallClass], sizeof(char*));
  freeSmallPieces_[smallClass] = piece;
}

int NativePlatform::ClassOfSmallPiece(const char* piece) const {
  auto after =
      std::upper_bound(slabsByAddress_.begin(), slabsByAddress_.end(), piece,
                       [](const char* p, const Slab& slab) { return std::less<const char*>()(p, slab.start); });
  // The slab before the first one starting above `piece` is the only one that can hold it. Null,
  // or an address below every slab, ends here.
  if (after == slabsByAddress_.begin()) return -1;
  const Slab& slab = *(after - 1);
  const size_t offset = static_cast<size_t>(piece - slab.start);
  if (offset >= kSlabSize || offset % 64 != 0) return -1;
  const uint8_t smallClass = slab.classes[offset / 64];
  // 0xFF marks 64-byte steps where no piece starts, so an address inside a larger piece gives -1
  // too.
  return smallClass < kSmallClasses ? smallClass : -1;
}

char* NativePlatform::TakeSmallPiece(int smallClass) {
  if (char* piece = freeSmallPieces_[smallClass]) {
    std::memcpy(&freeSmallPieces_[smallClass], piece, sizeof(char*));
    return piece;
  }
  const size_t size = size_t{64} << smallClass;
  // slabUsed_ begins at kSlabSize, so the very first request also comes here.
  if (slabUsed_ + size > kSlabSize) {
    std::unique_ptr<uint8_t[]> classes;
    try {
      // Room for the record is made before the slab is taken: the insert below then cannot throw
      // and lose the slab.
      slabsByAddress_.reserve(slabsByAddress_.size() + 1);
      classes.reset(new uint8_t[kSlabSize / 64]);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    char* slab = static_cast<char*>(AllocatePiece(kSlabSize));
    if (slab == nullptr) return nullptr;
    // What is left of the last slab serves smaller pieces.
    if (lastSlab_ != nullptr) {
      char* rest = lastSlab_ + slabUsed_;
      // Cuts the rest into the largest powers of two that fit: 192 KiB becomes 128 KiB and 64 KiB.
      // This must run before lastSlab_ and lastClasses_ change, since NoteSmallPiece writes
      // through them.
      for (size_t left = kSlabSize - slabUsed_; left >= 64;) {
        const int fits = static_cast<int>(std::bit_width(left)) - 7;
        NoteSmallPiece(rest, fits);
        FreeSmallPiece(rest, fits);
        rest += size_t{64} << fits;
        left -= size_t{64} << fits;
      }
    }
    std::memset(classes.get(), 0xFF, kSlabSize / 64);  // no piece yet
    lastSlab_ = slab;
    // Taken before the move into the Slab; the array itself stays put when slabs shift in the
    // vector.
    lastClasses_ = classes.get();
    slabsByAddress_.insert(
        std::upper_bound(slabsByAddress_.begin(), slabsByAddress_.end(), slab,
                         [](const char* p, const Slab& s) { return std::less<const char*>()(p, s.start); }),
        Slab{slab, std::move(classes)});
    slabUsed_ = 0;
  }
  char* piece = lastSlab_ + slabUsed_;
  slabUsed_ += size;
  NoteSmallPiece(piece, smallClass);
  return piece;
}

void NativePlatform::NoteSmallPiece(char* piece, int smallClass) {
  lastClasses_[static_cast<size_t>(piece - lastSlab_) / 64] = static_cast<uint8_t>(smallClass);
}

void* NativePlatform::AllocateWorkspace(size_t size) {
  std::unique_lock<PiecesLock> lock(piecesLock_);
  // Small pieces get no entry in livePieces_; ReleaseWorkspace knows them by their slab.
  if (IsSmallPiece(size)) return TakeSmallPiece(SmallClass(size));
  if (size >= kKeepFrom) {
    // The smallest kept piece that holds it.
    size_t best = keptPieces_.size();
    for (size_t i = 0; i < keptPieces_.size(); ++i)
      if (keptPieces_[i].size >= size && (best == keptPieces_.size() || keptPieces_[i].size < keptPieces_[best].size))
        best = i;
    if (best < keptPieces_.size()) {
      Piece piece = keptPieces_[best];
      // The piece is recorded as live before it leaves the kept ones: with
      // no memory left for the record, it stays kept and none is given.
      try {
        // Records the piece's full size, not the size asked for, so that it is kept at its true
        // size when it comes back.
        livePieces_.emplace(piece.start, piece.size);
      } catch (const std::bad_alloc&) {
        return nullptr;
      }
      keptPieces_.erase(keptPieces_.begin() + static_cast<std::ptrdiff_t>(best));
      return piece.start;
    }
  }
  lock.unlock();  // the system's memory is asked for by any thread
  void* start = AllocatePiece(size);
  if (start == nullptr) return nullptr;
  lock.lock();
  // No memory for the record: none is given, as for the piece itself. The
  // callers, workers among them, take a null piece, not an exception.
  try {
    livePieces_.emplace(static_cast<char*>(start), size);
  } catch (const std::bad_alloc&) {
    lock.unlock();
    ReleasePiece(start);
    return nullptr;
  }
  return start;
}

void NativePlatform::ReleaseWorkspace(void* piece) {
  std::unique_lock<PiecesLock> lock(piecesLock_);
  if (kSmallPieces) {
    const int smallClass = ClassOfSmallPiece(static_cast<char*>(piece));
    if (smallClass >= 0) {
      FreeSmallPiece(static_cast<char*>(piece), smallClass);
      return;
    }
  }
  const auto live = livePieces_.find(static_cast<char*>(piece));
  // Null and addresses not handed out as workspace are ignored.
  if (live == livePieces_.end()) return;
  // Copied out first, because erasing the entry ends the iterator's use.
  const Piece released{live->first, live->second};
  livePieces_.erase(live);
  if (released.size >= kKeepFrom) {
    try {
      keptPieces_.push_back(released);
      return;
    } catch (const std::bad_alloc&) {
      // No room to keep it: it goes back to the system.
    }
  }
  lock.unlock();
  ReleasePiece(piece);
}

// Takes no lock, so no other thread may still use the heap. It calls the virtual ReleasePiece, so
// the derived class must call it from its own destructor, while its override still exists. Blocks
// from malloc are not touched.
void NativePlatform::GiveBackMemory() {
  for (std::vector<Piece>* pieces : {&chunks_, &keptPieces_}) {
    for (const Piece& piece : *pieces) ReleasePiece(piece.start);
    pieces->clear();
  }
  for (const auto& live : livePieces_)
    if (!IsSmallPiece(live.second)) ReleasePiece(live.first);
  livePieces_.clear();
  for (const Slab& slab : slabsByAddress_) ReleasePiece(slab.start);
  slabsByAddress_.clear();
  lastSlab_ = nullptr;
  lastClasses_ = nullptr;
  // A full slab that does not exist: the next small request takes a new one. The free lists are
  // emptied because their links lay in the slabs.
  slabUsed_ = kSlabSize;
  for (char*& first : freeSmallPieces_) first = nullptr;
  used_ = 0;
}

int NativePlatform::GetVideoMode() { return 3; }

uint8_t* NativePlatform::VideoMemory(uint16_t segment) {
  if (segment == kColourSegment) return colour_;
  if (segment == kMonochromeSegment) return mono_;
  return nullptr;
}

// With mode 3 from GetVideoMode this is colour_; an override that returns 7 turns scrolling and
// display to mono_ together.
uint8_t* NativePlatform::CurrentCells() { return GetVideoMode() == 7 ? mono_ : colour_; }

// Only recorded here; the terminal gets the position and shape at the next PresentScreen.
void NativePlatform::SetCursorPosition(int row, int column) {
  cursorRow_ = row;
  cursorColumn_ = column;
}

void NativePlatform::SetCursorType(int startLine, int endLine) {
  cursorStart_ = startLine;
  cursorEnd_ = endLine;
}

void NativePlatform::ScrollWindow(bool up, int lines, int attribute, int top, int left, int bottom, int right) {
  ScrollCells(CurrentCells(), up, lines, attribute, top, left, bottom, right);
}

void NativePlatform::PresentScreen() {
  TerminalPresent({CurrentCells(), cursorRow_, cursorColumn_, cursorStart_, cursorEnd_});
}

bool NativePlatform::KeyReady() { return TerminalKeyReady(); }

uint16_t NativePlatform::ReadKey() { return TerminalReadKey(); }
