#include "stats/message_lines.h"

#include <algorithm>
#include <iterator>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// The next blank-delimited word of *text, which loses it and the blanks
// before it; empty at the end.
std::string_view NextWord(std::string_view* text) {
  size_t begin = 0;
  while (begin < text->size() && IsBlank((*text)[begin])) ++begin;
  size_t end = begin;
  while (end < text->size() && !IsBlank((*text)[end])) ++end;
  std::string_view word = text->substr(begin, end - begin);
  text->remove_prefix(end);
  return word;
}

bool IsVersion(std::string_view word) {
  if (word.empty()) return false;
  if (IsDigit(word[0])) return true;
  return (word[0] == 'v' || word[0] == 'V') && word.size() > 1 && IsDigit(word[1]);
}

// The program named by the words of `words`; false when they name none.
bool ReadProgram(std::string_view words, std::string* program, std::string* version) {
  std::string name;
  for (std::string_view word = NextWord(&words); !word.empty(); word = NextWord(&words)) {
    if (IsVersion(word)) {
      if (name.empty()) return false;
      *program = name;
      *version = std::string(word);
      return true;
    }
    if (!name.empty()) name += ' ';
    name += word;
  }
  if (name.empty()) return false;
  *program = name;
  version->clear();
  return true;
}

// A decimal number of 1 to 5 digits, at most 65535, at the start of *text,
// which loses it.
bool ReadNumber(std::string_view* text, unsigned* value) {
  size_t digits = 0;
  *value = 0;
  while (digits < text->size() && IsDigit((*text)[digits])) {
    if (++digits > 5) return false;
    *value = *value * 10 + static_cast<unsigned>((*text)[digits - 1] - '0');
  }
  text->remove_prefix(digits);
  return digits > 0 && *value <= 65535;
}

bool ReadSeparator(std::string_view* text, char separator) {
  if (text->empty() || text->front() != separator) return false;
  text->remove_prefix(1);
  return true;
}

// The numbers of "zone:net/node[.point][@domain]".
struct NetworkAddress {
  unsigned zone = 0, network = 0, node = 0, point = 0;
};

// Reads the whole of `word` as an address; false, with *address as it may
// be left, when it is none.
bool ParseNetworkAddress(std::string_view word, NetworkAddress* address) {
  address->point = 0;
  if (!ReadNumber(&word, &address->zone) || !ReadSeparator(&word, ':') || !ReadNumber(&word, &address->network) ||
      !ReadSeparator(&word, '/') || !ReadNumber(&word, &address->node))
    return false;
  if (ReadSeparator(&word, '.') && !ReadNumber(&word, &address->point)) return false;
  return word.empty() || word.front() == '@';
}

void FormatNetworkAddress(const NetworkAddress& parsed, std::string* address, std::string* net) {
  net->assign(std::to_string(parsed.zone)).append(":").append(std::to_string(parsed.network));
  address->assign(*net).append("/").append(std::to_string(parsed.node));
  if (parsed.point != 0) address->append(".").append(std::to_string(parsed.point));
}

bool IsQuoted(std::string_view line) {
  size_t at = 0;
  while (at < line.size() && IsBlank(line[at])) ++at;
  bool nonBlank = false;
  for (size_t end = std::min(line.size(), at + 10); at < end; ++at) {
    if (line[at] == '>') return true;
    if (IsBlank(line[at])) {
      if (nonBlank) return false;
    } else {
      nonBlank = true;
    }
  }
  return false;
}

// The address in parentheses that ends an origin line, if any.
std::string_view EndingParentheses(std::string_view line) {
  while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
  if (line.empty() || line.back() != ')') return {};
  size_t open = line.rfind('(');
  if (open == std::string_view::npos) return {};
  return line.substr(open + 1, line.size() - open - 2);
}

class Summarizer {
 public:
  void Line(std::string_view line) {
    // Only a line's first byte can make it other than text: tested first,
    // since nearly every line is text.
    switch (line.empty() ? '\0' : line.front()) {
      case 'S':
        if (StartsWith(line, "SEEN-BY:")) return;
        break;
      case '\x01':
        if (!StartsWith(line, "\x01PATH:")) Kludge(line.substr(1));
        return;
      case '-':
        if (line == "---" || StartsWith(line, "--- ")) {
          tear_ = line.substr(3);
          hasTear_ = true;
          return;
        }
        break;
      case ' ':
        if (StartsWith(line, " * Origin: ")) {
          NetworkAddress address;
          if (ParseNetworkAddress(EndingParentheses(line), &address)) {
            originLine_ = address;
            hasOriginLine_ = true;
          }
          return;
        }
        break;
    }
    summary_.bytes += line.size();
    if (IsQuoted(line)) summary_.quoted += line.size();
  }

  MessageSummary Finish() {
    if (!hasPid_ && hasTear_) ReadProgram(tear_, &summary_.program, &summary_.version);
    if (hasMsgid_ || hasOriginLine_)
      FormatNetworkAddress(hasMsgid_ ? msgid_ : originLine_, &summary_.origin, &summary_.net);
    return summary_;
  }

 private:
  void Kludge(std::string_view kludge) {
    if (!hasPid_ && StartsWith(kludge, "PID:"))
      hasPid_ = ReadProgram(kludge.substr(4), &summary_.program, &summary_.version);
    if (!hasMsgid_ && StartsWith(kludge, "MSGID:")) {
      std::string_view words = kludge.substr(6);
      hasMsgid_ = ParseNetworkAddress(NextWord(&words), &msgid_);
    }
  }

  MessageSummary summary_;
  bool hasPid_ = false;
  bool hasTear_ = false;
  bool hasMsgid_ = false;       // msgid_ is the first MSGID kludge's address
  bool hasOriginLine_ = false;  // originLine_ is the last origin line's address
  std::string tear_;            // the last tear line's words
  NetworkAddress msgid_, originLine_;
};

}  // namespace

bool ReadNetworkAddress(std::string_view word, std::string* address, std::string* net) {
  NetworkAddress parsed;
  if (!ParseNetworkAddress(word, &parsed)) return false;
  FormatNetworkAddress(parsed, address, net);
  return true;
}

MessageSummary SummarizeMessage(std::string_view text) {
  Summarizer summarizer;
  std::string stripped;  // a line that holds LF bytes, without them
  // Most texts hold no LF at all: one search tells, and their lines are
  // then taken as they stand.
  const bool anyLf = text.find('\n') != std::string_view::npos;
  for (size_t at = 0; at < text.size();) {
    // Whole lines at a time: a base's texts are megabytes, so the bytes are
    // searched, not copied one by one.
    size_t end = std::min(text.find('\r', at), text.size());
    std::string_view line = text.substr(at, end - at);
    if (anyLf && line.find('\n') != std::string_view::npos) {
      stripped.clear();
      std::remove_copy(line.begin(), line.end(), std::back_inserter(stripped), '\n');
      line = stripped;
    }
    summarizer.Line(line);
    at = end + 1;
  }
  return summarizer.Finish();
}
