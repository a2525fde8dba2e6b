/*
 * Stands in for the operating system with everything held in memory, so tests can set up files,
 * keys, clock and screen and look at the outcome. Files are strings in one map: shared files read
 * and change them directly, while outputs collect their bytes until Commit or, when reports are
 * held, until CommitHeldReports. Public counters and switches let a test count calls and force
 * failures. Constructing the object installs it as the current platform and destroying it removes
 * it, so it has to outlive the files opened through it.
 */
#include "platform/fake_platform.h"

#include <algorithm>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>

#include <strings.h>

namespace {

// A handle with its own position on a string it shares with the map, so another handle on the same
// file sees its writes at once. The entry must stay in the map while the handle lives; adding
// other entries does not move it.
class FakeSharedFile : public SharedFile {
 public:
  FakeSharedFile(FakePlatform* fake, const std::string& held, bool writable)
      : fake_(fake), bytes_(&fake->files[held]), held_(held), writable_(writable) {}

  // Accepts an offset past the end as well: a read there gives 0 bytes, and a write first fills
  // the gap.
  bool Seek(uint64_t offset) override {
    position_ = offset;
    error_.clear();
    return true;
  }

  size_t Read(void* buffer, size_t size) override {
    error_.clear();
    // The hook runs before the size is taken, so a file it shortens or extends is read at its new
    // length.
    if (fake_->beforeSharedRead) fake_->beforeSharedRead(held_);
    // Reads stop at failReadsAt as if the medium broke there. With 100 bytes, failReadsAt 60 and
    // position 50, a read of 20 returns 10 bytes and sets the error.
    uint64_t end = std::min<uint64_t>(bytes_->size(), fake_->failReadsAt);
    // Testing the position first keeps end - position_ from wrapping round, since both are
    // unsigned.
    size_t n = position_ >= end ? 0 : static_cast<size_t>(std::min<uint64_t>(size, end - position_));
    // A short read at the real end of the file is no error; only one cut off by failReadsAt is.
    if (n < size && end < bytes_->size()) error_ = "Input/output error";
    if (n == 0) return 0;
    std::memcpy(buffer, bytes_->data() + position_, n);
    position_ += n;
    return n;
  }

  // As Read, one call at a time (the test's hook may change the file), and
  // without touching the position or the error.
  size_t ReadAt(uint64_t offset, void* buffer, size_t size, bool* failed) override {
    std::lock_guard<std::mutex> lock(readsAt_);
    if (fake_->beforeSharedRead) fake_->beforeSharedRead(held_);
    uint64_t end = std::min<uint64_t>(bytes_->size(), fake_->failReadsAt);
    size_t n = offset >= end ? 0 : static_cast<size_t>(std::min<uint64_t>(size, end - offset));
    // The flag is set but not cleared here, so the caller has to start it at false.
    if (n < size && end < bytes_->size()) *failed = true;
    if (n > 0) std::memcpy(buffer, bytes_->data() + offset, n);
    return n;
  }

  size_t Write(const void* buffer, size_t size) override {
    error_.clear();
    if (!writable_) {
      error_ = "Bad file descriptor";
      return 0;
    }
    // With 10 bytes and position 15, a write of 4 first adds 5 zero bytes and then ends at 19.
    if (position_ > bytes_->size()) bytes_->resize(position_, '\0');
    size_t end = position_ + size;
    // Grows the file but does not shrink it: bytes behind an overwritten stretch stay.
    if (end > bytes_->size()) bytes_->resize(end);
    std::memcpy(bytes_->data() + position_, buffer, size);
    position_ = end;
    return size;
  }

  bool GetSize(uint64_t* size) override {
    error_.clear();
    *size = bytes_->size();
    return true;
  }

  // Uses the name under which the map holds the file, so handles opened with different letter case
  // have the same identity.
  FileIdentity Identity() override { return FakePlatform::IdentityOf(held_); }

  const std::string& LastError() const override { return error_; }

 private:
  FakePlatform* fake_;
  std::string* bytes_;
  std::string held_;
  bool writable_;
  uint64_t position_ = 0;
  std::string error_;
  std::mutex readsAt_;
};

// Written to `target` on Commit, or straight into it when written in place.
class FakeOutputFile : public OutputFile {
 public:
  FakeOutputFile(std::string* target, bool inPlace, const bool* fail, std::string name,
                 std::vector<FakePlatform::HeldReport>* held, size_t* heldOrder)
      : target_(target), inPlace_(inPlace), fail_(fail), name_(std::move(name)), held_(held), heldOrder_(heldOrder) {}
  void Write(const char* bytes, size_t size) override {
    // Bytes that arrive after Commit are dropped, whether it succeeded or not.
    if (closed_) return;
    (inPlace_ ? *target_ : pending_).append(bytes, size);
  }
  bool Commit() override {
    if (closed_) return false;
    closed_ = true;
    // The number is taken before the failure check, so a Commit that fails still uses one up and
    // later reports keep their place in the sequence.
    const size_t order = held_ != nullptr ? (*heldOrder_)++ : 0;  // every Commit while held
    // Read through the pointer at this moment, so a test can switch failure on after the file was
    // created. Bytes written in place are already in the target by then.
    if (*fail_) return false;
    if (held_ != nullptr && !inPlace_)
      held_->push_back({name_, target_, std::move(pending_), order});
    else if (!inPlace_)
      *target_ = pending_;
    return true;
  }

 private:
  std::string* target_;
  bool inPlace_;
  const bool* fail_;
  std::string name_;
  std::vector<FakePlatform::HeldReport>* held_;  // while reports are held
  size_t* heldOrder_;
  std::string pending_;
  bool closed_ = false;
};

}  // namespace

FakePlatform::FakePlatform() {
  // A screen cell is two bytes, the character and then its attribute, so the loop steps by 2 and
  // leaves blanks with attribute 0x07.
  for (size_t i = 0; i < kScreenBytes; i += 2) {
    colour[i] = mono[i] = ' ';
    colour[i + 1] = mono[i + 1] = 0x07;
  }
  SetPlatform(this);
}

namespace {

// One set for all FakePlatform objects, so a piece can be released after the object that allocated
// it is gone.
std::set<void*>& Workspace() {
  static std::set<void*> pieces;
  return pieces;
}

}  // namespace

FakePlatform::~FakePlatform() {
  SetPlatform(nullptr);
  // Frees what the program did not release. Workspace pieces are not in blocks_ and stay until
  // ReleaseWorkspace.
  for (void* block : blocks_) std::free(block);
}

// Finds a file without regard to letter case, an exact match first, and returns the name as the
// map holds it: "msghdr.bbs" finds "MSGHDR.BBS". An empty result means not found.
std::string FakePlatform::Resolve(const std::string& name) const {
  if (files.count(name)) return name;
  for (const auto& entry : files)
    if (strcasecmp(entry.first.c_str(), name.c_str()) == 0) return entry.first;
  return "";
}

FileIdentity FakePlatform::IdentityOf(const std::string& held) {
  // The remainder is at most UINT64_MAX - 2, so adding 1 cannot overflow and the result is never
  // 0, the number kept for ".".
  return {true, 1, held == "." ? 0 : 1 + std::hash<std::string>{}(held) % (UINT64_MAX - 1)};
}

std::unique_ptr<SharedFile> FakePlatform::OpenShared(const char* name) {
  // Counted before any check, so failed attempts count too.
  ++fileOpens;
  std::string held = Resolve(name);
  if (held.empty() || readOnly.count(held) || directories.count(name)) return nullptr;
  return std::make_unique<FakeSharedFile>(this, held, true);
}

std::unique_ptr<SharedFile> FakePlatform::OpenSharedForReading(const char* name) {
  ++fileOpens;
  std::string held = Resolve(name);
  if (held.empty() || directories.count(name)) return nullptr;
  // Files marked read-only can be opened this way; the false makes Write on the handle fail.
  return std::make_unique<FakeSharedFile>(this, held, false);
}

FileIdentity FakePlatform::IdentifyPath(const char* path) {
  std::string held = Resolve(path);
  if (!held.empty()) return IdentityOf(held);
  if (directories.count(path) || std::string(path) == ".") return IdentityOf(path);
  return {};
}

CreatedOutput FakePlatform::CreateOutput(const char* name, const ProtectedFiles& keep) {
  ++fileOpens;
  CreatedOutput result;
  if (*name == '\0' || uncreatable.count(name) || directories.count(name)) {
    result.reason = *name == '\0'             ? "No such file or directory"
                    : directories.count(name) ? "Is a directory"
                                              : "Permission denied";
    return result;
  }
  std::string path = name;
  std::string held = Resolve(path);
  // Has to run before the map is touched: the lookup below can add an entry and the in-place
  // branch empties the file, and a protected file must suffer neither.
  for (const FileIdentity& kept : keep.files) {
    if (!held.empty() && SameFile(IdentityOf(held), kept)) {
      result.outcome = CreatedOutput::kProtected;
      return result;
    }
  }
  // A new name appears in the map at once as an empty file, before Commit. A name that differs
  // only in letter case reuses the existing entry.
  std::string& bytes = files[held.empty() ? path : held];
  bool writtenInPlace = inPlace.count(name) > 0;
  if (writtenInPlace) bytes.clear();
  result.outcome = CreatedOutput::kCreated;
  result.file = std::make_unique<FakeOutputFile>(&bytes, writtenInPlace, &failOutputWrites, path,
                                                 holding_ ? &this->held : nullptr, &heldOrder_);
  return result;
}

// Affects only outputs created from now on, because each output learns at creation whether reports
// are held.
void FakePlatform::HoldReports() {
  holding_ = true;
  heldOrder_ = 0;
}

std::vector<Platform::HeldFailure> FakePlatform::CommitHeldReports(const std::function<void()>& whenSynced) {
  // Runs while no held report has reached its target yet, so the callback sees the files as they
  // were before.
  if (whenSynced) whenSynced();
  holding_ = false;
  ++heldCommits;
  std::vector<HeldFailure> failures;
  for (size_t i = 0; i < held.size(); ++i) {
    // A report that cannot be placed does not stop the others. Its failure carries the number from
    // Commit, not its index in the list; the two differ once a Commit has failed.
    if (unplaceable.count(held[i].name) > 0)
      failures.push_back({held[i].order, "Permission denied"});
    else
      *held[i].target = held[i].bytes;
  }
  held.clear();
  return failures;
}

// Compares names exactly, unlike Resolve.
bool FakePlatform::PathExists(const char* path) { return files.count(path) > 0 || directories.count(path) > 0; }

void FakePlatform::ClaimStandardStreams() {
  ++streamClaims;
  // Notes how many opens came before each claim; a first entry of 0 shows that the streams were
  // claimed before any file was opened.
  opensAtClaims.push_back(fileOpens);
}

bool FakePlatform::UnicodeArgument(int index, std::u32string* text) {
  // With no arguments set, the result is false and text is left alone. Once any is set, an index
  // without an entry gives true and an empty text.
  if (unicodeArguments.empty()) return false;
  auto found = unicodeArguments.find(index);
  *text = found == unicodeArguments.end() ? std::u32string() : found->second;
  return true;
}

void FakePlatform::WriteConsole(const char* bytes, size_t size) { console.append(bytes, size); }

bool FakePlatform::MakeDirectory(const char* path, std::string* reason) {
  // Only a file of exactly this name is in the way. Making a directory that already exists
  // succeeds.
  if (files.count(path) > 0) {
    *reason = "Not a directory";
    return false;
  }
  directories.insert(path);
  return true;
}

void FakePlatform::WriteErrorStream(const char* bytes, size_t size) { errorStream.append(bytes, size); }

// Throws instead of ending the process, so the test can catch the status and go on.
void FakePlatform::ExitProgram(int status) { throw ProgramExit{status}; }

int64_t FakePlatform::ReadClockSeconds() {
  // The first read has index 0, which lets clockSource script a different time for each read.
  int64_t index = clockReads++;
  return clockSource ? clockSource(index) : clockValue;
}

void FakePlatform::GetToday(int* year, int* month, int* day) {
  *year = todayYear;
  *month = todayMonth;
  *day = todayDay;
}

void FakePlatform::GetLocalTime(int* year, int* month, int* day, int* hour, int* minute) {
  GetToday(year, month, day);
  *hour = nowHour;
  *minute = nowMinute;
}

void* FakePlatform::Allocate(size_t size) {
  ++allocations;
  // Counts from 1 and includes failed calls: with 3, the first two allocations succeed and all
  // later ones fail. 0 switches this off.
  if (failAllocationsFrom > 0 && allocations >= failAllocationsFrom) return nullptr;
  // A request for 0 bytes still gets a block of its own, so null means failure and nothing else.
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block) blocks_.insert(block);
  return block;
}

void FakePlatform::Release(void* block) {
  if (block == nullptr) return;
  // Catches a second release and a foreign pointer before free is reached.
  if (blocks_.erase(block) == 0) throw std::logic_error("released a block that is not allocated");
  std::free(block);
}

void FakePlatform::ForgetBlocks() {
  // Freed at once, so that the sanitizers catch a block still in use.
  for (void* block : blocks_) std::free(block);
  // A later Release of one of these blocks throws, as it is no longer known.
  blocks_.clear();
}

void* FakePlatform::AllocateWorkspace(size_t size) {
  ++workspaceAllocations;
  if (failWorkspaceFrom > 0 && workspaceAllocations >= failWorkspaceFrom) return nullptr;
  // ReleaseWorkspace must pass the same alignment of 64 to the matching delete.
  void* piece = ::operator new (size == 0 ? 1 : size, std::align_val_t{64}, std::nothrow);
  if (piece == nullptr) return nullptr;
  // As the system's platform: no memory for the record gives no piece,
  // never an exception, whatever thread asks.
  try {
    Workspace().insert(piece);
  } catch (const std::bad_alloc&) {
    ::operator delete (piece, std::align_val_t{64});
    return nullptr;
  }
  return piece;
}

void FakePlatform::ReleaseWorkspace(void* piece) {
  if (piece == nullptr) return;
  if (Workspace().erase(piece) == 0) throw std::logic_error("released workspace that is not allocated");
  ::operator delete (piece, std::align_val_t{64});
}

int64_t FakePlatform::liveWorkspace() { return static_cast<int64_t>(Workspace().size()); }

int FakePlatform::GetVideoMode() { return videoMode; }

uint8_t* FakePlatform::VideoMemory(uint16_t segment) {
  if (segment == kColourSegment) return colour;
  if (segment == kMonochromeSegment) return mono;
  return nullptr;
}

void FakePlatform::SetCursorPosition(int row, int column) {
  cursorRow = row;
  cursorColumn = column;
}

void FakePlatform::SetCursorType(int startLine, int endLine) {
  cursorStart = startLine;
  cursorEnd = endLine;
}

void FakePlatform::ScrollWindow(bool up, int lines, int attribute, int top, int left, int bottom, int right) {
  // Mode 7 is the monochrome text mode; every other mode scrolls the colour buffer.
  ScrollCells(videoMode == 7 ? mono : colour, up, lines, attribute, top, left, bottom, right);
}

void FakePlatform::PresentScreen() { ++presents; }

bool FakePlatform::KeyReady() {
  ++keyPolls;
  // Turns an endless wait for a key into a test failure. The polls add up over the life of the
  // object and are not reset by a key.
  if (keys.empty() && keyPolls > 1000000) throw std::logic_error("waited for a key that no test queued");
  return !keys.empty();
}

uint16_t FakePlatform::ReadKey() {
  // There is nobody to type, so an empty queue throws instead of blocking.
  if (keys.empty()) throw std::logic_error("read a key that no test queued");
  uint16_t key = keys.front();
  keys.pop_front();
  return key;
}
