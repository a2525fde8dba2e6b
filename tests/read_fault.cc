// Loaded into the program under test with LD_PRELOAD (POSIX tests only).
// Reads (read, and pread at an offset of its own) of the file whose name is QUORIX_FAIL_READS_OF fail with an I/O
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

using PositionalRead = ssize_t (*)(int, void*, size_t, off_t);

// The system's pread, past the one below.
PositionalRead NextPread(const char* name) { return reinterpret_cast<PositionalRead>(dlsym(RTLD_NEXT, name)); }

void Grow(int fd, const char* path) {
  char header[187];
  if (NextPread("pread")(fd, header, sizeof header, 0) != static_cast<ssize_t>(sizeof header)) return;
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

// Before a read of `size` bytes at `at` of `fd`: grows the file, or cuts
// `*size` at the failing byte; false when the read fails at once.
bool BeforeRead(int fd, off_t at, size_t* size) {
  char path[PATH_MAX];
  if (IsFile(fd, std::getenv("QUORIX_GROW_READS_OF"), path)) Grow(fd, path);
  if (IsFile(fd, std::getenv("QUORIX_FAIL_READS_OF"), path)) {
    const char* from = std::getenv("QUORIX_FAIL_READS_AT");
    off_t failAt = from != nullptr ? static_cast<off_t>(std::atoll(from)) : 0;
    if (at >= failAt) {
      errno = EIO;
      return false;
    }
    if (at + static_cast<off_t>(*size) > failAt) *size = static_cast<size_t>(failAt - at);
  }
  return true;
}

ssize_t ReadAt(const char* name, int fd, void* buffer, size_t size, off_t at) {
  if (!BeforeRead(fd, at, &size)) return -1;
  return NextPread(name)(fd, buffer, size, at);
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t size) {
  using ReadFunction = ssize_t (*)(int, void*, size_t);
  static ReadFunction next = reinterpret_cast<ReadFunction>(dlsym(RTLD_NEXT, "read"));
  if (!BeforeRead(fd, lseek(fd, 0, SEEK_CUR), &size)) return -1;
  return next(fd, buffer, size);
}

extern "C" ssize_t pread(int fd, void* buffer, size_t size, off_t at) { return ReadAt("pread", fd, buffer, size, at); }
extern "C" ssize_t pread64(int fd, void* buffer, size_t size, off_t at) {
  return ReadAt("pread64", fd, buffer, size, at);
}
