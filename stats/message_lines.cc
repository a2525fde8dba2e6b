#include "stats/message_lines.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <utility>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether `text` begins with the literal `start`: compared in place, which
// the compiler makes a few loads for a literal of a few bytes.
template <size_t N>
bool StartsWith(std::string_view text, const char (&start)[N]) {
  return text.size() >= N - 1 && std::memcmp(text.data(), start, N - 1) == 0;
}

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

// The program named by the words of `words`, written into *program and
// *version: false, with both empty, when they name none; *ok false when
// memory ran out on the way.
bool ReadProgram(std::string_view words, WorkText* program, WorkText* version, bool* ok) {
  program->Clear();
  version->Clear();
  for (std::string_view word = NextWord(&words); !word.empty(); word = NextWord(&words)) {
    if (IsVersion(word)) {
      if (program->empty()) return false;
      *ok = version->Append(word) && *ok;
      return true;
    }
    if (!program->empty()) *ok = program->Push(' ') && *ok;
    *ok = program->Append(word) && *ok;
  }
  return !program->empty();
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

void AppendDecimal(unsigned value, std::string* out) {
  char digits[10];
  size_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) out->push_back(digits[--n]);
}

uint64_t PackAddress(const NetworkAddress& a) {
  return uint64_t{a.zone} << 48 | uint64_t{a.network} << 32 | uint64_t{a.node} << 16 | a.point;
}

void FormatNetworkAddress(const NetworkAddress& parsed, std::string* address, std::string* net) {
  // Written digit by digit into the strings' room: an address is formatted
  // for every message counted.
  net->clear();
  AppendDecimal(parsed.zone, net);
  net->push_back(':');
  AppendDecimal(parsed.network, net);
  address->assign(*net);
  address->push_back('/');
  AppendDecimal(parsed.node, address);
  if (parsed.point != 0) {
    address->push_back('.');
    AppendDecimal(parsed.point, address);
  }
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

}  // namespace

bool ReadNetworkAddress(std::string_view word, std::string* address, std::string* net) {
  NetworkAddress parsed;
  if (!ParseNetworkAddress(word, &parsed)) return false;
  FormatNetworkAddress(parsed, address, net);
  return true;
}

size_t WritePackedAddress(uint64_t packed, char* out, size_t* netSize) {
  size_t n = 0;
  auto decimal = [out, &n](unsigned value) {
    char digits[10];
    size_t count = 0;
    do {
      digits[count++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    while (count > 0) out[n++] = digits[--count];
  };
  decimal(static_cast<unsigned>(packed >> 48));
  out[n++] = ':';
  decimal(static_cast<unsigned>(packed >> 32) & 0xFFFF);
  *netSize = n;
  out[n++] = '/';
  decimal(static_cast<unsigned>(packed >> 16) & 0xFFFF);
  const unsigned point = static_cast<unsigned>(packed) & 0xFFFF;
  if (point != 0) {
    out[n++] = '.';
    decimal(point);
  }
  return n;
}

bool ReadPackedAddress(std::string_view word, uint64_t* packed) {
  NetworkAddress parsed;
  if (!ParseNetworkAddress(word, &parsed)) return false;
  *packed = PackAddress(parsed);
  return true;
}

void FormatPackedAddress(uint64_t packed, std::string* address, std::string* net) {
  NetworkAddress parsed;
  parsed.zone = static_cast<unsigned>(packed >> 48);
  parsed.network = static_cast<unsigned>(packed >> 32) & 0xFFFF;
  parsed.node = static_cast<unsigned>(packed >> 16) & 0xFFFF;
  parsed.point = static_cast<unsigned>(packed) & 0xFFFF;
  FormatNetworkAddress(parsed, address, net);
}

void MessageSummarizer::Line(std::string_view line) {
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
        tear_.Clear();
        if (!tear_.Append(line.substr(3))) failed_ = true;
        hasTear_ = true;
        return;
      }
      break;
    case ' ':
      if (StartsWith(line, " * Origin: ")) {
        NetworkAddress address;
        if (ParseNetworkAddress(EndingParentheses(line), &address)) {
          originLine_ = PackAddress(address);
          hasOriginLine_ = true;
        }
        return;
      }
      break;
  }
  bytes_ += line.size();
  if (IsQuoted(line)) quoted_ += line.size();
}

void MessageSummarizer::Kludge(std::string_view kludge) {
  if (!hasPid_ && StartsWith(kludge, "PID:")) {
    bool ok = true;
    hasPid_ = ReadProgram(kludge.substr(4), &program_, &version_, &ok);
    if (!ok) failed_ = true;
  }
  if (!hasMsgid_ && StartsWith(kludge, "MSGID:")) {
    std::string_view words = kludge.substr(6);
    NetworkAddress address;
    hasMsgid_ = ParseNetworkAddress(NextWord(&words), &address);
    if (hasMsgid_) msgid_ = PackAddress(address);
  }
}

void MessageSummarizer::StartText() {
  if (!viewed_) return;
  program_.Clear();
  version_.Clear();
  viewed_ = false;
}

void MessageSummarizer::CarriedLine() {
  Line(carry_.view());
  carry_.Clear();
}

bool MessageSummarizer::Piece(std::string_view bytes, bool stopAtZero) {
  StartText();
  bool goesOn = true;
#if QUORIX_MESSAGE_LINES_SSE2
  for (size_t at = 0; at < bytes.size() && goesOn; at += kWindow)
    goesOn = Window(bytes.substr(at, kWindow), stopAtZero);
#else
  if (stopAtZero) {
    const void* zero = std::memchr(bytes.data(), 0, bytes.size());
    if (zero != nullptr) {
      bytes = bytes.substr(0, static_cast<size_t>(static_cast<const char*>(zero) - bytes.data()));
      goesOn = false;
    }
  }
  Lines(bytes, std::memchr(bytes.data(), '\n', bytes.size()) != nullptr);
#endif
  if (!goesOn && !carry_.empty()) CarriedLine();
  return goesOn;
}

#if QUORIX_MESSAGE_LINES_SSE2
namespace {

// The 64 bits of `map` from bit `at` on; `map` has a zero word after the
// last one read.
uint64_t BitsFrom(const uint64_t* map, size_t at) {
  const size_t word = at / 64, shift = at % 64;
  return shift == 0 ? map[word] : (map[word] >> shift) | (map[word + 1] << (64 - shift));
}

}  // namespace

bool MessageSummarizer::Window(std::string_view bytes, bool stopAtZero) {
  // Where the CR, LF, zero, '>' and blank bytes of the window stand, one
  // bit a byte, sixteen bytes at a time: the line ends, and whether a text
  // line is quoted, are then read from the bits.
  constexpr size_t kWords = kWindow / 64;
  uint64_t crs[kWords + 1] = {}, quotes[kWords + 1] = {}, blanks[kWords + 1] = {}, lfs = 0;
  size_t zeroAt = bytes.size();
  for (size_t at = 0; at < bytes.size(); at += 16) {
    const size_t left = bytes.size() - at;
    unsigned cr = 0, lf = 0, zero = 0, quote = 0, blank = 0;
    if (left >= 16 || bytes.size() >= 16) {
      // A last part of fewer than 16 bytes is read as the window's last 16
      // bytes, the bits of those before it shifted out: no byte outside the
      // window is read, and none is copied.
      const size_t back = left >= 16 ? 0 : 16 - left;
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + at - back));
      auto bits = [&v, back](char c) {
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c)))) >> back;
      };
      cr = bits('\r');
      lf = bits('\n');
      zero = bits('\0');
      quote = bits('>');
      blank = bits(' ') | bits('\t');
    } else {
      for (size_t i = 0; i < left; ++i) {
        cr |= unsigned{bytes[at + i] == '\r'} << i;
        lf |= unsigned{bytes[at + i] == '\n'} << i;
        zero |= unsigned{bytes[at + i] == '\0'} << i;
        quote |= unsigned{bytes[at + i] == '>'} << i;
        blank |= unsigned{IsBlank(bytes[at + i])} << i;
      }
    }
    lfs |= lf;
    crs[at / 64] |= uint64_t{cr} << (at % 64);
    quotes[at / 64] |= uint64_t{quote} << (at % 64);
    blanks[at / 64] |= uint64_t{blank} << (at % 64);
    if (stopAtZero && zero != 0) {
      zeroAt = at + static_cast<size_t>(std::countr_zero(zero));
      break;
    }
  }
  const bool goesOn = zeroAt == bytes.size();
  bytes = bytes.substr(0, zeroAt);
  if (lfs != 0) {
    // LF bytes are rare: such a window is searched line by line. (An LF
    // after the zero is no matter: the search is only slower.)
    Lines(bytes, true);
    return goesOn;
  }
  size_t at = 0;
  for (size_t word = 0; word < kWords; ++word) {
    for (uint64_t bits = crs[word]; bits != 0; bits &= bits - 1) {
      const size_t end = word * 64 + static_cast<size_t>(std::countr_zero(bits));
      if (end >= bytes.size()) break;  // past the zero
      const std::string_view line = bytes.substr(at, end - at);
      if (!carry_.empty()) {
        if (!carry_.Append(line)) failed_ = true;
        CarriedLine();
      } else if (!line.empty() && (line[0] == 'S' || line[0] == '\x01' || line[0] == '-' ||
                                   (line[0] == ' ' && StartsWith(line, " * Origin: ")))) {
        Line(line);
      } else {
        // A text line, its quoting read from the bits as IsQuoted reads it:
        // past the leading blanks, a '>' among the next 10 bytes before any
        // blank.
        bytes_ += line.size();
        const uint64_t leading = BitsFrom(blanks, at);
        if (leading == ~uint64_t{0}) {
          if (IsQuoted(line)) quoted_ += line.size();
        } else {
          const size_t first = at + static_cast<size_t>(std::countr_one(leading));
          if (first < end) {
            const size_t reach = std::min<size_t>(10, end - first);
            const uint64_t quote = BitsFrom(quotes, first) & ((uint64_t{1} << reach) - 1);
            if (quote != 0 && (BitsFrom(blanks, first) & ((quote & (0 - quote)) - 1)) == 0) quoted_ += line.size();
          }
        }
      }
      at = end + 1;
    }
  }
  if (!carry_.Append(bytes.substr(at))) failed_ = true;
  return goesOn;
}
#endif

void MessageSummarizer::Lines(std::string_view bytes, bool anyLf) {
  // Whole lines at a time: the bytes are searched, not copied one by one.
  for (size_t at = 0;;) {
    const void* cr = std::memchr(bytes.data() + at, '\r', bytes.size() - at);
    if (cr == nullptr) {
      AppendWithoutLf(bytes.substr(at), anyLf);
      break;
    }
    const size_t end = static_cast<size_t>(static_cast<const char*>(cr) - bytes.data());
    const std::string_view line = bytes.substr(at, end - at);
    if (carry_.empty() && !(anyLf && line.find('\n') != std::string_view::npos)) {
      Line(line);
    } else {
      AppendWithoutLf(line, anyLf);
      CarriedLine();
    }
    at = end + 1;
  }
}

void MessageSummarizer::AppendWithoutLf(std::string_view part, bool anyLf) {
  if (!anyLf) {
    if (!carry_.Append(part)) failed_ = true;
    return;
  }
  // The runs between LF bytes, each at once.
  for (size_t lf; (lf = part.find('\n')) != std::string_view::npos; part.remove_prefix(lf + 1))
    if (!carry_.Append(part.substr(0, lf))) failed_ = true;
  if (!carry_.Append(part)) failed_ = true;
}

bool MessageSummarizer::Finish(TextFigures* figures, std::string_view* program, std::string_view* version) {
  StartText();
  if (!carry_.empty()) CarriedLine();
  if (!hasPid_ && hasTear_) {
    bool ok = true;
    ReadProgram(tear_.view(), &program_, &version_, &ok);
    if (!ok) failed_ = true;
  }
  figures->bytes = bytes_;
  figures->quoted = quoted_;
  figures->hasAddress = hasMsgid_ || hasOriginLine_;
  figures->address = hasMsgid_ ? msgid_ : hasOriginLine_ ? originLine_ : 0;
  *program = program_.view();
  *version = version_.view();
  const bool ok = !failed_;
  bytes_ = quoted_ = 0;
  hasPid_ = hasTear_ = hasMsgid_ = hasOriginLine_ = failed_ = false;
  viewed_ = true;
  return ok;
}

void MessageSummarizer::Finish(MessageSummary* summary) {
  TextFigures figures;
  std::string_view program, version;
  if (!Finish(&figures, &program, &version)) throw std::bad_alloc();
  summary->bytes = figures.bytes;
  summary->quoted = figures.quoted;
  summary->program.assign(program);
  summary->version.assign(version);
  summary->origin.clear();
  summary->net.clear();
  summary->hasAddress = figures.hasAddress;
  summary->address = figures.address;
}

MessageSummary SummarizeMessage(std::string_view text) {
  MessageSummarizer summarizer;
  summarizer.Piece(text, false);
  MessageSummary summary;
  summarizer.Finish(&summary);
  if (summary.hasAddress) FormatPackedAddress(summary.address, &summary.origin, &summary.net);
  return summary;
}
