// The text statistics of a board as its report shows them: the ranked rows
// of bytes written, quoting, programs, versions, origin systems and
// networks, and their writers for CSV, JSON and HTML. The text report's
// writer is in stats/report_text.h.
#ifndef STATS_TEXT_SECTIONS_H_
#define STATS_TEXT_SECTIONS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "stats/report_description.h"

struct TextSectionRow {
  std::string name;     // code page 437: an author, a program, an address or a net
  std::string version;  // the versions' list only
  uint64_t count = 0;   // messages
  uint64_t bytes = 0;   // authors only: bytes written
  uint64_t quoted = 0;  // authors only: of those, quoted
  // The row's share in tenths of a percent: of all bytes written (bytes),
  // of its own bytes (quoting), of all messages (the other lists).
  uint64_t shareTenths = 0;
};

// An author's bytes a message, rounded half up; 0 without messages.
uint64_t BytesPerMessage(const TextSectionRow& row);

// One list, ranked; under --top only the rows shown.
struct TextSectionList {
  std::vector<TextSectionRow> rows;
  uint64_t distinct = 0;  // rows before --top: every author, program, ...
  uint64_t leftOut = 0;   // rows --top left out
};

struct TextSections {
  TextSectionList bytes;    // by bytes written, most first
  TextSectionList quoting;  // authors of at least 5 messages, by share quoted
  TextSectionList programs;
  TextSectionList versions;
  TextSectionList origins;  // "zone:net/node[.point]"
  TextSectionList nets;     // "zone:net"
  uint64_t messages = 0;
  uint64_t bytesWritten = 0;
  uint64_t quoted = 0;
  uint64_t quotedTenths = 0;  // quoted over bytes written
};

// CSV rows after the board's sections, in the columns
// "section,text,count,version,bytes,quoted": the sections "bytes",
// "quoting", "programs", "versions", "origins", "nets", then one
// "text_totals" row with an empty text; fields a row has not are empty.
// Each line ends with `periodFields`, as the board's sections' lines do.
void AppendTextCsv(const TextSections& text, std::string_view periodFields, std::string* out);
// The JSON member `"text": {...}` at depth 1, after a member before it:
// "bytes" [{name, messages, bytes}], "quoting" [{name, messages, bytes,
// quoted, share}] (share in percent, one decimal), "programs" [{name,
// count}], "versions" [{name, version, count}], "origins" [{address,
// count}], "nets" [{net, count}], "totals" {messages, bytes, quoted, and
// under --top "left_out" by list}.
void AppendTextJson(const ReportDescription& description, const TextSections& text, std::string* out);
// The page's sections of the text statistics, with bars; a share column
// under --percent.
void AppendTextHtml(const ReportDescription& description, const TextSections& text, std::string* out);

#endif  // STATS_TEXT_SECTIONS_H_
