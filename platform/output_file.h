// The report file of the real platforms (internal to platform/): created
// beside the old report and put in its place when complete, or written in
// place where that cannot be done. output_file.cc holds what every system
// shares (the buffer, the commit, the files still to remove when the run
// stops, the clearing of partial files that stopped runs left); each system
// adds the primitives below and the resolution of a name to its target.
#ifndef PLATFORM_OUTPUT_FILE_H_
#define PLATFORM_OUTPUT_FILE_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

#if defined(_WIN32)
using PathChar = wchar_t;
#else
using PathChar = char;
#endif
using NativePath = std::basic_string<PathChar>;
// A file descriptor on POSIX, a HANDLE on Windows.
using NativeHandle = intptr_t;
constexpr NativeHandle kNoHandle = -1;

// Platform::CreateOutput of this system.
CreatedOutput CreateReportFile(const char* name, const ProtectedFiles& keep);
// Platform::LocateOutput of this system.
OutputPlace LocateReportFile(const char* name);
// The reason the latest Commit of a report failed; empty when none did.
std::string LastCommitError();
// Platform::HoldReports and CommitHeldReports of every system.
struct HeldReportFailure {
  size_t held;
  std::string reason;
};
void HoldReportCommits();
std::vector<HeldReportFailure> CommitHeldReportFiles(const std::function<void()>& whenSynced);
// Platform::WriteHeldReports and CommitHeldSoFar of every system.
void StartWritingHeldReportFiles();
std::vector<HeldReportFailure> CommitHeldReportFilesSoFar(const std::function<void()>& whenSynced);
// Platform::LetGoReplacedReports of every system.
void LetGoReplacedReportFiles(size_t part, size_t parts);

// Removes the file of every report that was created and not committed. On
// POSIX it is also what the signal handlers run, so it only makes calls that
// are safe there.
void RemoveUncommittedReports();

// A partial file made on one thread while the stop handler may run on
// another: MakingPartial before the file is made, false once the run is
// stopping (no file is to be made then); PartialMade once it is noted for
// removal. StopMakingPartials, before the files are removed at a stop,
// waits a while for those being made and lets no more be made. All three
// are safe in a signal handler.
bool MakingPartial();
void PartialMade();
void StopMakingPartials();

// True when a report that is the file `file` (known when it exists) would
// write or replace one of `keep`.
bool WouldTouchProtected(const FileIdentity& file, const ProtectedFiles& keep);

// How a report reaches its file.
struct ReportTarget {
  NativeHandle handle = kNoHandle;
  // The new file beside the old report, put in the place of `final` on
  // Commit; empty when the report is written in place.
  NativePath partial;
  NativePath final;
  int slot = -1;         // RememberPending's slot of `partial`
  bool sync = false;     // pushed to the disk on Commit (a file on a disk)
  size_t heldOrder = 0;  // while held: its Commit's number since the hold began
};

// The report over `target`, which it owns from now on.
std::unique_ptr<OutputFile> NewReportFile(ReportTarget target);

// The name of a partial file of the report `leaf` starts with this.
NativePath PartialPrefix(const NativePath& leaf);
// True when `entry` is a name PartialPrefix(leaf) and a system's suffix make.
bool IsPartialName(const NativePath& entry, const NativePath& leaf);
// Removes every partial file of the report `leaf` in `directory` that no
// live run holds; returns how many it removed.
int RemoveStalePartials(const NativePath& directory, const NativePath& leaf);

// Notes `path` (opened as `handle`) for removal should the run stop before
// Commit; returns its slot, or -1 when it is too long or all are taken.
int RememberPending(const NativePath& path, NativeHandle handle);
void ForgetPending(int slot);

// The primitives of each system (output_file_posix.cc, output_file_windows.cc).
// Each returns false with the system's text in `*reason` on failure.
namespace native {
#if defined(_WIN32)
constexpr size_t kSuffixLength = 16;   // hexadecimal digits of a random number
constexpr PathChar kSeparator = '\\';  // a path that starts "\\?\" takes no "/"
#else
constexpr size_t kSuffixLength = 6;  // the letters and digits of mkostemp
constexpr PathChar kSeparator = '/';
#endif
bool WriteAll(NativeHandle handle, const char* bytes, size_t size, std::string* reason);
bool Sync(NativeHandle handle, std::string* reason);
// Starts pushing the file's data to the disk without waiting for it, where
// the system can.
void StartWriteback(NativeHandle handle);
bool Close(NativeHandle handle, std::string* reason);
// Puts the open partial file in the place of `final`. `*refused` tells that
// the system refused the replacement itself (a sticky directory, a file of
// another owner), so that the report may still be written in place.
// With `syncFolder`, the folder's entry reaches the disk too.
bool Replace(NativeHandle handle, const NativePath& partial, const NativePath& final, bool* refused,
             std::string* reason, bool syncFolder = true);
// Pushes the data of every file of `handles` to the disk: one sync of their
// file system where the system has one, else one for each file.
bool SyncAll(const std::vector<NativeHandle>& handles, std::string* reason);
// Pushes the entries of the folder that holds `file` to the disk.
void SyncFolderOf(const NativePath& file);
// Holds the file `path` open as it is, to be let go by Unpin; kNoHandle
// when it is not there, or the system cannot.
NativeHandle Pin(const NativePath& path);
void Unpin(NativeHandle handle);
// Copies the whole of the open partial file into `final`, which is opened
// where it is and cut to that size.
bool CopyInPlace(NativeHandle handle, const NativePath& final, std::string* reason);
// Removes a partial file; safe in a signal handler on POSIX.
void RemovePending(const PathChar* path, NativeHandle handle);
// The names in `directory`.
std::vector<NativePath> ListDirectory(const NativePath& directory);
// Removes the partial file `path` when no live run holds it.
bool RemoveIfUnheld(const NativePath& path);
// Readies the stop handlers of this system once; called as a report is noted.
void InstallStopHandlers();
// A report's writes start and end (POSIX: a file size limit then fails the
// write instead of ending the run).
void WritesStart();
void WritesEnd();
}  // namespace native

#endif  // PLATFORM_OUTPUT_FILE_H_
