// The real platform on POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/native_platform.h"
#include "platform/platform.h"
#include "platform/terminal.h"

namespace {

class PosixSharedFile : public SharedFile {
 public:
  explicit PosixSharedFile(int fd) : fd_(fd) {}
  ~PosixSharedFile() override { close(fd_); }

  bool Seek(uint64_t offset) override {
    if (offset > static_cast<uint64_t>(INT64_MAX)) return false;
    return lseek(fd_, static_cast<off_t>(offset), SEEK_SET) != static_cast<off_t>(-1);
  }

  size_t Read(void* buffer, size_t size) override {
    size_t done = 0;
    while (done < size) {
      ssize_t got = read(fd_, static_cast<char*>(buffer) + done, size - done);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      done += static_cast<size_t>(got);
    }
    return done;
  }

  size_t Write(const void* buffer, size_t size) override {
    size_t done = 0;
    while (done < size) {
      ssize_t put = write(fd_, static_cast<const char*>(buffer) + done, size - done);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) break;
      done += static_cast<size_t>(put);
    }
    return done;
  }

 private:
  int fd_;
};

bool SameNameIgnoringCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    if (x != y) return false;
  }
  return *a == *b;
}

// The entry of `name`'s directory whose name equals `name`'s last component
// but for the case of a to z; the lowest such entry when there are several.
std::string FindIgnoringCase(const char* name) {
  std::string path(name);
  size_t slash = path.rfind('/');
  std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string found;
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return found;
  while (dirent* entry = readdir(dir)) {
    if (SameNameIgnoringCase(entry->d_name, leaf.c_str()) && (found.empty() || entry->d_name < found))
      found = entry->d_name;
  }
  closedir(dir);
  if (found.empty()) return found;
  return slash == std::string::npos ? found : directory + found;
}

int OpenReadWrite(const char* name) {
  int fd;
  do {
    fd = open(name, O_RDWR | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

class PosixPlatform : public NativePlatform {
  static constexpr size_t kHugePage = size_t{1} << 21;

 public:
  std::unique_ptr<SharedFile> OpenShared(const char* name) override {
    // A plain open takes no lock, so the BBS may go on reading and writing.
    int fd = OpenReadWrite(name);
    if (fd < 0 && errno == ENOENT) {
      std::string other = FindIgnoringCase(name);
      if (!other.empty()) fd = OpenReadWrite(other.c_str());
    }
    if (fd < 0) return nullptr;
    return std::make_unique<PosixSharedFile>(fd);
  }

  bool PathExists(const char* path) override {
    struct stat info;
    return stat(path, &info) == 0;
  }

  void* AllocateWorkspace(size_t size) override {
    if (size < kHugePage) return std::aligned_alloc(64, (size + 63) & ~size_t{63});
    size_t rounded = (size + kHugePage - 1) & ~(kHugePage - 1);
    void* piece = std::aligned_alloc(kHugePage, rounded);
    if (piece != nullptr) madvise(piece, rounded, MADV_HUGEPAGE);  // the hint may be refused
    return piece;
  }

  void ReleaseWorkspace(void* piece) override { std::free(piece); }

  void GetToday(int* year, int* month, int* day) override {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    *year = local.tm_year + 1900;
    *month = local.tm_mon + 1;
    *day = local.tm_mday;
  }

 protected:
  void* AllocateChunk() override {
    // Backed by huge pages where the system offers them: a list of tens of
    // thousands of nodes is then walked without a page-table miss at every
    // step. The hint may be refused.
    void* chunk = std::aligned_alloc(kHugePage, kChunkSize);
    if (chunk != nullptr) madvise(chunk, kChunkSize, MADV_HUGEPAGE);
    return chunk;
  }
};

}  // namespace

Platform& DefaultPlatform() {
  static PosixPlatform platform;
  return platform;
}
