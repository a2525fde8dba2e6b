// The report file on POSIX systems.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/output_file.h"

namespace {

// The names of the report files that were created and not yet committed,
// for the exit and the signal handlers: fixed buffers, so that a handler
// touches no heap and takes no lock.
constexpr int kPendingSlots = 4;
constexpr size_t kPendingPathSize = 4352;
char pendingPaths[kPendingSlots][kPendingPathSize];
volatile sig_atomic_t pendingUsed[kPendingSlots];

// The signals that end a run from outside: the report file is removed, then
// the signal ends the program as it would have.
const int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

extern "C" void StopOnSignal(int signalNumber) {
  int savedErrno = errno;
  RemoveUncommittedReports();
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);  // delivered when the handler returns
  errno = savedErrno;
}

void InstallSignalHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (int signalNumber : kStopSignals) {
    struct sigaction old;
    if (sigaction(signalNumber, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;  // ignored (nohup) or taken
    struct sigaction stop;
    std::memset(&stop, 0, sizeof stop);
    stop.sa_handler = StopOnSignal;
    sigemptyset(&stop.sa_mask);
    for (int other : kStopSignals) sigaddset(&stop.sa_mask, other);
    sigaction(signalNumber, &stop, nullptr);
  }
}

// The slot that now holds `path`, or -1 when it is too long or all are taken.
int RememberPending(const std::string& path) {
  if (path.size() >= kPendingPathSize) return -1;
  for (int slot = 0; slot < kPendingSlots; ++slot) {
    if (pendingUsed[slot]) continue;
    std::memcpy(pendingPaths[slot], path.c_str(), path.size() + 1);
    pendingUsed[slot] = 1;
    InstallSignalHandlers();
    return slot;
  }
  return -1;
}

void ForgetPending(int slot) {
  if (slot >= 0) pendingUsed[slot] = 0;
}

CreatedOutput Failure(int error) {
  CreatedOutput result;
  result.outcome = CreatedOutput::kFailed;
  result.reason = std::strerror(error);
  return result;
}

CreatedOutput Refused() {
  CreatedOutput result;
  result.outcome = CreatedOutput::kProtected;
  return result;
}

FileIdentity IdentityOf(const struct stat& info) {
  return {true, static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

FileIdentity IdentifyDirectory(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return {};
  return IdentityOf(info);
}

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string LeafOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path that `name` finally names once every symbolic link on its last
// component is followed; it need not exist. False with the reason in
// `*error` for a loop of links or a link that cannot be read.
bool FollowLinks(const std::string& name, std::string* final, int* error) {
  std::string path = name;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) {
      if (errno != ENOENT) {
        *error = errno;
        return false;
      }
      *final = path;
      return true;
    }
    if (!S_ISLNK(info.st_mode)) {
      *final = path;
      return true;
    }
    std::string target(4096, '\0');
    ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<size_t>(length) >= target.size()) {
      *error = length < 0 ? errno : ENAMETOOLONG;
      return false;
    }
    target.resize(static_cast<size_t>(length));
    path = target[0] == '/' ? target : DirectoryOf(path) + "/" + target;
  }
  *error = ELOOP;
  return false;
}

mode_t CurrentUmask() {
  mode_t mask = umask(0);  // the only way to read it; the program has one thread
  umask(mask);
  return mask;
}

bool WriteAll(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    ssize_t put = write(fd, bytes, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes += put;
    size -= static_cast<size_t>(put);
  }
  return true;
}

int SyncData(int fd) {
#if defined(__linux__)
  return fdatasync(fd);
#else
  return fsync(fd);
#endif
}

void SyncDirectory(const std::string& directory) {
  int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);  // the rename reaches the disk; a system that cannot do it loses nothing but that
  close(fd);
}

class PosixReportFile : public OutputFile {
 public:
  // `partial`: the new file beside the old report, renamed to `final` on
  // Commit; empty when the report is written in place.
  PosixReportFile(int fd, bool regular, std::string partial, std::string final, int slot)
      : fd_(fd), regular_(regular), partial_(std::move(partial)), final_(std::move(final)), slot_(slot) {
    buffer_.reserve(kBufferSize);
  }

  ~PosixReportFile() override {
    if (fd_ >= 0) close(fd_);
    Discard();
  }

  void Write(const char* bytes, size_t size) override {
    if (fd_ < 0 || failed_) return;
    if (buffer_.size() + size > kBufferSize) {
      Flush();
      if (failed_) return;  // nothing after a gap
      if (size >= kBufferSize) {
        if (!WriteAll(fd_, bytes, size)) failed_ = true;
        return;
      }
    }
    buffer_.append(bytes, size);
  }

  bool Commit() override {
    if (fd_ < 0) return false;
    Flush();
    bool ok = !failed_;
    if (ok && regular_ && SyncData(fd_) != 0) ok = false;
    if (close(fd_) != 0 && errno != EINTR) ok = false;
    fd_ = -1;
    if (ok && !partial_.empty()) {
      if (rename(partial_.c_str(), final_.c_str()) != 0) {
        ok = false;
      } else {
        partial_.clear();
        SyncDirectory(DirectoryOf(final_));
      }
    }
    Discard();
    return ok;
  }

 private:
  static constexpr size_t kBufferSize = size_t{64} << 10;

  void Flush() {
    if (!buffer_.empty() && !failed_ && !WriteAll(fd_, buffer_.data(), buffer_.size())) failed_ = true;
    buffer_.clear();
  }

  // Removes the new file when it did not take the old report's place.
  void Discard() {
    ForgetPending(slot_);
    slot_ = -1;
    if (!partial_.empty()) unlink(partial_.c_str());
    partial_.clear();
  }

  int fd_;
  bool regular_;
  std::string partial_;
  std::string final_;
  int slot_;
  bool failed_ = false;
  std::string buffer_;
};

// Opens the report where it is, as a C library's "w" would, except that an
// existing file is emptied only once it is known to be none of `keep`.
CreatedOutput WriteInPlace(const char* name, const ProtectedFiles& keep) {
  int fd;
  do {
    fd = open(name, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return Failure(errno);
  struct stat info;
  if (fstat(fd, &info) != 0) {
    int error = errno;
    close(fd);
    return Failure(error);
  }
  if (WouldTouchProtected(IdentityOf(info), FileIdentity{}, "", keep)) {
    close(fd);
    return Refused();
  }
  bool regular = S_ISREG(info.st_mode);
  if (regular && ftruncate(fd, 0) != 0) {
    int error = errno;
    close(fd);
    return Failure(error);
  }
  CreatedOutput result;
  result.outcome = CreatedOutput::kCreated;
  result.file = std::make_unique<PosixReportFile>(fd, regular, "", name, -1);
  return result;
}

}  // namespace

CreatedOutput CreateReportFile(const char* name, const ProtectedFiles& keep) {
  struct stat info;
  bool exists = stat(name, &info) == 0;
  if (!exists && errno != ENOENT) return Failure(errno);
  // A device, a FIFO or a terminal is written as it is.
  if (exists && !S_ISREG(info.st_mode)) return WriteInPlace(name, keep);

  std::string final;
  int error = 0;
  if (!FollowLinks(name, &final, &error)) return Failure(error);
  std::string directory = DirectoryOf(final);
  std::string leaf = LeafOf(final);
  if (WouldTouchProtected(exists ? IdentityOf(info) : FileIdentity{}, IdentifyDirectory(directory), leaf.c_str(),
                          keep))
    return Refused();
  // A report that may not be written is not replaced either.
  if (exists && faccessat(AT_FDCWD, final.c_str(), W_OK, AT_EACCESS) != 0) return Failure(errno);

  // The new report: a name no other program can have chosen, created
  // exclusively, so that no link planted there is followed.
  std::string partial = directory + "/." + leaf.substr(0, 200) + ".quorix-XXXXXX";
  // The stop signals wait while the file is made and noted for removal, so
  // that none can end the run between the two and leave the file behind.
  sigset_t stops, previous;
  sigemptyset(&stops);
  for (int signalNumber : kStopSignals) sigaddset(&stops, signalNumber);
  sigprocmask(SIG_BLOCK, &stops, &previous);
  int fd = mkostemp(partial.data(), O_CLOEXEC);
  error = errno;
  int slot = fd >= 0 ? RememberPending(partial) : -1;
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  if (fd < 0) {
    // A directory that may not be written may still hold a report that may.
    if (error == EACCES || error == EPERM || error == EROFS) return WriteInPlace(name, keep);
    return Failure(error);
  }
  if (exists && (info.st_uid != geteuid() || info.st_gid != getegid())) {
    if (fchown(fd, info.st_uid, info.st_gid) != 0 && fchown(fd, static_cast<uid_t>(-1), info.st_gid) != 0) {
      // The new report belongs to whoever runs quorix; nothing is lost.
    }
  }
  fchmod(fd, exists ? info.st_mode & 0777 : 0666 & ~CurrentUmask());
  CreatedOutput result;
  result.outcome = CreatedOutput::kCreated;
  result.file = std::make_unique<PosixReportFile>(fd, true, partial, final, slot);
  return result;
}

void RemoveUncommittedReports() {
  for (int slot = 0; slot < kPendingSlots; ++slot) {
    if (!pendingUsed[slot]) continue;
    unlink(pendingPaths[slot]);
    pendingUsed[slot] = 0;
  }
}
