#include "platform/native_platform.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/output_file.h"
#include "platform/terminal.h"

namespace {

constexpr size_t kSmallBlock = 512;

}  // namespace

NativePlatform::NativePlatform() {
  for (size_t i = 0; i < kScreenBytes; i += 2) {
    colour_[i] = mono_[i] = ' ';
    colour_[i + 1] = mono_[i + 1] = 0x07;
  }
}

CreatedOutput NativePlatform::CreateOutput(const char* name, const ProtectedFiles& keep) {
  return CreateReportFile(name, keep);
}

void NativePlatform::WriteConsole(const char* bytes, size_t size) {
  std::fwrite(bytes, 1, size, stdout);
  std::fflush(stdout);
}

void NativePlatform::ExitProgram(int status) {
  RemoveUncommittedReports();
  TerminalRestore();
  std::fflush(stdout);
  std::exit(status);
}

int64_t NativePlatform::ReadClockSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

void* NativePlatform::Allocate(size_t size) {
  if (size > kSmallBlock) return std::malloc(size);
  if (size == 0) size = 1;  // every block its own address
  size_t align = size >= 128 || size % 64 == 0 ? 64 : 16;
  size = (size + 15) & ~size_t{15};
  size_t at = (used_ + align - 1) & ~(align - 1);
  if (chunks_.empty() || at + size > kChunkSize) {
    void* chunk = AllocateChunk();
    if (chunk == nullptr) return nullptr;
    chunks_.push_back(static_cast<char*>(chunk));
    at = 0;
  }
  void* block = chunks_.back() + at;
  used_ = at + size;
  return block;
}

void NativePlatform::Release(void* block) {
  if (!HoldsSmallBlock(block)) std::free(block);
}

bool NativePlatform::HoldsSmallBlock(const void* block) const {
  const char* p = static_cast<const char*>(block);
  for (const char* chunk : chunks_)
    if (p >= chunk && p < chunk + kChunkSize) return true;
  return false;
}

int NativePlatform::GetVideoMode() { return 3; }

uint8_t* NativePlatform::VideoMemory(uint16_t segment) {
  if (segment == kColourSegment) return colour_;
  if (segment == kMonochromeSegment) return mono_;
  return nullptr;
}

uint8_t* NativePlatform::CurrentCells() { return GetVideoMode() == 7 ? mono_ : colour_; }

void NativePlatform::SetCursorPosition(int row, int column) {
  cursorRow_ = row;
  cursorColumn_ = column;
}

void NativePlatform::SetCursorType(int startLine, int endLine) {
  cursorStart_ = startLine;
  cursorEnd_ = endLine;
}

void NativePlatform::ScrollWindow(bool up, int lines, int attribute, int top, int left, int bottom,
                                  int right) {
  ScrollCells(CurrentCells(), up, lines, attribute, top, left, bottom, right);
}

void NativePlatform::PresentScreen() {
  TerminalPresent({CurrentCells(), cursorRow_, cursorColumn_, cursorStart_, cursorEnd_});
}

bool NativePlatform::KeyReady() { return TerminalKeyReady(); }

uint16_t NativePlatform::ReadKey() { return TerminalReadKey(); }
