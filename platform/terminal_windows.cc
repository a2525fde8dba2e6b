// The Windows console behind the emulated text screen. When standard output
// is a console, every PresentScreen draws what changed with ANSI sequences
// (see screen_render.h), with the console's virtual-terminal processing
// switched on and UTF-8 as its output code page; both are put back, with the
// colours and the cursor, at every end: ExitProgram, a return from main
// (atexit) and Ctrl+C or a closed window. Keys come from the console's input
// events, which carry the keyboard's own scan codes; from a pipe or a file
// they are decoded as on a POSIX terminal.
#include <windows.h>
#undef WriteConsole  // windows.h maps it to WriteConsoleA, which is not ours

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

#include "platform/screen_render.h"
#include "platform/terminal.h"
#include "platform/terminal_keys.h"
#include "platform/terminal_windows.h"

namespace {

// Colours off, cursor below the 25 rows on a line of its own, its shape the
// console's default, shown.
const char kRestoreOutput[] = "\x1b[0m\x1b[25;1H\r\n\x1b[0 q\x1b[?25h";

struct ConsoleState {
  int outputChecked = 0;  // 0 not yet, 1 a console, -1 not a console
  bool entered = false;   // modes switched, not yet put back
  HANDLE out = INVALID_HANDLE_VALUE;
  DWORD savedMode = 0;
  UINT savedCodePage = 0;
  ShownScreen shown;
  std::string pendingBytes;  // from a pipe or a file, not yet decoded
  bool afterCr = false;      // the last byte decoded was a CR
  std::deque<uint16_t> keys;
  bool inputEnded = false;
};

ConsoleState& State() {
  static ConsoleState state;
  return state;
}

void WriteAll(HANDLE out, const char* bytes, size_t size) {
  while (size > 0) {
    DWORD written = 0;
    if (!WriteFile(out, bytes, static_cast<DWORD>(size), &written, nullptr) || written == 0) return;
    bytes += written;
    size -= written;
  }
}

BOOL WINAPI RestoreOnBreak(DWORD) {
  TerminalRestore();
  return FALSE;  // and let the system end the program as usual
}

bool OutputIsConsole() {
  ConsoleState& state = State();
  if (state.outputChecked == 0) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    bool console = out != INVALID_HANDLE_VALUE && out != nullptr && GetConsoleMode(out, &mode);
    state.outputChecked = console ? 1 : -1;
    state.out = out;
  }
  return state.outputChecked > 0;
}

void EnterConsole() {
  ConsoleState& state = State();
  if (state.entered) return;
  DWORD mode = 0;
  if (!GetConsoleMode(state.out, &mode)) return;
  state.savedMode = mode;
  state.savedCodePage = GetConsoleOutputCP();
  SetConsoleMode(state.out, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  SetConsoleOutputCP(CP_UTF8);
  static bool handlersInstalled = false;
  if (!handlersInstalled) {
    handlersInstalled = true;
    std::atexit(TerminalRestore);
    SetConsoleCtrlHandler(RestoreOnBreak, TRUE);
  }
  state.entered = true;
}

bool InputIsConsole(HANDLE in) {
  DWORD mode = 0;
  return in != INVALID_HANDLE_VALUE && in != nullptr && GetConsoleMode(in, &mode);
}

uint16_t KeyOfEvent(const INPUT_RECORD& record) {
  if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) return 0;
  const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
  WORD v = key.wVirtualKeyCode;
  bool modifier = v == VK_SHIFT || v == VK_CONTROL || v == VK_MENU || v == VK_CAPITAL || v == VK_NUMLOCK ||
                  v == VK_SCROLL || v == VK_LWIN || v == VK_RWIN;
  return BiosKeyCode({key.wVirtualScanCode, key.uChar.UnicodeChar, modifier});
}

// Moves the console's waiting input events to the key queue; waits for one
// when `wait` is true and none is there.
void ReadConsoleKeys(HANDLE in, bool wait) {
  ConsoleState& state = State();
  for (;;) {
    DWORD count = 0;
    if (!GetNumberOfConsoleInputEvents(in, &count)) {
      state.inputEnded = true;
      return;
    }
    if (count == 0 && (!wait || !state.keys.empty())) return;
    INPUT_RECORD records[16];
    DWORD got = 0;
    if (!ReadConsoleInputW(in, records, 16, &got) || got == 0) {
      state.inputEnded = true;
      return;
    }
    for (DWORD i = 0; i < got; ++i) {
      uint16_t code = KeyOfEvent(records[i]);
      if (code == 0) continue;
      WORD repeats = records[i].Event.KeyEvent.wRepeatCount;
      for (WORD r = 0; r < (repeats ? repeats : 1); ++r) state.keys.push_back(code);
    }
  }
}

// Appends what a pipe or a file holds; waits for it when `wait` is true.
// Returns false when nothing came.
bool ReadInputBytes(HANDLE in, bool wait) {
  ConsoleState& state = State();
  if (!wait && GetFileType(in) == FILE_TYPE_PIPE) {
    DWORD available = 0;
    if (!PeekNamedPipe(in, nullptr, 0, nullptr, &available, nullptr)) {
      state.inputEnded = true;  // the writer has gone
      return false;
    }
    if (available == 0) return false;
  }
  char bytes[64];
  DWORD got = 0;
  if (!ReadFile(in, bytes, sizeof bytes, &got, nullptr) || got == 0) {
    state.inputEnded = true;
    return false;
  }
  state.pendingBytes.append(bytes, got);
  return true;
}

// Moves every whole key of the pending bytes to the key queue; the start of
// a sequence takes the rest when it is there already. A Windows line end,
// CR LF, is one Enter.
void DecodePending(HANDLE in) {
  ConsoleState& state = State();
  for (;;) {
    std::string& pending = state.pendingBytes;
    if (pending.empty()) return;
    if (state.afterCr && pending[0] == '\n') {
      state.afterCr = false;
      pending.erase(0, 1);
      continue;
    }
    state.afterCr = pending[0] == '\r';
    uint16_t key = 0;
    size_t used = DecodeTerminalKey(reinterpret_cast<const unsigned char*>(pending.data()), pending.size(), true, &key);
    if (used == 0) {
      if (ReadInputBytes(in, false)) continue;
      used = DecodeTerminalKey(reinterpret_cast<const unsigned char*>(pending.data()), pending.size(), false, &key);
    }
    pending.erase(0, used);
    if (key != 0) state.keys.push_back(key);
  }
}

// Fills the key queue from standard input; waits for a key when `wait` is
// true.
void ReadKeys(bool wait) {
  ConsoleState& state = State();
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  if (InputIsConsole(in)) {
    ReadConsoleKeys(in, wait);
    return;
  }
  while (state.keys.empty() && !state.inputEnded) {
    if (ReadInputBytes(in, wait)) {
      DecodePending(in);
    } else if (!wait) {
      return;
    }
  }
}

}  // namespace

uint16_t BiosKeyCode(const ConsoleKey& key) {
  if (key.modifierOnly) return 0;
  uint16_t scan = static_cast<uint16_t>((key.scanCode & 0xFF) << 8);
  if (key.character == 0) return scan;  // a key without a character: arrows, F1, ...
  int character = key.character < 0x80 ? key.character : Cp437FromCodePoint(key.character);
  if (character < 0) return 0;  // no such character on the PC
  return static_cast<uint16_t>(scan | character);
}

void TerminalPresent(const ScreenState& screen) {
  if (!OutputIsConsole()) return;
  EnterConsole();
  ConsoleState& state = State();
  std::string bytes = RenderScreenDiff(state.shown, screen);
  RecordShown(&state.shown, screen);
  if (bytes.empty()) return;
  std::fflush(stdout);  // console text first, in the order it was written
  WriteAll(state.out, bytes.data(), bytes.size());
}

void TerminalRestore() {
  ConsoleState& state = State();
  if (!state.entered) return;
  state.entered = false;
  WriteAll(state.out, kRestoreOutput, sizeof kRestoreOutput - 1);
  SetConsoleMode(state.out, state.savedMode);
  SetConsoleOutputCP(state.savedCodePage);
  state.shown.known = false;  // a later frame draws the whole screen again
}

bool TerminalKeyReady() {
  ConsoleState& state = State();
  if (state.keys.empty() && !state.inputEnded) ReadKeys(false);
  return !state.keys.empty() || state.inputEnded;
}

uint16_t TerminalReadKey() {
  ConsoleState& state = State();
  if (state.keys.empty() && !state.inputEnded) ReadKeys(true);
  if (state.keys.empty()) return kKeyEscape;  // no input left
  uint16_t key = state.keys.front();
  state.keys.pop_front();
  return key;
}
