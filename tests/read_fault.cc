// Loaded into the program under test with LD_PRELOAD (POSIX tests only).
// Reads of the file whose name is QUORIX_FAIL_READS_OF fail with an I/O
// error from the byte QUORIX_FAIL_READS_AT of the file on (0 when unset),
// as a failing disk's would; a read that starts before that byte stops
// there. Before every read of the file whose name is QUORIX_GROW_READS_OF,
// a writer faster than any reader appends another 250 copies of its first
// 187 bytes, until the file holds 8 MB.
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// True when `fd` is open on a file named `leaf`; `*path` is then its path.
bool IsFile(int fd, const char* leaf, char (&path)[PATH_MAX]) {
  if (leaf == nullptr) return false;
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t length = readlink(link, path, sizeof path - 1);
  if (length <= 0) return false;
  path[length] = '\0';
  const char* slash = std::strrchr(path, '/');
  return std::strcmp(slash != nullptr ? slash + 1 : path, leaf) == 0;
}

void Grow(int fd, const char* path) {
  char header[187];
  if (pread(fd, header, sizeof header, 0) != static_cast<ssize_t>(sizeof header)) return;
  int out = open(path, O_WRONLY | O_APPEND);
  if (out < 0) return;
  if (lseek(out, 0, SEEK_END) < (off_t{8} << 20)) {
    char batch[250 * sizeof header];
    for (size_t at = 0; at < sizeof batch; at += sizeof header) std::memcpy(batch + at, header, sizeof header);
    if (write(out, batch, sizeof batch) != static_cast<ssize_t>(sizeof batch)) {
      // the file grows less; the run must cope with that as well
    }
  }
  close(out);
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t size) {
  using ReadFunction = ssize_t (*)(int, void*, size_t);
  static ReadFunction next = reinterpret_cast<ReadFunction>(dlsym(RTLD_NEXT, "read"));
  char path[PATH_MAX];
  if (IsFile(fd, std::getenv("QUORIX_GROW_READS_OF"), path)) Grow(fd, path);
  if (IsFile(fd, std::getenv("QUORIX_FAIL_READS_OF"), path)) {
    const char* from = std::getenv("QUORIX_FAIL_READS_AT");
    off_t failAt = from != nullptr ? static_cast<off_t>(std::atoll(from)) : 0;
    off_t at = lseek(fd, 0, SEEK_CUR);
    if (at >= failAt) {
      errno = EIO;
      return -1;
    }
    if (at + static_cast<off_t>(size) > failAt) size = static_cast<size_t>(failAt - at);
  }
  return next(fd, buffer, size);
}
