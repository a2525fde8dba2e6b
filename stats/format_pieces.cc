// The pieces the CSV, JSON and HTML writers build their rows from: the given
// texts, numbers, the CSV's fields and rows, the JSON's strings and keys, the
// HTML's escaped text and bar widths (see stats/format_pieces.h).
#include "stats/format_pieces.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "stats/share.h"
#include "text/code_page_437.h"

namespace {

// True when a spreadsheet would take a cell beginning with `c` for a formula.
bool StartsFormula(char c) { return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r'; }

}  // namespace

// A text that should be UTF-8 already (the board name, dates, options). One
// that is not valid UTF-8 is taken as code page 437 bytes, as the command
// line's arguments are, so that every output stays valid UTF-8.
std::string FormatGivenText(std::string_view text) {
  std::u32string decoded;
  if (DecodeUtf8(text, &decoded)) return std::string(text);
  return CodePage437ToUtf8(text);
}

// Between rows: the bytes so far go on once there are enough of them.
void FormatRowDone(const FormatReport& report, std::string* out) {
  constexpr size_t kSpillAt = size_t{256} << 10;
  if (report.spill && out->size() >= kSpillAt) report.spill(out);
}

void AppendFormatNumber(uint64_t value, std::string* out) {
  char digits[24];
  char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out->append(digits, end);
}


// A field as RFC 4180 has it: quoted when it holds a comma, a quote, CR or
// LF, and also when it begins or ends with a blank, which some readers would
// otherwise trim. A text that a spreadsheet would take for a formula gets a
// leading "'", which makes the cell a text there.
void AppendFormatCsvField(std::string_view field, std::string* out) {
  const bool guard = !field.empty() && StartsFormula(field.front());
  bool quote = field.find_first_of(",\"\r\n") != std::string_view::npos ||
               (!field.empty() && (field.front() == ' ' || field.back() == ' '));
  if (!quote) {
    if (guard) out->push_back('\'');
    out->append(field);
    return;
  }
  out->push_back('"');
  if (guard) out->push_back('\'');
  for (char c : field) {
    if (c == '"') out->push_back('"');
    out->push_back(c);
  }
  out->push_back('"');
}

// The period's two fields that end every line under a moving period
// (",since,until" and ",2026-12-20,2026-12-26"); nothing otherwise, so that
// a fixed period's CSV keeps its three columns.
std::string FormatCsvPeriodFields(const ReportPeriod& period, bool header) {
  if (!period.moving) return {};
  if (header) return ",since,until";
  return "," + (period.since ? IsoDayText(*period.since) : std::string()) + "," +
         (period.until ? IsoDayText(*period.until) : std::string());
}

// The share column's figure: "6.3", the share without its percent sign.
void AppendFormatShareNumber(uint64_t count, uint64_t total, std::string* out) {
  const uint64_t tenths = ShareTenths(count, total);
  AppendFormatNumber(tenths / 10, out);
  out->push_back('.');
  AppendFormatNumber(tenths % 10, out);
}

// One line of a board's CSV: the board, the section, the text (UTF-8), the count, the
// text statistics' three empty fields with `textColumns`, under --percent
// (`shareOf`) the share, and `periodFields`.
void AppendFormatCsvRow(unsigned board, std::string_view section, std::string_view text, uint64_t count,
                        bool textColumns, const uint64_t* shareOf, std::string_view periodFields, std::string* out) {
  AppendFormatNumber(board, out);
  out->push_back(',');
  out->append(section);
  out->push_back(',');
  AppendFormatCsvField(text, out);
  out->push_back(',');
  AppendFormatNumber(count, out);
  if (textColumns) out->append(",,,");
  if (shareOf) {
    out->push_back(',');
    AppendFormatShareNumber(count, *shareOf, out);
  }
  out->append(periodFields);
  out->push_back('\n');
}

// Written by hand, row by row, as the JSON library writes the same document
// with an indent of two (the rows one per line, as its compact form of an
// object): strings with \", \\, \b, \f, \n, \r and \t, any other byte
// below 0x20 as \u00xx, everything else as it is, which needs valid UTF-8.

// `text` (valid UTF-8) as a JSON string.
void AppendFormatJsonString(std::string_view text, std::string* out) {
  static constexpr char kHex[] = "0123456789abcdef";
  out->push_back('"');
  size_t plain = 0;  // bytes from here on that need no escape
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte != '"' && byte != '\\') continue;
    out->append(text.substr(plain, i - plain));
    plain = i + 1;
    out->push_back('\\');
    switch (byte) {
      case '"': out->push_back('"'); break;
      case '\\': out->push_back('\\'); break;
      case '\b': out->push_back('b'); break;
      case '\f': out->push_back('f'); break;
      case '\n': out->push_back('n'); break;
      case '\r': out->push_back('r'); break;
      case '\t': out->push_back('t'); break;
      default:
        out->append("u00");
        out->push_back(kHex[byte >> 4]);
        out->push_back(kHex[byte & 0xF]);
    }
  }
  out->append(text.substr(plain));
  out->push_back('"');
}


// `"key": ` at the indent of `depth` levels, after the line end that ends
// the member before it (or opens the object).
void AppendFormatJsonKey(const char* key, int depth, bool first, std::string* out) {
  out->append(first ? "\n" : ",\n");
  out->append(static_cast<size_t>(2 * depth), ' ');
  out->push_back('"');
  out->append(key);
  out->append("\": ");
}

// Text for an element or an attribute value. C0 control characters other
// than tab, LF and CR (code page 437 bytes 0x01 to 0x1F, and 0x7F) are not
// allowed in HTML; they are shown as their control pictures (U+2401 and on,
// U+2421 for DEL).
void AppendFormatHtmlText(std::string_view text, std::string* out) {
  const bool plain = std::none_of(text.begin(), text.end(), [](char c) {
    const unsigned char byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F || c == '&' || c == '<' || c == '>' || c == '"' || c == '\'';
  });
  if (plain) {  // as most texts are: nothing to escape
    out->append(text);
    return;
  }
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    switch (c) {
      case '&': out->append("&amp;"); break;
      case '<': out->append("&lt;"); break;
      case '>': out->append("&gt;"); break;
      case '"': out->append("&quot;"); break;
      case '\'': out->append("&#39;"); break;
      default:
        if ((byte < 0x20 && c != '\t' && c != '\n' && c != '\r') || byte == 0x7F) {
          char32_t picture = byte == 0x7F ? U'\u2421' : static_cast<char32_t>(U'\u2400' + byte);
          out->append(EncodeUtf8(std::u32string_view(&picture, 1)));
        } else {
          out->push_back(c);
        }
    }
  }
}


// The bar's width: `count` against `largest`, in percent with one decimal,
// "0.0%" when the largest count is 0.
void AppendFormatBarWidth(uint64_t count, uint64_t largest, std::string* out) {
  uint64_t tenths = 0;
  if (largest > 0) {
    double share = static_cast<double>(std::min(count, largest)) / static_cast<double>(largest);
    tenths = static_cast<uint64_t>(std::llround(share * 1000.0));
  }
  AppendFormatNumber(tenths / 10, out);
  out->push_back('.');
  AppendFormatNumber(tenths % 10, out);
  out->push_back('%');
}
