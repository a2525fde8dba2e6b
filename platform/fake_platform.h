// An in-memory Platform for tests: files as bytes in a map, a scripted
// clock, a fixed date, a heap that can be made to run out, two screen
// memories, a recorded cursor and a queue of keystrokes. ExitProgram throws
// ProgramExit, so a test can catch a stop and look at what it left.
#ifndef PLATFORM_FAKE_PLATFORM_H_
#define PLATFORM_FAKE_PLATFORM_H_

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"

struct ProgramExit {
  int status;
};

class FakePlatform : public Platform {
 public:
  // Makes itself the platform in use; the destructor puts the default back
  // and releases every block that was allocated and not released.
  FakePlatform();
  ~FakePlatform() override;

  // Files by name. A name absent as written is matched case-insensitively,
  // as the real platform does.
  std::map<std::string, std::string> files;
  std::set<std::string> directories;  // exist for PathExists, cannot be opened
  std::set<std::string> readOnly;     // OpenShared refuses them; OpenSharedForReading opens them
  std::set<std::string> uncreatable;  // CreateOutput fails for them ("Permission denied")
  // Reports written in place, as a device is: every write reaches `files` at
  // once, and the old contents go at creation. Other reports replace their
  // old contents only on Commit.
  std::set<std::string> inPlace;
  bool failOutputWrites = false;  // every OutputFile's Commit reports failure
  // Reports committed after HoldReports, waiting for CommitHeldReports,
  // which puts them in place but for those named in `unplaceable` ("Permission
  // denied"); heldCommits counts its calls.
  struct HeldReport {
    std::string name;
    std::string* target;
    std::string bytes;
    size_t order;  // its Commit's number since HoldReports
  };
  std::vector<HeldReport> held;
  std::set<std::string> unplaceable;
  int heldCommits = 0;
  // Every SharedFile read stops at this offset of its file with
  // "Input/output error"; 0 fails every read.
  uint64_t failReadsAt = UINT64_MAX;
  // Called with the held name before every SharedFile read: a test can
  // change the file while it is read, as another program would.
  std::function<void(const std::string& held)> beforeSharedRead;
  // Arguments as a system that keeps the command line as Unicode hands them
  // over (UnicodeArgument); empty: arguments are bytes, as on POSIX.
  std::map<int, std::u32string> unicodeArguments;
  int streamClaims = 0;            // calls of ClaimStandardStreams
  int fileOpens = 0;               // calls of OpenShared, OpenSharedForReading and CreateOutput
  std::vector<int> opensAtClaims;  // fileOpens at each call of ClaimStandardStreams

  std::string console;      // everything written to standard output
  std::string errorStream;  // everything written to standard error

  // The clock: clockSource, when set, is called with the number of reads
  // made before (0 for the first); else every read returns clockValue.
  int64_t clockValue = 0;
  std::function<int64_t(int64_t readIndex)> clockSource;
  int64_t clockReads = 0;

  int todayYear = 1994, todayMonth = 1, todayDay = 5;
  int nowHour = 13, nowMinute = 7;  // GetLocalTime's time of day, on the date above

  // Allocation number failAllocationsFrom (1 for the first) and every later
  // one return null; 0 never fails.
  int64_t failAllocationsFrom = 0;
  int64_t allocations = 0;  // calls of Allocate
  // The same for AllocateWorkspace, counted apart. Workspace outlives the
  // fake that gave it (a later test may release it), so it is held for the
  // whole process.
  int64_t failWorkspaceFrom = 0;
  int64_t workspaceAllocations = 0;
  static int64_t liveWorkspace();
  int64_t liveBlocks() const { return static_cast<int64_t>(blocks_.size()); }

  int videoMode = 3;
  uint8_t colour[kScreenBytes];
  uint8_t mono[kScreenBytes];
  int cursorRow = 0, cursorColumn = 0;
  int cursorStart = -1, cursorEnd = -1;  // as last sent; -1 before any call
  int presents = 0;                      // calls of PresentScreen
  std::deque<uint16_t> keys;             // KeyReady is false while empty
  int64_t keyPolls = 0;

  std::unique_ptr<SharedFile> OpenShared(const char* name) override;
  std::unique_ptr<SharedFile> OpenSharedForReading(const char* name) override;
  FileIdentity IdentifyPath(const char* path) override;
  CreatedOutput CreateOutput(const char* name, const ProtectedFiles& keep) override;
  void HoldReports() override;
  std::vector<HeldFailure> CommitHeldReports(const std::function<void()>& whenSynced) override;
  bool PathExists(const char* path) override;
  bool MakeDirectory(const char* path, std::string* reason) override;
  void ClaimStandardStreams() override;
  bool UnicodeArgument(int index, std::u32string* text) override;
  void WriteConsole(const char* bytes, size_t size) override;
  void WriteErrorStream(const char* bytes, size_t size) override;
  [[noreturn]] void ExitProgram(int status) override;
  int64_t ReadClockSeconds() override;
  void GetToday(int* year, int* month, int* day) override;
  void GetLocalTime(int* year, int* month, int* day, int* hour, int* minute) override;
  void* Allocate(size_t size) override;
  void Release(void* block) override;
  void ForgetBlocks() override;
  void* AllocateWorkspace(size_t size) override;
  void ReleaseWorkspace(void* piece) override;
  int GetVideoMode() override;
  uint8_t* VideoMemory(uint16_t segment) override;
  void SetCursorPosition(int row, int column) override;
  void SetCursorType(int startLine, int endLine) override;
  void ScrollWindow(bool up, int lines, int attribute, int top, int left, int bottom, int right) override;
  void PresentScreen() override;
  bool KeyReady() override;
  uint16_t ReadKey() override;

  // The name under which `name` is held in `files`, or "" when none.
  std::string Resolve(const std::string& name) const;
  // The identity of the file held under `held`: every name is a file of its
  // own, and "." is the directory that holds them.
  static FileIdentity IdentityOf(const std::string& held);

 private:
  bool holding_ = false;  // HoldReports until CommitHeldReports
  size_t heldOrder_ = 0;  // the Commits since HoldReports
  std::set<void*> blocks_;
};

#endif  // PLATFORM_FAKE_PLATFORM_H_
