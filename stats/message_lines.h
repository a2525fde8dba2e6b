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
#include <string>
#include <string_view>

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
};

// The summary of a whole text, zero bytes included as they stand (the text
// ends before a zero when it is read from the base).
MessageSummary SummarizeMessage(std::string_view text);

// "zone:net/node[.point][@domain]" with decimal numbers of at most five
// digits and at most 65535, read from the whole of `word`; on success
// *address and *net are set as in MessageSummary.
bool ReadNetworkAddress(std::string_view word, std::string* address, std::string* net);

#endif  // STATS_MESSAGE_LINES_H_
