#include <poll.h>
#include <unistd.h>

#include "platform/terminal.h"

void TerminalPresent(const ScreenState&) {}

void TerminalRestore() {}

bool TerminalKeyReady() {
  pollfd in = {STDIN_FILENO, POLLIN, 0};
  return poll(&in, 1, 10) > 0;
}

uint16_t TerminalReadKey() {
  unsigned char c = 0;
  if (read(STDIN_FILENO, &c, 1) != 1) return 0x011B;  // no input left: Escape
  if (c == '\n') c = '\r';
  return c;
}
