// The real platform on POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/native_platform.h"
#include "platform/output_file.h"
#include "platform/platform.h"
#include "platform/terminal.h"

namespace {

class PosixSharedFile : public SharedFile {
 public:
  explicit PosixSharedFile(int fd) : fd_(fd) {}
  ~PosixSharedFile() override { close(fd_); }

  bool Seek(uint64_t offset) override {
    if (offset > static_cast<uint64_t>(INT64_MAX)) return Fail(EINVAL);
    if (lseek(fd_, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(-1)) return Fail(errno);
    return Succeed();
  }

  size_t Read(void* buffer, size_t size) override {
    size_t done = 0;
    Succeed();
    while (done < size) {
      ssize_t got = read(fd_, static_cast<char*>(buffer) + done, size - done);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) Fail(errno);
      if (got <= 0) break;
      done += static_cast<size_t>(got);
    }
    return done;
  }

  size_t ReadAt(uint64_t offset, void* buffer, size_t size, bool* failed) override {
    size_t done = 0;
    while (done < size) {
      if (offset + done > static_cast<uint64_t>(INT64_MAX)) {
        *failed = true;
        break;
      }
      ssize_t got = pread(fd_, static_cast<char*>(buffer) + done, size - done, static_cast<off_t>(offset + done));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) *failed = true;
      if (got <= 0) break;
      done += static_cast<size_t>(got);
    }
    return done;
  }

  size_t Write(const void* buffer, size_t size) override {
    size_t done = 0;
    Succeed();
    while (done < size) {
      ssize_t put = write(fd_, static_cast<const char*>(buffer) + done, size - done);
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) Fail(errno);
      if (put <= 0) break;
      done += static_cast<size_t>(put);
    }
    return done;
  }

  bool GetSize(uint64_t* size) override {
    struct stat info;
    if (fstat(fd_, &info) != 0) return Fail(errno);
    *size = static_cast<uint64_t>(info.st_size);
    return Succeed();
  }

  FileIdentity Identity() override {
    struct stat info;
    if (fstat(fd_, &info) != 0) return {};
    return {true, static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
  }

  const std::string& LastError() const override { return lastError_; }

 private:
  bool Fail(int error) {
    lastError_ = std::strerror(error);
    return false;
  }
  bool Succeed() {
    lastError_.clear();
    return true;
  }

  int fd_;
  std::string lastError_;
};

// The entry of `name`'s directory whose name equals `name`'s last component
// but for the case of a to z, as the system's own comparison in the C locale
// (which the program never leaves) tells; the lowest such entry when there
// are several.
std::string FindIgnoringCase(const char* name) {
  std::string path(name);
  size_t slash = path.rfind('/');
  std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string found;
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return found;
  while (dirent* entry = readdir(dir)) {
    if (strcasecmp(entry->d_name, leaf.c_str()) == 0 && (found.empty() || entry->d_name < found)) found = entry->d_name;
  }
  closedir(dir);
  if (found.empty()) return found;
  return slash == std::string::npos ? found : directory + found;
}

// Opens a regular file, never anything else: O_NONBLOCK keeps the open of
// a FIFO from waiting for a writer, and is cleared once the file is known
// to be regular. -1 with errno set on failure.
int OpenRegular(const char* name, int access) {
  int fd;
  do {
    fd = open(name, access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    errno = EINVAL;
    return -1;
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
    close(fd);
    return -1;
  }
  return fd;
}

// `*reason`: the system's text for a failure other than a missing file or
// one that is no regular file.
std::unique_ptr<SharedFile> OpenBaseFile(const char* name, int access, std::string* reason) {
  // A plain open takes no lock, so the BBS may go on reading and writing.
  int fd = OpenRegular(name, access);
  if (fd < 0 && errno == ENOENT) {
    std::string other = FindIgnoringCase(name);
    if (!other.empty()) fd = OpenRegular(other.c_str(), access);
  }
  reason->clear();
  if (fd < 0 && errno != ENOENT && errno != EINVAL) *reason = std::strerror(errno);
  if (fd < 0) return nullptr;
  return std::make_unique<PosixSharedFile>(fd);
}

class PosixPlatform : public NativePlatform {
  static constexpr size_t kHugePage = size_t{1} << 21;
  std::string openError_;

 public:
  ~PosixPlatform() override { GiveBackMemory(); }

  std::unique_ptr<SharedFile> OpenShared(const char* name) override { return OpenBaseFile(name, O_RDWR, &openError_); }

  std::unique_ptr<SharedFile> OpenSharedForReading(const char* name) override {
    return OpenBaseFile(name, O_RDONLY, &openError_);
  }

  std::string LastOpenError() override { return openError_; }

  bool MakeDirectory(const char* path, std::string* reason) override {
    struct stat info;
    if (mkdir(path, 0777) == 0 || (errno == EEXIST && stat(path, &info) == 0 && S_ISDIR(info.st_mode))) return true;
    *reason = std::strerror(errno == EEXIST ? ENOTDIR : errno);
    return false;
  }

  FileIdentity IdentifyPath(const char* path) override {
    struct stat info;
    if (stat(path, &info) != 0) return {};
    return {true, static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
  }

  void ClaimStandardStreams() override {
    for (int fd = 0; fd <= 2; ++fd) {
      if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
      // The lowest free descriptor: `fd` itself, since those below are open.
      int null = open("/dev/null", O_RDWR);
      if (null < 0) _exit(2);  // without it a base file could become the console
      if (null != fd) {
        dup2(null, fd);
        close(null);
      }
    }
  }

  bool UnicodeArgument(int, std::u32string*) override { return false; }

  bool PathExists(const char* path) override {
    struct stat info;
    return stat(path, &info) == 0;
  }

  // Large pieces, the chunks of small blocks among them, are backed by huge
  // pages where the system offers them: a list of tens of thousands of nodes
  // is then walked without a page-table miss at every step, and a piece of a
  // megabyte or more costs one fault instead of hundreds, for at most half a
  // huge page unused.
  void* AllocatePiece(size_t size) override {
    if (size < kHugePage / 2) return std::aligned_alloc(64, (size + 63) & ~size_t{63});
    size_t rounded = (size + kHugePage - 1) & ~(kHugePage - 1);
    void* piece = std::aligned_alloc(kHugePage, rounded);
    if (piece != nullptr) madvise(piece, rounded, MADV_HUGEPAGE);  // the hint may be refused
    return piece;
  }

  void ReleasePiece(void* piece) override { std::free(piece); }

  void GetToday(int* year, int* month, int* day) override {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    *year = local.tm_year + 1900;
    *month = local.tm_mon + 1;
    *day = local.tm_mday;
  }

  void GetLocalTime(int* year, int* month, int* day, int* hour, int* minute) override {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    *year = local.tm_year + 1900;
    *month = local.tm_mon + 1;
    *day = local.tm_mday;
    *hour = local.tm_hour;
    *minute = local.tm_min;
  }
};

}  // namespace

Platform& DefaultPlatform() {
  static PosixPlatform* platform = new PosixPlatform;  // never destroyed: nodes live until the end
  return *platform;
}

std::unique_ptr<NativePlatform> NewNativePlatform() { return std::make_unique<PosixPlatform>(); }
