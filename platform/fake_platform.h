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
  std::set<std::string> directories;     // exist for PathExists, cannot be opened
  std::set<std::string> readOnly;        // OpenShared refuses them
  std::set<std::string> uncreatable;     // CreateOutput refuses them
  bool failOutputWrites = false;         // every OutputFile's Close reports failure
  bool failSharedReads = false;          // every SharedFile read returns 0 bytes

  std::string console;  // everything written to standard output

  // The clock: clockSource, when set, is called with the number of reads
  // made before (0 for the first); else every read returns clockValue.
  int64_t clockValue = 0;
  std::function<int64_t(int64_t readIndex)> clockSource;
  int64_t clockReads = 0;

  int todayYear = 1994, todayMonth = 1, todayDay = 5;

  // Allocation number failAllocationsFrom (1 for the first) and every later
  // one return null; 0 never fails.
  int64_t failAllocationsFrom = 0;
  int64_t allocations = 0;     // calls of Allocate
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
  std::unique_ptr<OutputFile> CreateOutput(const char* name) override;
  bool PathExists(const char* path) override;
  void WriteConsole(const char* bytes, size_t size) override;
  [[noreturn]] void ExitProgram(int status) override;
  int64_t ReadClockSeconds() override;
  void GetToday(int* year, int* month, int* day) override;
  void* Allocate(size_t size) override;
  void Release(void* block) override;
  void* AllocateWorkspace(size_t size) override;
  void ReleaseWorkspace(void* piece) override;
  int GetVideoMode() override;
  uint8_t* VideoMemory(uint16_t segment) override;
  void SetCursorPosition(int row, int column) override;
  void SetCursorType(int startLine, int endLine) override;
  void ScrollWindow(bool up, int lines, int attribute, int top, int left, int bottom,
                    int right) override;
  void PresentScreen() override;
  bool KeyReady() override;
  uint16_t ReadKey() override;

  // The name under which `name` is held in `files`, or "" when none.
  std::string Resolve(const std::string& name) const;

 private:
  std::set<void*> blocks_;
};

#endif  // PLATFORM_FAKE_PLATFORM_H_
