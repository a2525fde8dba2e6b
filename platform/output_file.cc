#include "platform/output_file.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace {

// The names of the report files that were created and not yet committed,
// for the exit and the stop handlers (a signal handler on POSIX, the
// console's handler thread on Windows): fixed buffers and lock-free flags,
// so that a handler touches no heap and takes no lock.
// Enough for a held report of every board, the index and a spare.
constexpr int kPendingSlots = 260;
constexpr size_t kPendingPathSize = 4352;
PathChar pendingPaths[kPendingSlots][kPendingPathSize];
std::atomic<NativeHandle> pendingHandles[kPendingSlots];
std::atomic<int> pendingUsed[kPendingSlots];
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<NativeHandle>::is_always_lock_free,
              "the stop handlers read the slots");

// Partial files being made, and whether the run stops (StopMakingPartials).
std::atomic<int> partialsBeingMade{0};
std::atomic<bool> partialsStopped{false};

std::string lastCommitError;

// The reports held at Commit until they are put in place, in their order.
// One thread commits reports while another may put those held so far in
// place: the held list is shared under its lock.
bool holdingCommits = false;
std::atomic<size_t> heldCommits{0};  // Commits since the hold began
std::mutex heldLock;
std::vector<ReportTarget> heldTargets;  // under heldLock
size_t heldWriting = 0;                 // of them, those started to the disk; under heldLock
// The old reports that the held ones replaced, held open until let go; an
// element let go is kNoHandle.
std::vector<NativeHandle> replacedPins;
// The folder's names as listed once for the reports held: `listed`'s.
NativePath listed;
std::vector<NativePath> entries;
bool entriesListed = false;

class ReportFile : public OutputFile {
 public:
  // The buffer is taken at the first write, on the thread that writes: a
  // report may be created on another.
  explicit ReportFile(ReportTarget target) : target_(std::move(target)) { native::WritesStart(); }

  ~ReportFile() override {
    if (target_.handle != kNoHandle) native::Close(target_.handle, &error_);
    target_.handle = kNoHandle;
    Discard();
  }

  void Write(const char* bytes, size_t size) override {
    if (target_.handle == kNoHandle || failed_) return;
    if (buffer_.capacity() < kBufferSize) buffer_.reserve(kBufferSize);
    if (buffer_.size() + size > kBufferSize) {
      Flush();
      if (failed_) return;  // nothing after a gap
      if (size >= kBufferSize) {
        if (!native::WriteAll(target_.handle, bytes, size, &error_)) failed_ = true;
        return;
      }
    }
    buffer_.append(bytes, size);
  }

  bool Commit() override {
    if (target_.handle == kNoHandle) return false;
    // Every Commit while reports are held takes a number, whatever becomes
    // of it, so that the caller can tell which held report failed later.
    if (holdingCommits) target_.heldOrder = heldCommits.fetch_add(1);
    Flush();
    bool ok = !failed_;
    if (ok && holdingCommits && !target_.partial.empty()) {
      // Written whole: it waits beside the old report, still noted for
      // removal should the run stop.
      std::lock_guard<std::mutex> lock(heldLock);
      heldTargets.push_back(std::move(target_));
      target_ = ReportTarget{};
      Discard();
      lastCommitError.clear();
      return true;
    }
    if (ok && target_.sync) ok = native::Sync(target_.handle, &error_);
    // Put in place while still open: the open file is what tells other runs
    // that it is no stale one.
    if (ok && !target_.partial.empty()) ok = PutInPlace();
    std::string closeError;
    if (!native::Close(target_.handle, &closeError) && ok) {
      ok = false;
      error_ = closeError;
    }
    target_.handle = kNoHandle;
    Discard();
    lastCommitError = ok ? std::string() : error_;
    return ok;
  }

 private:
  static constexpr size_t kBufferSize = size_t{64} << 10;

  void Flush() {
    if (!buffer_.empty() && !failed_ && !native::WriteAll(target_.handle, buffer_.data(), buffer_.size(), &error_))
      failed_ = true;
    buffer_.clear();
  }

  // Replaces the old report by the new file, or, where the system refuses
  // that and the old report may be written, writes the new bytes into it.
  bool PutInPlace() {
    bool refused = false;
    if (native::Replace(target_.handle, target_.partial, target_.final, &refused, &error_)) {
      target_.partial.clear();  // it is the report now
      return true;
    }
    return refused && native::CopyInPlace(target_.handle, target_.final, &error_);
  }

  // Removes the new file when it did not take the old report's place.
  void Discard() {
    ForgetPending(target_.slot);
    target_.slot = -1;
    if (!target_.partial.empty()) native::RemovePending(target_.partial.c_str(), kNoHandle);
    target_.partial.clear();
    if (!ended_) native::WritesEnd();
    ended_ = true;
  }

  ReportTarget target_;
  bool failed_ = false;
  bool ended_ = false;
  std::string buffer_;
  std::string error_;
};

}  // namespace

std::unique_ptr<OutputFile> NewReportFile(ReportTarget target) {
  return std::make_unique<ReportFile>(std::move(target));
}

std::string LastCommitError() { return lastCommitError; }

void HoldReportCommits() {
  // The reports held count as one being written until they are put in
  // place: what each one's writes start and end then costs no system call,
  // and a copy in place is written as they are.
  if (!holdingCommits) native::WritesStart();
  holdingCommits = true;
  heldCommits = 0;
  entries.clear();
  entriesListed = false;
}

void StartWritingHeldReportFiles() {
  std::vector<NativeHandle> handles;
  {
    std::lock_guard<std::mutex> lock(heldLock);
    for (size_t i = heldWriting; i < heldTargets.size(); ++i) handles.push_back(heldTargets[i].handle);
    heldWriting = heldTargets.size();
  }
  // Outside the lock: the system may wait for the device, and reports go on
  // being held meanwhile. Only this thread puts reports in place, so each
  // handle stays open.
  for (NativeHandle handle : handles) native::StartWriteback(handle);
}

namespace {

// Puts the reports held so far in place; `last`: and ends the hold.
std::vector<HeldReportFailure> PutHeldInPlace(bool last, const std::function<void()>& whenSynced) {
  const bool wereHeld = holdingCommits;
  if (last) {
    holdingCommits = false;
    entries.clear();
    entriesListed = false;
  }
  std::vector<ReportTarget> held;
  {
    std::lock_guard<std::mutex> lock(heldLock);
    held.swap(heldTargets);
    heldWriting = 0;
  }
  std::vector<HeldReportFailure> failures;
  std::vector<NativeHandle> handles;
  for (const ReportTarget& target : held)
    if (target.sync) handles.push_back(target.handle);
  std::string syncError;
  const bool synced = native::SyncAll(handles, &syncError);
  // The old reports of a commit before may have been let go meanwhile.
  if (whenSynced) whenSynced();
  LetGoReplacedReportFiles(0, 1);  // any of them still held
  replacedPins.clear();
  std::vector<NativePath> folders;  // the finals whose folders take a sync
  for (ReportTarget& target : held) {
    std::string reason = synced || !target.sync ? std::string() : syncError;
    bool refused = false;
    bool ok = reason.empty();
    // The old report, held so that the rename does not wait for its space
    // to be freed.
    const NativeHandle old = ok ? native::Pin(target.final) : kNoHandle;
    if (ok && native::Replace(target.handle, target.partial, target.final, &refused, &reason, false)) {
      target.partial.clear();  // it is the report now
      folders.push_back(target.final);
      if (old != kNoHandle) replacedPins.push_back(old);
    } else {
      if (old != kNoHandle) native::Unpin(old);
      if (ok) ok = refused && native::CopyInPlace(target.handle, target.final, &reason);
    }
    std::string closeError;
    if (!native::Close(target.handle, &closeError) && ok) {
      ok = false;
      reason = closeError;
    }
    ForgetPending(target.slot);
    if (!target.partial.empty()) native::RemovePending(target.partial.c_str(), kNoHandle);
    if (!ok) failures.push_back({target.heldOrder, reason.empty() ? std::string("Input/output error") : reason});
  }
  // One sync for each folder, for all the renames in it.
  for (size_t i = 0; i < folders.size(); ++i) {
    bool seen = false;
    for (size_t j = 0; j < i && !seen; ++j)
      seen = folders[j].substr(0, folders[j].find_last_of(native::kSeparator)) ==
             folders[i].substr(0, folders[i].find_last_of(native::kSeparator));
    if (!seen) native::SyncFolderOf(folders[i]);
  }
  if (last && wereHeld) native::WritesEnd();
  return failures;
}

}  // namespace

std::vector<HeldReportFailure> CommitHeldReportFiles(const std::function<void()>& whenSynced) {
  return PutHeldInPlace(true, whenSynced);
}

std::vector<HeldReportFailure> CommitHeldReportFilesSoFar(const std::function<void()>& whenSynced) {
  return PutHeldInPlace(false, whenSynced);
}

void LetGoReplacedReportFiles(size_t part, size_t parts) {
  for (size_t i = part; i < replacedPins.size(); i += parts) {
    if (replacedPins[i] != kNoHandle) native::Unpin(replacedPins[i]);
    replacedPins[i] = kNoHandle;
  }
}

bool WouldTouchProtected(const FileIdentity& file, const ProtectedFiles& keep) {
  for (const FileIdentity& kept : keep.files)
    if (SameFile(file, kept)) return true;
  return false;
}

NativePath PartialPrefix(const NativePath& leaf) {
  static const PathChar kTag[] = {'.', 'q', 'u', 'o', 'r', 'i', 'x', '-', 0};
  return NativePath(1, PathChar('.')) + leaf.substr(0, 200) + kTag;
}

bool IsPartialName(const NativePath& entry, const NativePath& leaf) {
  NativePath prefix = PartialPrefix(leaf);
  if (entry.size() != prefix.size() + native::kSuffixLength || entry.compare(0, prefix.size(), prefix) != 0)
    return false;
  for (size_t i = prefix.size(); i < entry.size(); ++i) {
    PathChar c = entry[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
  }
  return true;
}

int RemoveStalePartials(const NativePath& directory, const NativePath& leaf) {
  int removed = 0;
  NativePath separator(1, native::kSeparator);
  // While reports are held, the folder is listed once: what it gains after
  // is this run's own files, or those of live runs, none of them stale.
  if (!holdingCommits || !entriesListed || listed != directory) {
    // Only names that start as a partial file's do can be one: a folder of
    // many reports is then not gone through again for each.
    entries = native::ListDirectory(directory);
    std::erase_if(entries, [](const NativePath& entry) { return entry.empty() || entry[0] != PathChar('.'); });
    listed = directory;
    entriesListed = true;
  }
  for (const NativePath& entry : entries)
    if (IsPartialName(entry, leaf) && native::RemoveIfUnheld(directory + separator + entry)) ++removed;
  return removed;
}

int RememberPending(const NativePath& path, NativeHandle handle) {
  if (path.size() >= kPendingPathSize) return -1;
  native::InstallStopHandlers();
  for (int slot = 0; slot < kPendingSlots; ++slot) {
    if (pendingUsed[slot].load()) continue;
    std::memcpy(pendingPaths[slot], path.c_str(), (path.size() + 1) * sizeof(PathChar));
    pendingHandles[slot].store(handle);
    pendingUsed[slot].store(1);
    return slot;
  }
  return -1;
}

void ForgetPending(int slot) {
  if (slot >= 0) pendingUsed[slot].store(0);
}

bool MakingPartial() {
  partialsBeingMade.fetch_add(1);
  if (!partialsStopped.load()) return true;
  partialsBeingMade.fetch_sub(1);
  return false;
}

void PartialMade() { partialsBeingMade.fetch_sub(1); }

void StopMakingPartials() {
  partialsStopped.store(true);
  // A file being made on another thread is noted within microseconds; one
  // stuck in the system is given up on after a while.
  for (long spins = 0; partialsBeingMade.load() > 0 && spins < 100000000; ++spins) {
  }
}

void RemoveUncommittedReports() {
  for (int slot = 0; slot < kPendingSlots; ++slot) {
    if (!pendingUsed[slot].load()) continue;
    native::RemovePending(pendingPaths[slot], pendingHandles[slot].load());
    pendingUsed[slot].store(0);
  }
}
