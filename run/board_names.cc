#include "run/board_names.h"

#include "text/code_page_437.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The first blank-delimited field of `text` (which begins with no blank),
// and the rest after it, blanks at both ends removed.
std::string_view FirstField(std::string_view text, std::string_view* rest) {
  size_t end = 0;
  while (end < text.size() && !IsBlank(text[end])) ++end;
  *rest = TrimBlanks(text.substr(end));
  return text.substr(0, end);
}

// A field of digits only, as a number; -1 otherwise. Values past 999 are
// all 1000, which no board has.
int FieldNumber(std::string_view field) {
  if (field.empty()) return -1;
  int value = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
    if (value > 999) value = 1000;
  }
  return value;
}

BoardName NameFromBytes(std::string_view bytes, bool utf8Allowed) {
  std::u32string decoded;
  if (utf8Allowed && DecodeUtf8(bytes, &decoded)) return {UnicodeToCodePage437(decoded), std::string(bytes)};
  return {std::string(bytes), CodePage437ToUtf8(bytes)};
}

// One line of either format; `number` counts from 1.
void ReadLine(std::string_view line, size_t number, BoardNamesFormat format, bool utf8Allowed, BoardNames* names) {
  line = TrimBlanks(line);
  if (line.empty() || line.front() == ';') return;
  if (format == BoardNamesFormat::kNames && line.front() == '#') return;
  if (format == BoardNamesFormat::kAreas && number == 1) return;  // the origin line
  std::string_view rest;
  std::string_view first = FirstField(line, &rest);
  int board = FieldNumber(first);
  if (board < 0) {
    if (format == BoardNamesFormat::kAreas) return;  // not an area of the Hudson base
    names->skipped.push_back({number, "no board number"});
    return;
  }
  if (board < 1 || board > 255) {
    names->skipped.push_back({number, "board number not 1 to 255"});
    return;
  }
  std::string_view name = rest;
  if (format == BoardNamesFormat::kAreas) name = FirstField(rest, &rest);
  if (name.empty()) {
    names->skipped.push_back({number, "no name"});
    return;
  }
  if (names->named[board]) {
    names->skipped.push_back({number, "board " + std::to_string(board) + " is named already"});
    return;
  }
  names->named[board] = true;
  names->byBoard[board] = NameFromBytes(name, utf8Allowed);
}

}  // namespace

BoardNames ParseBoardNames(std::string_view bytes, BoardNamesFormat format, bool utf8Allowed) {
  BoardNames names;
  if (utf8Allowed && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  size_t number = 0;
  while (!bytes.empty()) {
    size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ReadLine(line, ++number, format, utf8Allowed, &names);
  }
  return names;
}
