/*
 * In-place and buffer-to-buffer edits on 8-bit strings, with lengths taken from a prefix byte, a
 * terminator or the caller's count. The routines keep no state, and CleanLine is built from two of
 * the others.
 */
#include "text/text_helpers.h"

#include <cstring>

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

void LenStrToCStr(char* buffer) {
  size_t length = static_cast<unsigned char>(buffer[0]);
  for (size_t i = 0; i < length; ++i) buffer[i] = buffer[i + 1];  // each byte read before it is overwritten
  buffer[length] = '\0';
}

void CStrToLenStr(char* buffer) {
  size_t length = std::strlen(buffer);
  // Runs from the end down, since going up would copy the first character over all the rest.
  for (size_t i = length; i > 0; --i) buffer[i] = buffer[i - 1];
  buffer[0] = static_cast<char>(static_cast<unsigned char>(length));
}

void RightStr(const char* source, char* destination, int count) {
  if (count <= 0) {
    destination[0] = '\0';
    return;
  }
  size_t length = std::strlen(source);
  size_t n = static_cast<size_t>(count) < length ? static_cast<size_t>(count) : length;
  std::memmove(destination, source + length - n, n);
  destination[n] = '\0';
}

void LeftStr(const char* source, char* destination, int count) {
  if (count <= 0) {
    destination[0] = '\0';
    return;
  }
  std::memmove(destination, source, static_cast<size_t>(count));
  destination[count] = '\0';
}

void TrimBlanks(char* text) {
  size_t length = std::strlen(text);
  while (length > 0 && IsBlank(text[length - 1])) text[--length] = '\0';
  if (length == 0) return;
  size_t leading = 0;
  while (IsBlank(text[leading])) ++leading;
  // The extra 1 moves the terminator along with the text.
  if (leading > 0) std::memmove(text, text + leading, length - leading + 1);
}

void StripLineBreaks(const char* source, char* destination) {
  size_t write = 0;
  for (size_t read = 0; source[read] != '\0'; ++read) {
    char c = source[read];
    // The write position never passes the read position, which is what lets both buffers be the
    // same.
    if (c != '\r' && c != '\n') destination[write++] = c;
  }
  destination[write] = '\0';
}

void CleanLine(char* text) {
  // Line breaks go first: in "text \r\n" the blank is at the end only once they are gone.
  StripLineBreaks(text, text);
  TrimBlanks(text);
}
