// The pieces the CSV, JSON and HTML writers build their rows from, for the
// writers of further sections, so that every section escapes and lays out
// its values alike. Texts given are UTF-8.
#ifndef STATS_FORMAT_PIECES_H_
#define STATS_FORMAT_PIECES_H_

#include <cstdint>
#include <string>
#include <string_view>

void AppendFormatNumber(uint64_t value, std::string* out);
// A CSV field, quoted where RFC 4180 needs it.
void AppendFormatCsvField(std::string_view text, std::string* out);
// A JSON string, escaped as the JSON library escapes it.
void AppendFormatJsonString(std::string_view text, std::string* out);
// `"key": ` at the indent of `depth` levels, after ",\n" (or "\n" when first).
void AppendFormatJsonKey(const char* key, int depth, bool first, std::string* out);
// Text for an HTML element or attribute value.
void AppendFormatHtmlText(std::string_view text, std::string* out);
// A bar's width: `count` against `largest` in percent with one decimal.
void AppendFormatBarWidth(uint64_t count, uint64_t largest, std::string* out);

#endif  // STATS_FORMAT_PIECES_H_
