// The real display behind the emulated text screen on a POSIX terminal.
// When standard output is a terminal, every PresentScreen draws what changed
// with ANSI sequences (see screen_render.h), straight onto the terminal's
// own screen, as the PC's screen is the console: text the program prints
// meanwhile appears where the cursor stands, and the last picture stays when
// the program ends, with the terminal's cursor put below it. Keys are read
// in raw mode when standard input is a terminal. The terminal is put back
// (modes, colours, cursor) at every end: ExitProgram, a return from main
// (atexit), and the signals that end or stop the program.
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "platform/screen_render.h"
#include "platform/terminal.h"
#include "platform/terminal_keys.h"

namespace {

// Colours off, cursor below the 25 rows on a line of its own, its shape the
// terminal's default, shown.
const char kRestoreOutput[] = "\x1b[0m\x1b[25;1H\r\n\x1b[0 q\x1b[?25h";
constexpr int kEscapeWaitMs = 50;  // how long the rest of a key sequence may take

struct TerminalState {
  int outputChecked = 0;  // 0 not yet, 1 a terminal, -1 not a terminal
  bool handlersInstalled = false;
  ShownScreen shown;
  uint8_t lastCells[kScreenBytes] = {};
  ScreenState last = {nullptr, 0, 0, 6, 7};
  std::string pendingBytes;  // read, not yet decoded
  std::deque<uint16_t> keys;
  bool inputEnded = false;
};

TerminalState& State() {
  static TerminalState state;
  return state;
}

// Read by the signal handlers, so kept outside the state object.
volatile sig_atomic_t drawing = 0;       // something was drawn and not yet put back
volatile sig_atomic_t rawInput = 0;      // standard input is in raw mode
volatile sig_atomic_t redrawNeeded = 0;  // the terminal was used by others meanwhile
struct termios savedModes;

void WriteAll(const char* bytes, size_t size) {
  while (size > 0) {
    ssize_t put = write(STDOUT_FILENO, bytes, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    bytes += put;
    size -= static_cast<size_t>(put);
  }
}

// Async-signal-safe: only write and tcsetattr.
void PutTerminalBack() {
  if (drawing) {
    WriteAll(kRestoreOutput, sizeof kRestoreOutput - 1);
    drawing = 0;
  }
  if (rawInput) {
    tcsetattr(STDIN_FILENO, TCSADRAIN, &savedModes);
    rawInput = 0;
  }
}

void EnterRawInput() {
  if (rawInput || !isatty(STDIN_FILENO)) return;
  struct termios modes;
  if (tcgetattr(STDIN_FILENO, &modes) != 0) return;
  savedModes = modes;
  // Keys one at a time, unechoed, Enter as CR; Ctrl-C and Ctrl-Z still act.
  modes.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | IEXTEN));
  modes.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR | IGNCR));
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSADRAIN, &modes) == 0) rawInput = 1;
}

void OnEndingSignal(int signal) {
  PutTerminalBack();
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = SIG_DFL;
  sigaction(signal, &action, nullptr);
  raise(signal);
}

void InstallStopHandler();

void OnStopSignal(int) {
  bool wasRaw = rawInput;
  bool wasDrawing = drawing;
  PutTerminalBack();
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = SIG_DFL;
  sigaction(SIGTSTP, &action, nullptr);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);  // stops here until continued
  InstallStopHandler();
  if (wasRaw) {
    struct termios modes = savedModes;
    modes.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | IEXTEN));
    modes.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR | IGNCR));
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSADRAIN, &modes) == 0) rawInput = 1;
  }
  if (wasDrawing) redrawNeeded = 1;
}

void InstallStopHandler() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = OnStopSignal;
  sigaction(SIGTSTP, &action, nullptr);
}

void InstallHandlers() {
  TerminalState& state = State();
  if (state.handlersInstalled) return;
  state.handlersInstalled = true;
  std::atexit(TerminalRestore);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction old;
    if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnEndingSignal;
    sigaction(signal, &action, nullptr);
  }
  InstallStopHandler();
}

bool OutputIsTerminal() {
  TerminalState& state = State();
  if (state.outputChecked == 0) state.outputChecked = isatty(STDOUT_FILENO) ? 1 : -1;
  return state.outputChecked > 0;
}

void Draw(const ScreenState& screen) {
  TerminalState& state = State();
  if (redrawNeeded) {
    redrawNeeded = 0;
    state.shown.known = false;
  }
  std::string bytes = RenderScreenDiff(state.shown, screen);
  RecordShown(&state.shown, screen);
  if (bytes.empty()) return;
  std::fflush(stdout);  // console text first, in the order it was written
  drawing = 1;
  WriteAll(bytes.data(), bytes.size());
}

// Waits up to `timeoutMs` (-1: for ever) for input and appends what there is.
// Returns false when nothing came.
bool ReadInput(int timeoutMs) {
  TerminalState& state = State();
  pollfd in = {STDIN_FILENO, POLLIN, 0};
  int ready;
  do {
    ready = poll(&in, 1, timeoutMs);
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0) return false;
  char bytes[64];
  ssize_t got;
  do {
    got = read(STDIN_FILENO, bytes, sizeof bytes);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) {
    state.inputEnded = true;
    return false;
  }
  state.pendingBytes.append(bytes, static_cast<size_t>(got));
  return true;
}

// Moves every whole key of the pending bytes to the key queue; the start of
// a sequence waits a moment for its rest.
void DecodePending() {
  TerminalState& state = State();
  for (;;) {
    std::string& pending = state.pendingBytes;
    if (pending.empty()) return;
    uint16_t key = 0;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(pending.data());
    size_t used = DecodeTerminalKey(bytes, pending.size(), true, &key);
    if (used == 0) {
      if (ReadInput(kEscapeWaitMs)) continue;
      used = DecodeTerminalKey(reinterpret_cast<const unsigned char*>(pending.data()), pending.size(), false, &key);
    }
    pending.erase(0, used);
    if (key != 0) state.keys.push_back(key);
  }
}

void RedrawIfNeeded() {
  TerminalState& state = State();
  if (redrawNeeded && state.last.cells != nullptr) Draw(state.last);
}

}  // namespace

void TerminalPresent(const ScreenState& screen) {
  if (!OutputIsTerminal()) return;
  TerminalState& state = State();
  InstallHandlers();
  EnterRawInput();  // typed keys must not echo over the screen
  std::memcpy(state.lastCells, screen.cells, kScreenBytes);
  state.last = screen;
  state.last.cells = state.lastCells;
  Draw(screen);
}

void TerminalRestore() { PutTerminalBack(); }

bool TerminalKeyReady() {
  TerminalState& state = State();
  if (!state.keys.empty() || state.inputEnded) return true;
  InstallHandlers();
  EnterRawInput();
  RedrawIfNeeded();
  if (ReadInput(10)) DecodePending();
  return !state.keys.empty() || state.inputEnded;
}

uint16_t TerminalReadKey() {
  TerminalState& state = State();
  InstallHandlers();
  EnterRawInput();
  while (state.keys.empty()) {
    if (state.inputEnded) return kKeyEscape;  // no input left
    RedrawIfNeeded();
    if (ReadInput(-1)) DecodePending();
  }
  uint16_t key = state.keys.front();
  state.keys.pop_front();
  return key;
}
