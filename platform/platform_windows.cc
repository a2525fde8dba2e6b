// The real platform on Windows.
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <windows.h>
#undef WriteConsole  // windows.h maps it to WriteConsoleA, which is not ours

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/platform.h"
#include "platform/terminal.h"

namespace {

// A stream opened "r+b" may not go from writing to reading, or back, without
// a flush or a seek in between; the file remembers its last transfer and
// seeks on the spot before it turns.
class WindowsSharedFile : public SharedFile {
 public:
  explicit WindowsSharedFile(std::FILE* file) : file_(file) {}
  ~WindowsSharedFile() override { std::fclose(file_); }

  bool Seek(uint64_t offset) override {
    if (offset > static_cast<uint64_t>(INT64_MAX)) return false;
    last_ = Transfer::kNone;
    return _fseeki64(file_, static_cast<int64_t>(offset), SEEK_SET) == 0;
  }

  size_t Read(void* buffer, size_t size) override {
    if (last_ == Transfer::kWrite && !TurnAround()) return 0;
    last_ = Transfer::kRead;
    size_t done = std::fread(buffer, 1, size, file_);
    if (done < size) std::clearerr(file_);  // the end or an error: the next call tries afresh
    return done;
  }

  size_t Write(const void* buffer, size_t size) override {
    if (last_ == Transfer::kRead && !TurnAround()) return 0;
    last_ = Transfer::kWrite;
    size_t done = std::fwrite(buffer, 1, size, file_);
    if (done < size) std::clearerr(file_);
    return done;
  }

 private:
  enum class Transfer { kNone, kRead, kWrite };

  bool TurnAround() { return _fseeki64(file_, 0, SEEK_CUR) == 0; }

  std::FILE* file_;
  Transfer last_ = Transfer::kNone;
};

class WindowsOutputFile : public OutputFile {
 public:
  explicit WindowsOutputFile(std::FILE* file) : file_(file) {}
  ~WindowsOutputFile() override { Close(); }

  void Write(const char* bytes, size_t size) override {
    if (file_ && std::fwrite(bytes, 1, size, file_) != size) failed_ = true;
  }

  bool Close() override {
    if (!file_) return !failed_;
    if (std::fflush(file_) != 0 || std::ferror(file_)) failed_ = true;
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
  }

 private:
  std::FILE* file_;
  bool failed_ = false;
};

// Small blocks (the nodes of the tally lists, never given back before exit)
// are cut from large chunks: no heap bookkeeping for each of tens of
// thousands of nodes, and nodes made one after another lie side by side.
constexpr size_t kSmallBlock = 512;

class SmallBlockArena {
 public:
  void* Allocate(size_t size) {
    // A block of 128 bytes or more (a tally node with its search keys)
    // starts a cache line.
    size_t align = size >= 128 ? 64 : 16;
    size = (size + 15) & ~size_t{15};
    size_t at = (used_ + align - 1) & ~(align - 1);
    if (chunks_.empty() || at + size > kChunkSize) {
      void* chunk = _aligned_malloc(kChunkSize, 64);
      if (chunk == nullptr) return nullptr;
      chunks_.push_back(static_cast<char*>(chunk));
      at = 0;
    }
    void* block = chunks_.back() + at;
    used_ = at + size;
    return block;
  }

  // Blocks of the arena stay until exit.
  bool Holds(const void* block) const {
    const char* p = static_cast<const char*>(block);
    for (const char* chunk : chunks_)
      if (p >= chunk && p < chunk + kChunkSize) return true;
    return false;
  }

 private:
  static constexpr size_t kChunkSize = size_t{4} << 20;
  std::vector<char*> chunks_;
  size_t used_ = 0;
};

class WindowsPlatform : public Platform {
 public:
  WindowsPlatform() {
    // Console text goes out as the program wrote it, "\n" as a bare line
    // feed, the same bytes as on every other system.
    _setmode(_fileno(stdout), _O_BINARY);
    std::memset(colour_, 0, sizeof colour_);
    std::memset(mono_, 0, sizeof mono_);
    for (size_t i = 1; i < kScreenBytes; i += 2) colour_[i] = mono_[i] = 0x07;
    for (size_t i = 0; i < kScreenBytes; i += 2) colour_[i] = mono_[i] = ' ';
  }

  std::unique_ptr<SharedFile> OpenShared(const char* name) override {
    // Deny-none: the BBS may go on reading and writing the file. Windows
    // finds names without regard to case by itself.
    std::FILE* file = _fsopen(name, "r+b", _SH_DENYNO);
    if (file == nullptr) return nullptr;
    // No buffer of our own: every read sees what the BBS has written up to
    // that moment, and every write reaches the file at once.
    std::setvbuf(file, nullptr, _IONBF, 0);
    return std::make_unique<WindowsSharedFile>(file);
  }

  std::unique_ptr<OutputFile> CreateOutput(const char* name) override {
    // Binary: TextStream has already turned each "\n" into CR LF.
    std::FILE* file = std::fopen(name, "wb");
    if (file == nullptr) return nullptr;
    return std::make_unique<WindowsOutputFile>(file);
  }

  bool PathExists(const char* path) override {
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
  }

  void WriteConsole(const char* bytes, size_t size) override {
    std::fwrite(bytes, 1, size, stdout);
    std::fflush(stdout);
  }

  void ExitProgram(int status) override {
    TerminalRestore();
    std::fflush(stdout);
    std::exit(status);
  }

  int64_t ReadClockSeconds() override { return static_cast<int64_t>(std::time(nullptr)); }

  void GetToday(int* year, int* month, int* day) override {
    SYSTEMTIME local;
    GetLocalTime(&local);
    *year = local.wYear;
    *month = local.wMonth;
    *day = local.wDay;
  }

  void* Allocate(size_t size) override {
    if (size > kSmallBlock) return std::malloc(size);
    return small_.Allocate(size);
  }

  void Release(void* block) override {
    if (!small_.Holds(block)) std::free(block);
  }

  int GetVideoMode() override { return 3; }

  uint8_t* VideoMemory(uint16_t segment) override {
    if (segment == kColourSegment) return colour_;
    if (segment == kMonochromeSegment) return mono_;
    return nullptr;
  }

  void SetCursorPosition(int row, int column) override {
    cursorRow_ = row;
    cursorColumn_ = column;
  }

  void SetCursorType(int startLine, int endLine) override {
    cursorStart_ = startLine;
    cursorEnd_ = endLine;
  }

  void ScrollWindow(bool up, int lines, int attribute, int top, int left, int bottom,
                    int right) override {
    ScrollCells(CurrentCells(), up, lines, attribute, top, left, bottom, right);
  }

  void PresentScreen() override {
    TerminalPresent({CurrentCells(), cursorRow_, cursorColumn_, cursorStart_, cursorEnd_});
  }

  bool KeyReady() override { return TerminalKeyReady(); }
  uint16_t ReadKey() override { return TerminalReadKey(); }

 private:
  uint8_t* CurrentCells() { return GetVideoMode() == 7 ? mono_ : colour_; }

  SmallBlockArena small_;
  uint8_t colour_[kScreenBytes];
  uint8_t mono_[kScreenBytes];
  int cursorRow_ = 0;
  int cursorColumn_ = 0;
  int cursorStart_ = 6;
  int cursorEnd_ = 7;
};

}  // namespace

Platform& DefaultPlatform() {
  static WindowsPlatform platform;
  return platform;
}
