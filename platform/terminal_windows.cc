// The Windows console behind the emulated text screen.
#include <windows.h>
#undef WriteConsole  // windows.h maps it to WriteConsoleA, which is not ours

#include <cstdint>
#include <cstdlib>

#include "platform/terminal.h"
#include "platform/terminal_windows.h"

namespace {

struct ConsoleSaved {
  bool entered = false;
  HANDLE out = INVALID_HANDLE_VALUE;
  DWORD outMode = 0;
  UINT outCodePage = 0;
};
ConsoleSaved saved;

BOOL WINAPI RestoreOnBreak(DWORD) {
  TerminalRestore();
  return FALSE;  // and let the system end the program as usual
}

// Switches the console to ANSI sequences and UTF-8 the first time the screen
// is shown. False when standard output is no console (a pipe or a file): then
// nothing is drawn.
bool EnterConsole() {
  if (saved.entered) return true;
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (out == INVALID_HANDLE_VALUE || out == nullptr || !GetConsoleMode(out, &mode)) return false;
  saved.out = out;
  saved.outMode = mode;
  saved.outCodePage = GetConsoleOutputCP();
  SetConsoleMode(out, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  SetConsoleOutputCP(CP_UTF8);
  saved.entered = true;
  std::atexit(TerminalRestore);
  SetConsoleCtrlHandler(RestoreOnBreak, TRUE);
  return true;
}

void WriteToConsole(const char* bytes, size_t size) {
  while (size > 0) {
    DWORD written = 0;
    if (!WriteFile(saved.out, bytes, static_cast<DWORD>(size), &written, nullptr) || written == 0)
      return;
    bytes += written;
    size -= written;
  }
}

// Keys from a console: the next key-down event that gives a code, with its
// repeat count.
struct PendingKey {
  uint16_t code = 0;
  WORD repeats = 0;
};
PendingKey pending;

uint16_t KeyOfEvent(const INPUT_RECORD& record) {
  if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) return 0;
  const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
  WORD v = key.wVirtualKeyCode;
  bool modifier = v == VK_SHIFT || v == VK_CONTROL || v == VK_MENU || v == VK_CAPITAL ||
                  v == VK_NUMLOCK || v == VK_SCROLL || v == VK_LWIN || v == VK_RWIN;
  return BiosKeyCode({key.wVirtualScanCode, static_cast<uint8_t>(key.uChar.AsciiChar), modifier});
}

// Takes events off the console input until one gives a key, without waiting
// when `wait` is false. True when `pending` holds a key.
bool FillPending(HANDLE in, bool wait) {
  while (pending.repeats == 0) {
    DWORD count = 0;
    if (!wait && (!GetNumberOfConsoleInputEvents(in, &count) || count == 0)) return false;
    INPUT_RECORD record;
    DWORD got = 0;
    if (!ReadConsoleInputA(in, &record, 1, &got) || got == 0) return false;
    uint16_t code = KeyOfEvent(record);
    if (code != 0) {
      pending.code = code;
      pending.repeats = record.Event.KeyEvent.wRepeatCount ? record.Event.KeyEvent.wRepeatCount : 1;
    }
  }
  return true;
}

bool InputIsConsole(HANDLE in) {
  DWORD mode = 0;
  return in != INVALID_HANDLE_VALUE && in != nullptr && GetConsoleMode(in, &mode);
}

// Keys from a pipe or a file: one byte a key, a line end (LF, CR or CR LF) as
// Enter, the end of the input as Escape.
bool lastByteWasCr = false;

bool ReadInputByte(HANDLE in, unsigned char* c) {
  DWORD got = 0;
  return ReadFile(in, c, 1, &got, nullptr) && got == 1;
}

}  // namespace

uint16_t BiosKeyCode(const ConsoleKey& key) {
  if (key.modifierOnly) return 0;
  uint16_t scan = static_cast<uint16_t>((key.scanCode & 0xFF) << 8);
  return static_cast<uint16_t>(scan | key.character);
}

void TerminalPresent(const ScreenState&) {
  if (!EnterConsole()) return;
}

void TerminalRestore() {
  if (!saved.entered) return;
  saved.entered = false;
  static const char kPlainColoursAndCursorOn[] = "\x1b[0m\x1b[?25h";
  WriteToConsole(kPlainColoursAndCursorOn, sizeof kPlainColoursAndCursorOn - 1);
  SetConsoleMode(saved.out, saved.outMode);
  SetConsoleOutputCP(saved.outCodePage);
}

bool TerminalKeyReady() {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  if (InputIsConsole(in)) return FillPending(in, false);
  if (GetFileType(in) == FILE_TYPE_PIPE) {
    DWORD available = 0;
    // A broken pipe is the end of the input, which reads as Escape at once.
    if (!PeekNamedPipe(in, nullptr, 0, nullptr, &available, nullptr)) return true;
    return available > 0;
  }
  return true;  // a file or a device: a read returns at once
}

uint16_t TerminalReadKey() {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  if (InputIsConsole(in)) {
    if (!FillPending(in, true)) return 0x011B;
    --pending.repeats;
    return pending.code;
  }
  unsigned char c = 0;
  for (;;) {
    if (!ReadInputByte(in, &c)) return 0x011B;  // no input left: Escape
    bool afterCr = lastByteWasCr;
    lastByteWasCr = c == '\r';
    if (c == '\n' && afterCr) continue;  // the LF of a CR LF pair
    break;
  }
  if (c == '\n' || c == '\r') return 0x1C0D;
  if (c == 0x1B) return 0x011B;
  return c;
}
