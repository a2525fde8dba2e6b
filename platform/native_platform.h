// What the real platforms of every system share (internal to platform/): the
// report file, the console through C streams, the exit, the clock, the
// heap of small blocks, the emulated text screen with its BIOS video state,
// and the keyboard and display through the terminal. A system's platform
// derives from it and adds the shared open, the path query and the date.
#ifndef PLATFORM_NATIVE_PLATFORM_H_
#define PLATFORM_NATIVE_PLATFORM_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/platform.h"

class NativePlatform : public Platform {
 public:
  NativePlatform();

  // TextStream has already turned each "\n" into CR LF.
  // Says on the console when it removed the partial files of stopped runs.
  CreatedOutput CreateOutput(const char* name, const ProtectedFiles& keep) override;
  bool CreatesReportsAside() const override;
  CreatedOutput CreateReportAside(const char* name, const ProtectedFiles& keep) override;
  OutputPlace LocateOutput(const char* name) override;
  std::string LastReportError() override;
  void HoldReports() override;
  std::vector<HeldFailure> CommitHeldReports(const std::function<void()>& whenSynced) override;
  bool CommitsHeldReportsAside() const override;
  std::vector<HeldFailure> CommitHeldSoFar(const std::function<void()>& whenSynced) override;
  void WriteHeldReports() override;
  void LetGoReplacedReports(size_t part, size_t parts) override;
  void WriteConsole(const char* bytes, size_t size) override;
  void WriteErrorStream(const char* bytes, size_t size) override;
  [[noreturn]] void ExitProgram(int status) override;
  int64_t ReadClockSeconds() override;

  // Small blocks (the nodes of the tally lists, never given back before
  // exit) are cut from large chunks: no heap bookkeeping for each of tens of
  // thousands of nodes, and nodes made one after another lie side by side.
  // Blocks of 128 bytes or more, and blocks of a whole number of cache lines,
  // start a cache line. Releasing a small block does nothing.
  void* Allocate(size_t size) override;
  void Release(void* block) override;
  void ForgetBlocks() override;
  // The pieces' bookkeeping under a lock of its own; the system's memory is
  // asked for and given back outside it, but for the slabs of small pieces.
  bool WorkspaceFromAnyThread() const override { return true; }

  // Large pieces of workspace that are given back are kept, with their pages
  // already in memory, for the next large piece or chunk of small blocks:
  // memory the system hands out fresh costs clearing on first touch. Small
  // pieces are cut from slabs, in sizes of a power of two, and one given
  // back serves the next piece of its size: the many small tables of a run
  // that counts many boards at once grow with no system call and few fresh
  // pages.
  void* AllocateWorkspace(size_t size) final;
  void ReleaseWorkspace(void* piece) final;

  int GetVideoMode() override;
  uint8_t* VideoMemory(uint16_t segment) override;
  void SetCursorPosition(int row, int column) override;
  void SetCursorType(int startLine, int endLine) override;
  void ScrollWindow(bool up, int lines, int attribute, int top, int left, int bottom, int right) override;
  void PresentScreen() override;
  bool KeyReady() override;
  uint16_t ReadKey() override;

 protected:
  // Small blocks are cut from chunks of this size, taken as pieces.
  static constexpr size_t kChunkSize = size_t{4} << 20;
  // A piece of memory from the system, aligned to at least 64 bytes (null
  // when there is none), and giving it back; called from several threads
  // at once.
  virtual void* AllocatePiece(size_t size) = 0;
  virtual void ReleasePiece(void* piece) = 0;
  // Gives every chunk and piece back to the system: the small blocks cut
  // from them are gone. For a system's platform as it is destroyed.
  void GiveBackMemory();

 private:
  struct Piece {
    char* start;
    size_t size;
  };
  // Pieces from this size on are kept when given back.
  static constexpr size_t kKeepFrom = size_t{256} << 10;
  // Smaller pieces come from slabs of this size, in classes of 64 bytes
  // times a power of two up to kKeepFrom; not under a sanitizer of
  // addresses, which is to see each piece as the system's own.
#if defined(__SANITIZE_ADDRESS__)
  static constexpr bool kSmallPieces = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
  static constexpr bool kSmallPieces = false;
#else
  static constexpr bool kSmallPieces = true;
#endif
#else
  static constexpr bool kSmallPieces = true;
#endif
  static constexpr size_t kSlabSize = size_t{2} << 20;
  static constexpr int kSmallClasses = 13;
  static bool IsSmallPiece(size_t size) { return kSmallPieces && size < kKeepFrom; }
  static int SmallClass(size_t size);
  // A piece of the class `smallClass`, or null when the system has no slab
  // left. REQUIRES: piecesLock_ held.
  char* TakeSmallPiece(int smallClass);
  void FreeSmallPiece(char* piece, int smallClass);
  // The class of the small piece that starts at `piece`, -1 when it is not
  // one: each slab notes the class of each piece cut from it, by its first
  // 64 bytes, so that a piece given back needs no record of its own.
  // REQUIRES: piecesLock_ held.
  int ClassOfSmallPiece(const char* piece) const;
  // Notes the class of a piece cut from the last slab.
  void NoteSmallPiece(char* piece, int smallClass);

  uint8_t* CurrentCells();
  bool HoldsSmallBlock(const void* block) const;

  // Guards livePieces_ and keptPieces_, which the blocks' chunks share:
  // held for a few steps at a time, so a waiting thread spins.
  class PiecesLock {
   public:
    void lock() {
      while (taken_.exchange(true, std::memory_order_acquire))
        while (taken_.load(std::memory_order_relaxed)) std::this_thread::yield();
    }
    void unlock() { taken_.store(false, std::memory_order_release); }

   private:
    std::atomic<bool> taken_{false};
  };
  PiecesLock piecesLock_;
  std::vector<Piece> chunks_;
  // The pieces handed out, by their start, but for the small ones, which
  // their slabs note: many boards counted at once hold many, given back in
  // any order.
  std::unordered_map<char*, size_t> livePieces_;
  std::vector<Piece> keptPieces_;
  // By class, the small pieces given back, each holding the address of the
  // next; the slabs they are cut from, and how much of the last is cut.
  char* freeSmallPieces_[kSmallClasses] = {};
  // The slabs by address, each with the class of every piece cut from it,
  // and the last one, which pieces are cut from.
  struct Slab {
    char* start;
    std::unique_ptr<uint8_t[]> classes;  // kSlabSize / 64 of them
  };
  std::vector<Slab> slabsByAddress_;
  char* lastSlab_ = nullptr;
  uint8_t* lastClasses_ = nullptr;
  size_t slabUsed_ = kSlabSize;
  size_t used_ = 0;
  uint8_t colour_[kScreenBytes];
  uint8_t mono_[kScreenBytes];
  int cursorRow_ = 0;
  int cursorColumn_ = 0;
  int cursorStart_ = 6;
  int cursorEnd_ = 7;
};

// A real platform of this system apart from DefaultPlatform(), with a heap
// and workspace of its own that go back to the system when it is destroyed:
// for a program that runs the statistics many times in one process and
// wants each run to start, as a process does, with memory of its own.
// DefaultPlatform() itself is never destroyed.
std::unique_ptr<NativePlatform> NewNativePlatform();

#endif  // PLATFORM_NATIVE_PLATFORM_H_
