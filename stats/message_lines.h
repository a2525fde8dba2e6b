// What the lines of one message's text say: the bytes its author wrote,
// how many of them are quoted, the program it was written with and the
// network address of the system it comes from.
//
// A line ends at CR (0x0D). LF bytes are dropped wherever they stand (CR LF
// is one line end, a lone LF ends nothing), and line ends are never counted
// as bytes. A line is, tested in this order:
//   routing  when it begins with "SEEN-BY:" or "\x01PATH:";
//   kludge   when it begins with 0x01 ("\x01PID: ...", "\x01MSGID: ...");
//   tear     when it is "---" or begins with "--- " (more dashes are text);
//   origin   when it begins with " * Origin: ";
//   text     otherwise.
// A text line is quoted when, past its leading blanks, a '>' stands among
// its next 10 bytes before any blank that follows a non-blank byte
// (" AC> x", ">> x" and "Ann> x" are quoted; "a > b" is not).
#ifndef STATS_MESSAGE_LINES_H_
#define STATS_MESSAGE_LINES_H_

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "stats/work_memory.h"

// Pieces are searched sixteen bytes at a time where the compiler gives
// SSE2 (every x86-64 system), else with memchr.
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define QUORIX_MESSAGE_LINES_SSE2 1
#else
#define QUORIX_MESSAGE_LINES_SSE2 0
#endif

struct MessageSummary {
  uint64_t bytes = 0;   // the bytes of its text lines
  uint64_t quoted = 0;  // of those, the bytes of its quoted lines
  // The program: from the first "\x01PID:" kludge that names one, else from
  // the last tear line; empty name when neither names one. The words up to
  // the first word that begins with a digit, or with 'v' or 'V' and a
  // digit, are the name, joined by one blank; that word is the version.
  std::string program;
  std::string version;
  // The address "zone:net/node", with ".point" when the point is not 0 and
  // any "@domain" dropped: from the first "\x01MSGID:" whose first word is
  // such an address, else from the last origin line that ends with one in
  // parentheses; empty when neither gives one.
  std::string origin;
  std::string net;  // "zone:net" of `origin`; empty with it
  // The same address as numbers: zone, net, node and point, 16 bits each
  // from the highest; hasAddress false when there is none. Set by every
  // summary the text is read for; the strings above only by
  // SummarizeMessage (FormatPackedAddress gives them).
  bool hasAddress = false;
  uint64_t address = 0;
};

// The figures of MessageSummary in plain values, for a summary made on a
// worker (stats/workers.h); the program's texts are viewed apart.
struct TextFigures {
  uint64_t bytes = 0;
  uint64_t quoted = 0;
  bool hasAddress = false;
  uint64_t address = 0;
};

// Text in working memory (stats/work_memory.h): a summarizer takes no other
// memory, so that it may run on a worker.
class WorkText {
 public:
  // False, with the text as it was, when no memory is left.
  bool Append(std::string_view part) {
    if (part.empty()) return true;
    const size_t at = bytes_.size();
    if (!bytes_.Resize(at + part.size())) return false;
    std::memcpy(bytes_.data() + at, part.data(), part.size());
    return true;
  }
  bool Push(char c) { return bytes_.Push(c); }
  void Clear() { bytes_.Resize(0); }
  bool empty() const { return bytes_.size() == 0; }
  std::string_view view() const { return std::string_view(bytes_.data(), bytes_.size()); }

 private:
  WorkArray<char> bytes_;
};

// Summarizes a text given in pieces one after the other, as its blocks give
// it: a line may run on from one piece into the next. The pieces are read in
// place; only a line that spans pieces or holds LF bytes is copied. Its room
// is working memory only, kept between texts.
class MessageSummarizer {
 public:
  // Takes the next piece of the text. With `stopAtZero` the text ends at a
  // zero byte: the bytes before it are taken, and false says the text ended.
  bool Piece(std::string_view bytes, bool stopAtZero);
  // Sets *summary to the text's (its strings origin and net empty) and
  // makes the summarizer ready for the next text, its room kept. Throws
  // std::bad_alloc when the summarizer ran out of working memory.
  void Finish(MessageSummary* summary);
  // The same as plain figures, the program's name and version viewed in the
  // summarizer's room until the next Piece or Finish. False when the
  // summarizer ran out of working memory on the way (the figures are then
  // no text's); it is ready for the next text all the same.
  bool Finish(TextFigures* figures, std::string_view* program, std::string_view* version);

 private:
  void Line(std::string_view line);
  void Kludge(std::string_view kludge);
  // The lines of `bytes`, which hold no zero byte that ends the text; the
  // last one, without its CR, is kept in carry_. `anyLf`: they may hold LF.
  void Lines(std::string_view bytes, bool anyLf);
#if QUORIX_MESSAGE_LINES_SSE2
  // Piece for at most kWindow bytes.
  static constexpr size_t kWindow = 256;
  bool Window(std::string_view bytes, bool stopAtZero);
#endif
  // Adds `part` to carry_, its LF bytes dropped when `anyLf`.
  void AppendWithoutLf(std::string_view part, bool anyLf);
  // The line carry_ holds, then carry_ empty.
  void CarriedLine();
  // Forgets the last text's program once its views were handed out.
  void StartText();

  uint64_t bytes_ = 0;   // of the text lines so far
  uint64_t quoted_ = 0;  // of those, of the quoted lines
  bool hasPid_ = false;
  bool hasTear_ = false;
  bool hasMsgid_ = false;       // msgid_ is the first MSGID kludge's address
  bool hasOriginLine_ = false;  // originLine_ is the last origin line's address
  bool failed_ = false;         // working memory ran out during this text
  bool viewed_ = false;         // program_ and version_ are the last text's
  WorkText program_, version_;  // from the first PID kludge that names one
  WorkText tear_;               // the last tear line's words
  uint64_t msgid_ = 0, originLine_ = 0;
  WorkText carry_;  // the line read so far, when it spans pieces or held LF
};

// The summary of a whole text, zero bytes included as they stand (the text
// ends before a zero when it is read from the base).
MessageSummary SummarizeMessage(std::string_view text);

// "zone:net/node[.point][@domain]" with decimal numbers of at most five
// digits and at most 65535, read from the whole of `word`; on success
// *address and *net are set as in MessageSummary.
bool ReadNetworkAddress(std::string_view word, std::string* address, std::string* net);

// The same address as MessageSummary::address packs it.
bool ReadPackedAddress(std::string_view word, uint64_t* packed);

// The longest address text: "65535:65535/65535.65535".
inline constexpr size_t kAddressTextSize = 23;

// The text of MessageSummary::address written at `out`, which has room for
// kAddressTextSize bytes: returns its length; its first *netSize bytes are
// the net. Takes no memory, for a worker.
size_t WritePackedAddress(uint64_t packed, char* out, size_t* netSize);

// *address and *net of MessageSummary::address.
void FormatPackedAddress(uint64_t packed, std::string* address, std::string* net);

#endif  // STATS_MESSAGE_LINES_H_
