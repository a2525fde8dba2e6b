#include "text/reply_prefix.h"

#include <cstring>

#include "text/ascii_case.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The end of one prefix ("Re:", "Re^2:", "Re[2]:") that starts at `p`
// after any blanks, or null when none starts there.
const char* PrefixEnd(const char* p) {
  while (IsBlank(*p)) ++p;
  if (FoldByte(p[0]) != 'r' || FoldByte(p[1]) != 'e') return nullptr;
  p += 2;
  if (*p == '^' || *p == '[') {
    const bool bracket = *p == '[';
    ++p;
    if (!IsDigit(*p)) return nullptr;
    while (IsDigit(*p)) ++p;
    if (bracket && *p++ != ']') return nullptr;
  }
  return *p == ':' ? p + 1 : nullptr;
}

}  // namespace

void StripReplyPrefixes(char* subject) {
  const char* afterPrefixes = nullptr;
  for (const char* end = PrefixEnd(subject); end != nullptr; end = PrefixEnd(end)) afterPrefixes = end;
  if (afterPrefixes == nullptr) return;
  while (IsBlank(*afterPrefixes)) ++afterPrefixes;
  std::memmove(subject, afterPrefixes, std::strlen(afterPrefixes) + 1);
}
