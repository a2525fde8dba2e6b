// The report file on POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/output_file.h"

namespace {

// The signals whose default action ends the program: the report file is
// removed, then the signal ends the program as it would have.
const int kStopSignals[] = {SIGINT,  SIGTERM, SIGHUP,    SIGPIPE, SIGQUIT, SIGUSR1,
                            SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU};

extern "C" void StopOnSignal(int signalNumber) {
  int savedErrno = errno;
  StopMakingPartials();
  RemoveUncommittedReports();
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);  // delivered when the handler returns
  errno = savedErrno;
}

// How many reports are being written, and whether SIGXFSZ was at its
// default when the first began: it is then ignored meanwhile. Reports held
// may be made on another thread than the one that commits them.
std::atomic<int> openReports{0};
std::atomic<bool> fileSizeSignalIgnored{false};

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

bool Fail(int error, std::string* reason) {
  *reason = std::strerror(error);
  return false;
}

CreatedOutput Created(ReportTarget target) {
  CreatedOutput result;
  result.outcome = CreatedOutput::kCreated;
  result.file = NewReportFile(std::move(target));
  return result;
}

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
  if (WouldTouchProtected(IdentityOf(info), keep)) {
    close(fd);
    return Refused();
  }
  bool regular = S_ISREG(info.st_mode);
  if (regular && ftruncate(fd, 0) != 0) {
    int error = errno;
    close(fd);
    return Failure(error);
  }
  ReportTarget target;
  target.handle = fd;
  target.final = name;
  target.sync = regular;
  return Created(std::move(target));
}

// The descriptor of the run's own that `name` names: /dev/stdout,
// /dev/stderr, /dev/fd/N, or the very file of standard output or error;
// -1 for any other name.
int OwnDescriptor(const char* name, const struct stat* info) {
  if (std::strcmp(name, "/dev/stdout") == 0) return 1;
  if (std::strcmp(name, "/dev/stderr") == 0) return 2;
  if (std::strncmp(name, "/dev/fd/", 8) == 0 && name[8] >= '0' && name[8] <= '9') {
    char* end = nullptr;
    long fd = std::strtol(name + 8, &end, 10);
    if (*end == '\0' && fd <= 1 << 20) return static_cast<int>(fd);
  }
  if (info == nullptr) return -1;
  for (int fd = 1; fd <= 2; ++fd) {
    struct stat stream;
    if (fstat(fd, &stream) == 0 && stream.st_dev == info->st_dev && stream.st_ino == info->st_ino) return fd;
  }
  return -1;
}

// The report through the open descriptor `fd`: after what the console wrote
// to it, never emptied and never replaced.
CreatedOutput WriteThrough(int fd, const ProtectedFiles& keep) {
  struct stat info;
  if (fstat(fd, &info) != 0) return Failure(errno);
  if (WouldTouchProtected(IdentityOf(info), keep)) return Refused();
  int copy = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (copy < 0) return Failure(errno);
  ReportTarget target;
  target.handle = copy;
  target.sync = false;
  return Created(std::move(target));
}

// Creates the partial file beside the report and holds it locked, so that
// no other run takes it for a stale one. -1 with errno set on failure.
int CreatePartial(std::string* partial, int* slot) {
  // The stop signals wait while the file is made and noted for removal, so
  // that none can end the run between the two and leave the file behind.
  sigset_t stops, previous;
  sigemptyset(&stops);
  for (int signalNumber : kStopSignals) sigaddset(&stops, signalNumber);
  sigprocmask(SIG_BLOCK, &stops, &previous);
  // A stop handled on another thread meanwhile waits for the file to be
  // noted.
  if (!MakingPartial()) {
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    errno = EINTR;
    return -1;
  }
  const std::string pattern = *partial;
  int fd = -1, error = 0;
  for (int attempt = 0; attempt < 10 && fd < 0; ++attempt) {
    *partial = pattern;
    fd = mkostemp(partial->data(), O_CLOEXEC);
    if (fd < 0) {
      error = errno;
      break;
    }
    // Another run that clears stale files may have taken this one between
    // its creation and the lock: then it is gone, and another is made.
    struct stat opened, named;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || fstat(fd, &opened) != 0 || lstat(partial->c_str(), &named) != 0 ||
        opened.st_ino != named.st_ino || opened.st_dev != named.st_dev) {
      error = EEXIST;
      close(fd);
      fd = -1;
    }
  }
  *slot = fd >= 0 ? RememberPending(*partial, fd) : -1;
  PartialMade();
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  errno = error;
  return fd;
}

}  // namespace

CreatedOutput CreateReportFile(const char* name, const ProtectedFiles& keep) {
  if (*name == '\0') return Failure(ENOENT);  // no name: no file to create
  struct stat info;
  bool exists = stat(name, &info) == 0;
  int own = OwnDescriptor(name, exists ? &info : nullptr);
  if (own >= 0) return WriteThrough(own, keep);
  if (!exists && errno != ENOENT) return Failure(errno);
  // A device, a FIFO or a terminal is written as it is.
  if (exists && !S_ISREG(info.st_mode)) return WriteInPlace(name, keep);

  std::string final;
  int error = 0;
  if (!FollowLinks(name, &final, &error)) return Failure(error);
  std::string directory = DirectoryOf(final);
  std::string leaf = LeafOf(final);
  if (WouldTouchProtected(exists ? IdentityOf(info) : FileIdentity{}, keep)) return Refused();
  // A report that may not be written is not replaced either.
  if (exists && faccessat(AT_FDCWD, final.c_str(), W_OK, AT_EACCESS) != 0) return Failure(errno);

  int stale = RemoveStalePartials(directory, leaf);
  // The new report: a name no other program can have chosen, created
  // exclusively, so that no link planted there is followed.
  std::string partial = directory + "/" + PartialPrefix(leaf) + "XXXXXX";
  int slot = -1;
  int fd = CreatePartial(&partial, &slot);
  if (fd < 0) {
    error = errno;
    // A directory that may not be written may still hold a report that may.
    if (error == EACCES || error == EPERM || error == EROFS) {
      CreatedOutput result = WriteInPlace(name, keep);
      result.staleRemoved = stale;
      return result;
    }
    return Failure(error);
  }
  // Whoever runs quorix stays the same all the run.
  static const uid_t user = geteuid();
  static const gid_t group = getegid();
  if (exists && (info.st_uid != user || info.st_gid != group)) {
    if (fchown(fd, info.st_uid, info.st_gid) != 0 && fchown(fd, static_cast<uid_t>(-1), info.st_gid) != 0) {
      // The new report belongs to whoever runs quorix; nothing is lost.
    }
  }
  fchmod(fd, exists ? info.st_mode & 0777 : 0666 & ~CurrentUmask());
  ReportTarget target;
  target.handle = fd;
  target.partial = partial;
  target.final = final;
  target.slot = slot;
  target.sync = true;
  CreatedOutput result = Created(std::move(target));
  result.staleRemoved = stale;
  return result;
}

OutputPlace LocateReportFile(const char* name) {
  OutputPlace place;
  std::string final;
  int error = 0;
  if (!FollowLinks(name, &final, &error)) return place;
  place.directory = IdentifyDirectory(DirectoryOf(final));
  place.leaf = LeafOf(final);
  return place;
}

namespace native {

bool WriteAll(NativeHandle handle, const char* bytes, size_t size, std::string* reason) {
  int fd = static_cast<int>(handle);
  while (size > 0) {
    ssize_t put = write(fd, bytes, size);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return Fail(errno, reason);
    if (put == 0) return Fail(EIO, reason);
    bytes += put;
    size -= static_cast<size_t>(put);
  }
  return true;
}

bool Sync(NativeHandle handle, std::string* reason) {
  return SyncData(static_cast<int>(handle)) == 0 || Fail(errno, reason);
}

void StartWriteback(NativeHandle handle) {
#if defined(__linux__)
  sync_file_range(static_cast<int>(handle), 0, 0, SYNC_FILE_RANGE_WRITE);  // a hint: the sync still waits
#else
  (void)handle;
#endif
}

bool Close(NativeHandle handle, std::string* reason) {
  return close(static_cast<int>(handle)) == 0 || errno == EINTR || Fail(errno, reason);
}

bool Replace(NativeHandle, const NativePath& partial, const NativePath& final, bool* refused, std::string* reason,
             bool syncFolder) {
  if (rename(partial.c_str(), final.c_str()) != 0) {
    *refused = errno == EPERM || errno == EACCES;
    return Fail(errno, reason);
  }
  if (syncFolder) SyncDirectory(DirectoryOf(final));
  return true;
}

bool SyncAll(const std::vector<NativeHandle>& handles, std::string* reason) {
  if (handles.empty()) return true;
#if defined(__linux__)
  // One file system: the reports of one folder.
  return syncfs(static_cast<int>(handles[0])) == 0 || Fail(errno, reason);
#else
  for (NativeHandle handle : handles)
    if (!Sync(handle, reason)) return false;
  return true;
#endif
}

void SyncFolderOf(const NativePath& file) { SyncDirectory(DirectoryOf(file)); }

NativeHandle Pin(const NativePath& path) {
#if defined(O_PATH)
  return open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);  // -1 when none: kNoHandle
#else
  (void)path;
  return kNoHandle;
#endif
}

void Unpin(NativeHandle handle) { close(static_cast<int>(handle)); }

bool CopyInPlace(NativeHandle handle, const NativePath& final, std::string* reason) {
  int from = static_cast<int>(handle);
  int to;
  do {
    to = open(final.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
  } while (to < 0 && errno == EINTR);
  if (to < 0) return Fail(errno, reason);
  char chunk[1 << 16];
  off_t at = 0;
  bool ok = true;
  for (;;) {
    ssize_t got = pread(from, chunk, sizeof chunk, at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ok = Fail(errno, reason);
    if (got <= 0) break;
    if (!(ok = WriteAll(to, chunk, static_cast<size_t>(got), reason))) break;
    at += got;
  }
  if (ok && ftruncate(to, at) != 0) ok = Fail(errno, reason);
  if (ok && SyncData(to) != 0) ok = Fail(errno, reason);
  if (close(to) != 0 && errno != EINTR && ok) ok = Fail(errno, reason);
  return ok;
}

void RemovePending(const PathChar* path, NativeHandle) { unlink(path); }

std::vector<NativePath> ListDirectory(const NativePath& directory) {
  std::vector<NativePath> names;
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return names;
  while (dirent* entry = readdir(dir)) names.push_back(entry->d_name);
  closedir(dir);
  return names;
}

bool RemoveIfUnheld(const NativePath& path) {
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat opened, named;
  // A run that writes its partial file holds it locked until it is put in place.
  bool stale = fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
               lstat(path.c_str(), &named) == 0 && named.st_ino == opened.st_ino && named.st_dev == opened.st_dev;
  bool removed = stale && unlink(path.c_str()) == 0;
  close(fd);
  return removed;
}

void InstallStopHandlers() {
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

void WritesStart() {
  if (openReports.fetch_add(1) > 0) return;
  struct sigaction old;
  if (sigaction(SIGXFSZ, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) return;
  // A file size limit then fails the write (EFBIG) instead of ending the run.
  signal(SIGXFSZ, SIG_IGN);
  fileSizeSignalIgnored = true;
}

void WritesEnd() {
  if (openReports.fetch_sub(1) > 1 || !fileSizeSignalIgnored) return;
  signal(SIGXFSZ, SIG_DFL);
  fileSizeSignalIgnored = false;
}

}  // namespace native
