// The real platform on Windows.
// windows.h in a block of its own, ahead of shellapi.h, which needs it.
#include <windows.h>

#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <shellapi.h>
#undef WriteConsole  // windows.h maps it to WriteConsoleA, which is not ours

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/native_platform.h"
#include "platform/platform.h"
#include "platform/terminal.h"

namespace {

FileIdentity IdentityOfHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info)) return {};
  return {true, info.dwVolumeSerialNumber, (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// A stream opened "r+b" may not go from writing to reading, or back, without
// a flush or a seek in between; the file remembers its last transfer and
// seeks on the spot before it turns.
class WindowsSharedFile : public SharedFile {
 public:
  explicit WindowsSharedFile(std::FILE* file) : file_(file) {}
  ~WindowsSharedFile() override { std::fclose(file_); }

  bool Seek(uint64_t offset) override {
    if (offset > static_cast<uint64_t>(INT64_MAX)) return Fail(EINVAL);
    last_ = Transfer::kNone;
    if (_fseeki64(file_, static_cast<int64_t>(offset), SEEK_SET) != 0) return Fail(errno);
    return Succeed();
  }

  size_t Read(void* buffer, size_t size) override {
    Succeed();
    if (last_ == Transfer::kWrite && !TurnAround()) return 0;
    last_ = Transfer::kRead;
    errno = 0;
    size_t done = std::fread(buffer, 1, size, file_);
    if (done < size) Settle();
    return done;
  }

  // Straight from the handle at the offset given: the stream keeps no
  // buffer (OpenBaseFile), and the next Seek puts its position right again.
  size_t ReadAt(uint64_t offset, void* buffer, size_t size, bool* failed) override {
    last_ = Transfer::kNone;
    size_t done = 0;
    while (done < size) {
      const uint64_t at = offset + done;
      OVERLAPPED where = {};
      where.Offset = static_cast<DWORD>(at);
      where.OffsetHigh = static_cast<DWORD>(at >> 32);
      const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size - done, DWORD{1} << 30));
      DWORD got = 0;
      if (!ReadFile(Handle(), static_cast<char*>(buffer) + done, chunk, &got, &where)) {
        if (GetLastError() != ERROR_HANDLE_EOF) *failed = true;
        break;
      }
      if (got == 0) break;
      done += got;
    }
    return done;
  }

  size_t Write(const void* buffer, size_t size) override {
    Succeed();
    if (last_ == Transfer::kRead && !TurnAround()) return 0;
    last_ = Transfer::kWrite;
    errno = 0;
    size_t done = std::fwrite(buffer, 1, size, file_);
    if (done < size) {
      if (!std::ferror(file_) || errno == 0) errno = EBADF;  // a file opened for reading only
      Settle();
    }
    return done;
  }

  bool GetSize(uint64_t* size) override {
    LARGE_INTEGER length;
    if (!GetFileSizeEx(Handle(), &length)) return Fail(EIO);
    *size = static_cast<uint64_t>(length.QuadPart);
    return Succeed();
  }

  FileIdentity Identity() override { return IdentityOfHandle(Handle()); }

  const std::string& LastError() const override { return lastError_; }

 private:
  enum class Transfer { kNone, kRead, kWrite };

  HANDLE Handle() { return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file_))); }

  bool TurnAround() {
    if (_fseeki64(file_, 0, SEEK_CUR) == 0) return true;
    return Fail(errno);
  }

  // After a short transfer: the end of the file or an error. The error is
  // kept; the stream is cleared so that the next call tries afresh.
  void Settle() {
    if (std::ferror(file_)) Fail(errno != 0 ? errno : EIO);
    std::clearerr(file_);
  }

  bool Fail(int error) {
    lastError_ = std::strerror(error);
    return false;
  }
  bool Succeed() {
    lastError_.clear();
    return true;
  }

  std::FILE* file_;
  Transfer last_ = Transfer::kNone;
  std::string lastError_;
};

// Deny-none: the BBS may go on reading and writing the file. Windows finds
// names without regard to case by itself. Only a file on a disk opens:
// a device ("NUL", "COM1") fails as a missing file does, and so does a
// directory, which the C runtime does not open.
// `*reason`: the system's text for a failure other than a missing file or
// one that is no regular file.
std::unique_ptr<SharedFile> OpenBaseFile(const char* name, const char* mode, std::string* reason) {
  reason->clear();
  errno = 0;
  std::FILE* file = _fsopen(name, mode, _SH_DENYNO);
  DWORD attributes = GetFileAttributesA(name);
  bool directory = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  if (file == nullptr && errno != 0 && errno != ENOENT && !directory) *reason = std::strerror(errno);
  if (file == nullptr) return nullptr;
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    std::fclose(file);
    return nullptr;
  }
  // No buffer of our own: every read sees what the BBS has written up to
  // that moment, and every write reaches the file at once.
  std::setvbuf(file, nullptr, _IONBF, 0);
  return std::make_unique<WindowsSharedFile>(file);
}

// Makes the standard handle `which` and the C runtime's descriptor `fd`
// lead to the null device when the program was started without them.
void ClaimStream(DWORD which, int fd, bool input) {
  HANDLE handle = GetStdHandle(which);
  bool closed = handle == nullptr || handle == INVALID_HANDLE_VALUE || _get_osfhandle(fd) == -2 ||
                _get_osfhandle(fd) == -1;
  if (!closed) return;
  HANDLE null = CreateFileA("NUL", input ? GENERIC_READ : GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (null == INVALID_HANDLE_VALUE) ExitProcess(2);  // without it a base file could become the console
  SetStdHandle(which, null);
  int nullFd = _open_osfhandle(reinterpret_cast<intptr_t>(null), input ? _O_RDONLY : _O_WRONLY);
  if (nullFd < 0) ExitProcess(2);
  if (nullFd != fd) {
    _dup2(nullFd, fd);
    _close(nullFd);
  }
}

class WindowsPlatform : public NativePlatform {
  std::string openError_;

 public:
  WindowsPlatform() {
    // Console text goes out as the program wrote it, "\n" as a bare line
    // feed, the same bytes as on every other system.
    _setmode(_fileno(stdout), _O_BINARY);
  }
  ~WindowsPlatform() override { GiveBackMemory(); }

  std::unique_ptr<SharedFile> OpenShared(const char* name) override { return OpenBaseFile(name, "r+b", &openError_); }

  std::unique_ptr<SharedFile> OpenSharedForReading(const char* name) override {
    return OpenBaseFile(name, "rb", &openError_);
  }

  std::string LastOpenError() override { return openError_; }

  bool MakeDirectory(const char* path, std::string* reason) override {
    if (_mkdir(path) == 0) return true;
    const int error = errno;
    const DWORD attributes = GetFileAttributesA(path);
    if (error == EEXIST && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
      return true;
    *reason = std::strerror(error == EEXIST ? ENOTDIR : error);
    return false;
  }

  FileIdentity IdentifyPath(const char* path) override {
    // Backup semantics open directories too; no access is asked for.
    HANDLE handle = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return {};
    FileIdentity identity = IdentityOfHandle(handle);
    CloseHandle(handle);
    return identity;
  }

  void ClaimStandardStreams() override {
    ClaimStream(STD_INPUT_HANDLE, 0, true);
    ClaimStream(STD_OUTPUT_HANDLE, 1, false);
    ClaimStream(STD_ERROR_HANDLE, 2, false);
    _setmode(_fileno(stdout), _O_BINARY);
  }

  bool UnicodeArgument(int index, std::u32string* text) override {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr) return false;
    bool found = index >= 0 && index < count && count == __argc;
    if (found) {
      text->clear();
      for (const wchar_t* at = arguments[index]; *at; ++at) {
        char32_t unit = static_cast<char16_t>(*at);
        char32_t next = static_cast<char16_t>(at[1]);
        if (unit >= 0xD800 && unit < 0xDC00 && next >= 0xDC00 && next < 0xE000) {
          unit = 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00);
          ++at;
        }
        text->push_back(unit);
      }
    }
    LocalFree(arguments);
    return found;
  }

  bool PathExists(const char* path) override { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

  void* AllocatePiece(size_t size) override { return _aligned_malloc(size, 64); }
  void ReleasePiece(void* piece) override { _aligned_free(piece); }

  void GetToday(int* year, int* month, int* day) override {
    SYSTEMTIME local;
    ::GetLocalTime(&local);  // the system's, not the member below
    *year = local.wYear;
    *month = local.wMonth;
    *day = local.wDay;
  }

  void GetLocalTime(int* year, int* month, int* day, int* hour, int* minute) override {
    SYSTEMTIME local;
    ::GetLocalTime(&local);
    *year = local.wYear;
    *month = local.wMonth;
    *day = local.wDay;
    *hour = local.wHour;
    *minute = local.wMinute;
  }
};

}  // namespace

Platform& DefaultPlatform() {
  static WindowsPlatform* platform = new WindowsPlatform;  // never destroyed: nodes live until the end
  return *platform;
}

std::unique_ptr<NativePlatform> NewNativePlatform() { return std::make_unique<WindowsPlatform>(); }
