// The real platform on Windows.
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <windows.h>
#undef WriteConsole  // windows.h maps it to WriteConsoleA, which is not ours

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/native_platform.h"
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

class WindowsPlatform : public NativePlatform {
 public:
  WindowsPlatform() {
    // Console text goes out as the program wrote it, "\n" as a bare line
    // feed, the same bytes as on every other system.
    _setmode(_fileno(stdout), _O_BINARY);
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

  bool PathExists(const char* path) override {
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
  }

  void* AllocateWorkspace(size_t size) override { return _aligned_malloc(size, 64); }
  void ReleaseWorkspace(void* piece) override { _aligned_free(piece); }

  void GetToday(int* year, int* month, int* day) override {
    SYSTEMTIME local;
    GetLocalTime(&local);
    *year = local.wYear;
    *month = local.wMonth;
    *day = local.wDay;
  }

 protected:
  void* AllocateChunk() override { return _aligned_malloc(kChunkSize, 64); }
};

}  // namespace

Platform& DefaultPlatform() {
  static WindowsPlatform platform;
  return platform;
}
