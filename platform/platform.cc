/*
 * Routes console text, program exit and the choice of platform through one replaceable Platform
 * object. ConsoleWrite and ConsolePrint both end in EmitConsole, which passes bytes straight on
 * or, when quiet, gathers them into lines and sends only the troubled ones to standard error. That
 * unfinished line, the quiet flag, the platform pointer and the stop hook are plain globals
 * without locking. StopProgram uses them all: hook first, then the pending line, then the exit.
 */
#include "platform/platform.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
Platform* currentPlatform = nullptr;

bool quietConsole = false;
std::string quietLine;  // the quiet console's line not ended yet

// The lines a quiet console still writes, on standard error.
bool TellsOfTrouble(const std::string& line) {
  for (const char* start : {"Error", "Warning", "Invalid Board Number!", "Please supply", "quorix:"})
    if (line.rfind(start, 0) == 0) return true;
  return false;
}

void EndQuietLine() {
  if (TellsOfTrouble(quietLine)) {
    // A matching line holds at least its prefix, so back() never meets an empty string.
    if (quietLine.back() != '\n') quietLine += '\n';
    GetPlatform().WriteErrorStream(quietLine.data(), quietLine.size());
  }
  quietLine.clear();
}

// The console's one door: standard output, or the quiet console's lines.
void EmitConsole(const char* bytes, size_t size) {
  if (!quietConsole) {
    GetPlatform().WriteConsole(bytes, size);
    return;
  }
  // The line survives between calls: "Err" followed by "or 5\n" is judged as the one line "Error
  // 5".
  for (size_t i = 0; i < size; ++i) {
    const char c = bytes[i];
    if (c == '\r' || (c == '\n' && quietLine.empty())) {  // a progress frame's end, or an empty line
      quietLine.clear();
      continue;
    }
    quietLine += c;
    if (c == '\n') EndQuietLine();
  }
}
}  // namespace

void SetQuietConsole(bool quiet) {
  quietConsole = quiet;
  quietLine.clear();
}

Platform& GetPlatform() { return currentPlatform ? *currentPlatform : DefaultPlatform(); }

// Only the pointer is kept, so the object must outlive its use here.
void SetPlatform(Platform* platform) { currentPlatform = platform; }

OutputPlace Platform::LocateOutput(const char* name) {
  std::string path = name;
  size_t slash = path.rfind('/');
  OutputPlace place;
  // "r.txt" looks up ".", "/r.txt" looks up "/" and "out/r.txt" looks up "out".
  place.directory = IdentifyPath(slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash).c_str());
  place.leaf = slash == std::string::npos ? path : path.substr(slash + 1);
  return place;
}

bool Platform::MakeDirectory(const char*, std::string* reason) {
  *reason = "Function not implemented";
  return false;
}

namespace {
void (*beforeStop)() = nullptr;
}  // namespace

void SetBeforeStop(void (*hook)()) { beforeStop = hook; }

void ConsoleStaleRemoved(const CreatedOutput& created, const char* name) {
  if (created.staleRemoved > 0)
    ConsolePrint("Removed %d stale partial report file%s beside %s\n", created.staleRemoved,
                 created.staleRemoved == 1 ? "" : "s", name);
}

void StopProgram(int status) {
  if (void (*hook)() = beforeStop) {
    // Cleared before the call, so a hook that itself ends in StopProgram does not run again.
    beforeStop = nullptr;
    hook();
  }
  if (quietConsole && !quietLine.empty()) EndQuietLine();
  GetPlatform().ExitProgram(status);
  std::abort();  // not reached: ExitProgram does not return
}

void ConsoleWrite(const char* text) { EmitConsole(text, std::strlen(text)); }

std::string FormatArgs(const char* format, va_list args) {
  va_list again;
  // The first vsnprintf uses up args; a second pass needs its own copy.
  va_copy(again, args);
  char small[512];
  int length = std::vsnprintf(small, sizeof small, format, args);
  std::string text;
  // The length leaves out the terminating zero: 511 characters fit, while 512 take the second pass
  // with 513 bytes, trimmed afterwards.
  if (length >= 0 && static_cast<size_t>(length) < sizeof small) {
    text.assign(small, static_cast<size_t>(length));
  } else if (length >= 0) {
    text.resize(static_cast<size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    text.resize(static_cast<size_t>(length));
  }
  va_end(again);
  return text;
}

void ConsolePrint(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatArgs(format, args);
  va_end(args);
  EmitConsole(text.data(), text.size());
}

void ScrollCells(uint8_t* cells, bool up, int lines, int attribute, int top, int left, int bottom, int right) {
  int height = bottom - top + 1;
  if (height <= 0 || right < left) return;
  // With lines equal to height, neither move loop runs and every row is blanked.
  if (lines <= 0 || lines >= height) lines = height;  // the BIOS blanks the whole window
  size_t rowBytes = static_cast<size_t>(right - left + 1) * 2;
  auto row = [&](int r) { return cells + (static_cast<size_t>(r) * kScreenColumns + left) * 2; };
  if (up) {
    // Going downwards reads each row before it is overwritten. For rows 5 to 9 scrolled up by 2,
    // rows 7 to 9 land on 5 to 7, and 8 and 9 are blanked.
    for (int r = top; r + lines <= bottom; ++r) std::memmove(row(r), row(r + lines), rowBytes);
  } else {
    // Scrolling down needs the opposite order, from the bottom row, for the same reason.
    for (int r = bottom; r - lines >= top; --r) std::memmove(row(r), row(r - lines), rowBytes);
  }
  int firstBlank = up ? bottom - lines + 1 : top;
  for (int r = firstBlank; r < firstBlank + lines; ++r) {
    uint8_t* cell = row(r);
    for (int c = left; c <= right; ++c, cell += 2) {
      cell[0] = ' ';
      cell[1] = static_cast<uint8_t>(attribute);
    }
  }
}
