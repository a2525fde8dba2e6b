#include "platform/fake_platform.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

class FakeSharedFile : public SharedFile {
 public:
  FakeSharedFile(std::string* bytes, const bool* failReads) : bytes_(bytes), failReads_(failReads) {}

  bool Seek(uint64_t offset) override {
    position_ = offset;
    return true;
  }

  size_t Read(void* buffer, size_t size) override {
    if (*failReads_ || position_ >= bytes_->size()) return 0;
    size_t n = std::min<uint64_t>(size, bytes_->size() - position_);
    std::memcpy(buffer, bytes_->data() + position_, n);
    position_ += n;
    return n;
  }

  size_t Write(const void* buffer, size_t size) override {
    if (position_ > bytes_->size()) bytes_->resize(position_, '\0');
    size_t end = position_ + size;
    if (end > bytes_->size()) bytes_->resize(end);
    std::memcpy(bytes_->data() + position_, buffer, size);
    position_ = end;
    return size;
  }

 private:
  std::string* bytes_;
  const bool* failReads_;
  uint64_t position_ = 0;
};

class FakeOutputFile : public OutputFile {
 public:
  FakeOutputFile(std::string* bytes, const bool* fail) : bytes_(bytes), fail_(fail) {}
  void Write(const char* bytes, size_t size) override {
    if (!closed_) bytes_->append(bytes, size);
  }
  bool Close() override {
    closed_ = true;
    return !*fail_;
  }

 private:
  std::string* bytes_;
  const bool* fail_;
  bool closed_ = false;
};

}  // namespace

FakePlatform::FakePlatform() {
  for (size_t i = 0; i < kScreenBytes; i += 2) {
    colour[i] = mono[i] = ' ';
    colour[i + 1] = mono[i + 1] = 0x07;
  }
  SetPlatform(this);
}

namespace {

std::set<void*>& Workspace() {
  static std::set<void*> pieces;
  return pieces;
}

}  // namespace

FakePlatform::~FakePlatform() {
  SetPlatform(nullptr);
  for (void* block : blocks_) std::free(block);
}

std::string FakePlatform::Resolve(const std::string& name) const {
  if (files.count(name)) return name;
  for (const auto& entry : files)
    if (SameNameIgnoringCase(entry.first, name)) return entry.first;
  return "";
}

std::unique_ptr<SharedFile> FakePlatform::OpenShared(const char* name) {
  std::string held = Resolve(name);
  if (held.empty() || readOnly.count(held)) return nullptr;
  return std::make_unique<FakeSharedFile>(&files[held], &failSharedReads);
}

std::unique_ptr<OutputFile> FakePlatform::CreateOutput(const char* name) {
  if (uncreatable.count(name) || directories.count(name)) return nullptr;
  std::string& bytes = files[name];
  bytes.clear();
  return std::make_unique<FakeOutputFile>(&bytes, &failOutputWrites);
}

bool FakePlatform::PathExists(const char* path) {
  return files.count(path) > 0 || directories.count(path) > 0;
}

void FakePlatform::WriteConsole(const char* bytes, size_t size) { console.append(bytes, size); }

void FakePlatform::ExitProgram(int status) { throw ProgramExit{status}; }

int64_t FakePlatform::ReadClockSeconds() {
  int64_t index = clockReads++;
  return clockSource ? clockSource(index) : clockValue;
}

void FakePlatform::GetToday(int* year, int* month, int* day) {
  *year = todayYear;
  *month = todayMonth;
  *day = todayDay;
}

void* FakePlatform::Allocate(size_t size) {
  ++allocations;
  if (failAllocationsFrom > 0 && allocations >= failAllocationsFrom) return nullptr;
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block) blocks_.insert(block);
  return block;
}

void FakePlatform::Release(void* block) {
  if (block == nullptr) return;
  if (blocks_.erase(block) == 0) throw std::logic_error("released a block that is not allocated");
  std::free(block);
}

void* FakePlatform::AllocateWorkspace(size_t size) {
  ++workspaceAllocations;
  if (failWorkspaceFrom > 0 && workspaceAllocations >= failWorkspaceFrom) return nullptr;
  void* piece = ::operator new(size == 0 ? 1 : size, std::align_val_t{64}, std::nothrow);
  if (piece) Workspace().insert(piece);
  return piece;
}

void FakePlatform::ReleaseWorkspace(void* piece) {
  if (piece == nullptr) return;
  if (Workspace().erase(piece) == 0) throw std::logic_error("released workspace that is not allocated");
  ::operator delete(piece, std::align_val_t{64});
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

void FakePlatform::ScrollWindow(bool up, int lines, int attribute, int top, int left, int bottom,
                                int right) {
  ScrollCells(videoMode == 7 ? mono : colour, up, lines, attribute, top, left, bottom, right);
}

void FakePlatform::PresentScreen() { ++presents; }

bool FakePlatform::KeyReady() {
  ++keyPolls;
  if (keys.empty() && keyPolls > 1000000) throw std::logic_error("waited for a key that no test queued");
  return !keys.empty();
}

uint16_t FakePlatform::ReadKey() {
  if (keys.empty()) throw std::logic_error("read a key that no test queued");
  uint16_t key = keys.front();
  keys.pop_front();
  return key;
}
