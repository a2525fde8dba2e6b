/*
 * Builds small reports in memory, has one writer append its format to a fresh string, and compares
 * that text with literals, with what a reader gets back from it, or with bytes put together
 * separately. Row texts go in as code page 437 and are expected as UTF-8, so the non-ASCII
 * fixtures exercise the conversion too. CSV is read back by a strict reader defined here, JSON by
 * nlohmann's parser, and HTML by substring searches and a simple scan for tags. The fixtures
 * return a new value on each call, so a test may change its report freely and no test depends on
 * another having run.
 */
#include "stats/report_formats.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

#include "text/code_page_437.h"

namespace {

using Json = nlohmann::ordered_json;

// Code page 437 texts of the fixture and their UTF-8 forms, worked out from
// the code page: 0x82 is 'é' (U+00E9, C3 A9), 0x9A is 'Ü' (U+00DC, C3 9C),
// 0x81 is 'ü' (U+00FC, C3 BC), 0xE1 is 'ß' (U+00DF, C3 9F).
constexpr char kCafeCp437[] =
    "Caf\x82 \x9A"
    "ber";
// The literal is split before "ber" because a hex escape takes in every hex digit that follows it:
// 'b' and 'e' would be read as part of \x9C. Adjacent literals are joined only after the escapes
// are decoded, so the text itself has no gap.
constexpr char kCafeUtf8[] =
    "Caf\xC3\xA9 \xC3\x9C"
    "ber";
// Split before the 'e' for the same reason: written in one piece, \x82e would be a single escape
// that is too large for a char.
constexpr char kReneeCp437[] =
    "Ren\x82"
    "e Gro\xE1";
constexpr char kReneeUtf8[] =
    "Ren\xC3\xA9"
    "e Gro\xC3\x9F";

// Three subjects with the characters CSV must quote, two authors, no
// recipient.
FormatReport SmallReport() {
  FormatReport report;
  // Between them the rows need quoting for a comma, doubling of quotes, conversion from the code
  // page, and quoting for a line end inside the text.
  report.subjects.rows = {{"Hello, world", 5}, {"Say \"hi\"", 3}, {kCafeCp437, 2}, {"two\r\nlines", 1}};
  // This total is the sum of the counts, 5 + 3 + 2 + 1 = 11, while the authors' total below is the
  // number of names, 2, and not 4 + 2. The two mean different things, so a test cannot derive one
  // the way it derives the other.
  report.subjects.total = 11;
  report.authors.rows = {{kReneeCp437, 4}, {"Sysop", 2}};
  report.authors.total = 2;
  return report;
}

// The description of the small report: board 7, no name, no options.
ReportDescription Board7() {
  ReportDescription description;
  description.board = 7;
  return description;
}

// The overview's description: since 2024-01-01.
ReportDescription SinceNewYear() {
  ReportDescription description;
  description.period.since = CalendarDay{2024, 1, 1};
  // The option's text and the period are separate fields: JSON prints both, and neither is worked
  // out from the other. They have to be kept in step by hand here.
  description.options = {"--since 2024-01-01"};
  return description;
}

// The boards cover both dates known, neither known, and only the first known. Their figures are
// repeated in the expectations of all three formats: 40 is the largest header count, which the
// HTML bars are measured against, and the sums 75 and 27 appear in the page's foot. A change here
// has to be carried through to those tests.
FormatOverview SmallOverview() {
  FormatOverview overview;
  overview.boards = {{1, 40, 2, "2023-05-06", "2024-02-29", std::nullopt, std::nullopt, ""},
                     {5, 10, 0, std::nullopt, std::nullopt, std::nullopt, std::nullopt, ""},
                     {12, 25, 25, "2024-01-03", std::nullopt, std::nullopt, std::nullopt, ""}};
  return overview;
}

// The type of the input picks the overload of the writer, so one wrapper serves a board's report
// and the overview alike. The default description is built anew for each call that leaves it out.
template <typename Input>
std::string Csv(const Input& input, const ReportDescription& description = Board7()) {
  std::string out;
  AppendCsv(description, input, &out);
  return out;
}
// The returned text is the document exactly as appended, with its final line end, so tests can
// compare bytes as well as parse it.
template <typename Input>
std::string JsonText(const Input& input, const ReportDescription& description = Board7()) {
  std::string out;
  AppendJson(description, input, &out);
  return out;
}
template <typename Input>
std::string Html(const Input& input, const ReportDescription& description = Board7()) {
  std::string out;
  AppendHtml(description, input, &out);
  return out;
}

// An RFC 4180 reader: records end in LF or CR LF outside quotes, quoted
// fields may hold anything, "" in them is one quote. A quote inside an
// unquoted field, or text after a closing quote, is an error, reported by
// an empty result.
std::vector<std::vector<std::string>> ReadCsv(const std::string& text) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  std::string field;
  size_t i = 0;
  // True once the current field has a character or a finished quoted part. It tells a quote that
  // opens a field from one in the middle of it, and at the end of the text it shows that a field
  // is still waiting to be stored.
  bool fieldStarted = false;
  // Closes the last field and then the record. Both are cleared after the move because a
  // moved-from string or vector is valid but has no specified content, and the next record must
  // start empty.
  auto endRecord = [&] {
    record.push_back(std::move(field));
    records.push_back(std::move(record));
    record.clear();
    field.clear();
    fieldStarted = false;
  };
  while (i < text.size()) {
    char c = text[i];
    if (c == '"' && !fieldStarted) {
      ++i;
      for (;;) {
        // The text ended inside quotes. A well-formed text that isn't empty gives at least one
        // record, so a caller can tell this empty result from a successful read.
        if (i >= text.size()) return {};
        if (text[i] == '"') {
          // Two quotes in a row stand for one and the field goes on; a single one closes it. In
          // "Say ""hi""" the pair before hi gives one quote, and of the three at the end the first
          // two give another and the third closes, leaving Say "hi".
          if (i + 1 < text.size() && text[i + 1] == '"') {
            field.push_back('"');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field.push_back(text[i++]);
      }
      // Set even when nothing stood between the quotes, so that "" counts as a field and is still
      // stored if the text ends right after it.
      fieldStarted = true;
      // Only a comma, a line end or the end of the text may follow a closing quote. compare looks
      // at no more characters than are left, so a lone CR at the very end is unequal to CR LF and
      // counts as an error.
      if (i < text.size() && text[i] != ',' && text[i] != '\n' && text.compare(i, 2, "\r\n") != 0) return {};
      continue;
    }
    // Reached only when the field has already begun, since a quote at its start is taken by the
    // branch above.
    if (c == '"') return {};
    // The flag goes back to false after a comma, so an empty field that follows isn't marked as
    // begun. It is still stored, because the record already holds the field before the comma:
    // "5,10,0,," gives five fields.
    if (c == ',') {
      record.push_back(std::move(field));
      field.clear();
      fieldStarted = false;
      ++i;
    } else if (c == '\n' || text.compare(i, 2, "\r\n") == 0) {
      endRecord();
      i += c == '\n' ? 1 : 2;
    } else {
      // A CR without an LF after it also lands here and is kept as an ordinary character of the
      // field.
      field.push_back(c);
      fieldStarted = true;
      ++i;
    }
  }
  // Stores a last record that has no line end. After a final line end the flag is false and the
  // record is empty, so no extra empty record is added.
  if (fieldStarted || !record.empty()) endRecord();
  return records;
}

// The part of `html` from the first `open` to the `close` after it.
std::string Between(const std::string& html, const std::string& open, const std::string& close) {
  size_t start = html.find(open);
  if (start == std::string::npos) return {};
  // The search starts at `open` itself, so `close` must not occur within `open`. The result
  // includes both markers, and it is empty when either is missing.
  size_t end = html.find(close, start);
  return end == std::string::npos ? std::string() : html.substr(start, end + close.size() - start);
}

// The widths of the bars in `html`, in order.
std::vector<std::string> BarWidths(const std::string& html) {
  std::vector<std::string> widths;
  const std::string mark = "style=\"width:";
  // The body moves `at` past the mark before the next search, so the loop always advances. A width
  // is what stands up to the closing quote, with its percent sign, as in "60.0%".
  for (size_t at = html.find(mark); at != std::string::npos; at = html.find(mark, at)) {
    at += mark.size();
    widths.push_back(html.substr(at, html.find('"', at) - at));
  }
  return widths;
}

// The search resumes one character after each match, so overlapping matches are counted
// separately.
size_t Occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// ---------------------------------------------------------------- CSV

TEST(ReportFormatCsv, ReportIsHeaderThenEveryRowInSectionOrder) {
  FormatReport report = SmallReport();
  // Only the rows are set, not the total: the CSV has no line for totals, so the expected text
  // below ends with this row.
  report.recipients.rows = {{"All", 9}};
  // Records end in a bare LF, while the CR LF inside a quoted subject is kept byte for byte. The
  // section name is repeated on each line, which lets the sections follow one another without
  // headers of their own.
  const std::string expected =
      "board,section,text,count\n"
      "7,subjects,\"Hello, world\",5\n"
      "7,subjects,\"Say \"\"hi\"\"\",3\n"
      "7,subjects,Caf\xC3\xA9 \xC3\x9C"
      "ber,2\n"
      "7,subjects,\"two\r\nlines\",1\n"
      "7,authors,Ren\xC3\xA9"
      "e Gro\xC3\x9F,4\n"
      "7,authors,Sysop,2\n"
      "7,recipients,All,9\n";
  EXPECT_EQ(expected, Csv(report));
}

TEST(ReportFormatCsv, FieldsAreQuotedOnlyWhereNeeded) {
  struct Case {
    const char* text;
    const char* line;
  };
  // A leading =, +, -, @, tab or CR gets an apostrophe before it, and quoting is judged separately
  // by what the field holds. So a tab gives a guard without quotes, "\rCR" gets both, and in
  // "=a,b" the guard stands inside the quotes. A lone quote becomes four: the outer two and the
  // doubled one. Inside a text, as in "a=b-c", the same characters get no guard.
  const Case cases[] = {
      {"plain", "7,subjects,plain,1\n"},
      {"", "7,subjects,,1\n"},
      {"a,b", "7,subjects,\"a,b\",1\n"},
      {"\"", "7,subjects,\"\"\"\",1\n"},
      {"say \"\"", "7,subjects,\"say \"\"\"\"\",1\n"},
      {"cr\ronly", "7,subjects,\"cr\ronly\",1\n"},
      {"lf\nonly", "7,subjects,\"lf\nonly\",1\n"},
      {" lead", "7,subjects,\" lead\",1\n"},
      {"trail ", "7,subjects,\"trail \",1\n"},
      {"in side", "7,subjects,in side,1\n"},
      {"semi;colon 'quote'", "7,subjects,semi;colon 'quote',1\n"},
      {"=SUM(A1)", "7,subjects,'=SUM(A1),1\n"},
      {"+1", "7,subjects,'+1,1\n"},
      {"-1", "7,subjects,'-1,1\n"},
      {"@cmd", "7,subjects,'@cmd,1\n"},
      {"\tTab", "7,subjects,'\tTab,1\n"},
      {"\rCR", "7,subjects,\"'\rCR\",1\n"},
      {"=a,b", "7,subjects,\"'=a,b\",1\n"},
      {"a=b-c", "7,subjects,a=b-c,1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FormatReport report;
    report.subjects.rows = {{c.text, 1}};
    EXPECT_EQ(std::string("board,section,text,count\n") + c.line, Csv(report));
  }
}

TEST(ReportFormatCsv, ReadsBackAsTheRowsOfTheReport) {
  FormatReport report = SmallReport();
  // The quotes stand right beside commas and a line end, which would mislead a reader that splits
  // on those before it looks at quotes. The count is the largest a uint64_t can hold.
  report.subjects.rows.push_back({"\"\",\r\n\",", 18446744073709551615u});
  std::vector<std::vector<std::string>> expected = {
      {"board", "section", "text", "count"},  {"7", "subjects", "Hello, world", "5"},
      {"7", "subjects", "Say \"hi\"", "3"},   {"7", "subjects", kCafeUtf8, "2"},
      {"7", "subjects", "two\r\nlines", "1"}, {"7", "subjects", "\"\",\r\n\",", "18446744073709551615"},
      {"7", "authors", kReneeUtf8, "4"},      {"7", "authors", "Sysop", "2"},
  };
  // The reader's empty result for malformed text can't equal the expected records, so badly quoted
  // output fails here as well.
  EXPECT_EQ(expected, ReadCsv(Csv(report)));
}

// Each leading character a spreadsheet reads as a formula comes back from
// an RFC 4180 reader with the guard before it, and the rest as it was.
TEST(ReportFormatCsv, FormulaGuardReadsBackBeforeTheText) {
  const std::vector<std::string> texts = {"=1+1", "+A1", "-2", "@SUM(A1)", "\tx", "\r\n=", "=\"q\",y"};
  FormatReport report;
  // The loop variable is a reference so that c_str() points into `texts`, which outlives the
  // writing of the report. With a copy, the pointer would dangle after each turn of the loop.
  for (const std::string& text : texts) report.authors.rows.push_back({text.c_str(), 1});
  std::vector<std::vector<std::string>> records = ReadCsv(Csv(report));
  // An ASSERT, since the loop below indexes records by position and must not run when some are
  // missing. The one extra record is the header.
  ASSERT_EQ(texts.size() + 1, records.size());
  for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ("'" + texts[i], records[i + 1][2]);
}

// A report of many rows handed on between rows as it grows comes out the
// same as one kept whole, in each format.
TEST(ReportFormats, BytesHandedOnAsTheyGrowMakeTheSameReport) {
  std::vector<std::string> texts;
  // The text has characters that need treatment in the formats: quotes, a comma, an ampersand,
  // angle brackets and non-ASCII letters. With a five-digit number its CSV line takes 54 bytes, so
  // the 20,000 lines come to about 1 MB, roughly four times the 256 KiB looked for below. Far
  // fewer rows would no longer be handed on more than once.
  for (int i = 0; i < 20000; ++i) texts.push_back("subject \"" + std::to_string(i) + "\" & more, <" + kCafeCp437 + ">");
  FormatReport report = SmallReport();
  for (const std::string& text : texts) report.authors.rows.push_back({text.c_str(), 1});
  using Append = void (*)(const ReportDescription&, const FormatReport&, std::string*);
  // The writers' names are overloaded for the report and the overview; the cast to a function
  // pointer type selects the report's version.
  for (Append append : {Append(AppendCsv), Append(AppendJson), Append(AppendHtml)}) {
    std::string whole;
    append(Board7(), report, &whole);
    // The callback is set on a copy, so `report` stays without one and the next format's whole
    // text is again written in one piece.
    FormatReport spilling = report;
    std::string handedOn;
    int spills = 0;
    spilling.spill = [&](std::string* bytes) {
      // The writer is expected to hand bytes on only once at least 256 × 1024 = 262,144 of them
      // have gathered, not after each row.
      EXPECT_GE(bytes->size(), size_t{256} << 10);
      handedOn += *bytes;
      // The callback takes the bytes and empties the string itself. Were it left full, the same
      // bytes would be handed on again and the joined text would no longer match.
      bytes->clear();
      ++spills;
    };
    std::string rest;
    append(Board7(), spilling, &rest);
    EXPECT_GT(spills, 1);
    // What was written after the last handover stays in `rest`, so it has to be joined at the end.
    // More than one handover is required first, or the comparison would say little about the
    // seams.
    EXPECT_EQ(whole, handedOn + rest);
  }
}

TEST(ReportFormatCsv, EmptyReportIsTheHeaderAlone) { EXPECT_EQ("board,section,text,count\n", Csv(FormatReport{})); }

// An unknown date leaves nothing between its commas, but the commas stay, so each line keeps five
// fields. JSON writes null in the same place and HTML a dash.
TEST(ReportFormatCsv, OverviewLeavesUnknownDatesEmpty) {
  EXPECT_EQ(
      "board,headers,deleted,first,last\n"
      "1,40,2,2023-05-06,2024-02-29\n"
      "5,10,0,,\n"
      "12,25,25,2024-01-03,\n",
      Csv(SmallOverview()));
  EXPECT_EQ("board,headers,deleted,first,last\n", Csv(FormatOverview{}));
}

// ---------------------------------------------------------------- JSON

std::vector<std::string> Keys(const Json& object) {
  // The order is that of the text because Json is the library's ordered type. With the plain json
  // type the keys would come back sorted, and the checks of member order would no longer test the
  // writer.
  std::vector<std::string> keys;
  for (const auto& item : object.items()) keys.push_back(item.key());
  return keys;
}

TEST(ReportFormatJson, ReportHoldsTheFiguresInTheDocumentedOrder) {
  ReportDescription description = Board7();
  description.nameUtf8 = "Caf\xC3\xA9 Talk";  // UTF-8 already: kept as it is
  description.period.since = CalendarDay{2024, 1, 1};
  description.options = {"--since 2024-01-01", "--skip-deleted"};
  std::string text = JsonText(SmallReport(), description);
  // Stops the test on an empty text, for which back() below would be undefined.
  ASSERT_FALSE(text.empty());
  EXPECT_EQ('\n', text.back());
  Json document = Json::parse(text);

  EXPECT_EQ((std::vector<std::string>{"board", "name", "since", "until", "options", "totals", "subjects", "authors",
                                      "recipients"}),
            Keys(document));
  EXPECT_EQ(7u, document["board"].get<unsigned>());
  EXPECT_EQ("Caf\xC3\xA9 Talk", document["name"].get<std::string>());
  EXPECT_EQ("2024-01-01", document["since"].get<std::string>());
  EXPECT_TRUE(document["until"].is_null());
  EXPECT_EQ((std::vector<std::string>{"--since 2024-01-01", "--skip-deleted"}),
            document["options"].get<std::vector<std::string>>());
  EXPECT_EQ((std::vector<std::string>{"messages", "authors", "recipients"}), Keys(document["totals"]));
  EXPECT_EQ(11u, document["totals"]["messages"].get<uint64_t>());
  EXPECT_EQ(2u, document["totals"]["authors"].get<uint64_t>());
  EXPECT_EQ(0u, document["totals"]["recipients"].get<uint64_t>());

  const std::vector<std::pair<std::string, uint64_t>> subjects = {
      {"Hello, world", 5}, {"Say \"hi\"", 3}, {kCafeUtf8, 2}, {"two\r\nlines", 1}};
  ASSERT_TRUE(document["subjects"].is_array());
  ASSERT_EQ(subjects.size(), document["subjects"].size());
  for (size_t i = 0; i < subjects.size(); ++i) {
    const Json& row = document["subjects"][i];
    EXPECT_EQ((std::vector<std::string>{"text", "count"}), Keys(row));
    EXPECT_EQ(subjects[i].first, row["text"].get<std::string>());
    // get<uint64_t>() would also convert a floating-point number, so the stored kind is checked
    // first: a count written with a fraction or an exponent fails here.
    EXPECT_TRUE(row["count"].is_number_unsigned());
    EXPECT_EQ(subjects[i].second, row["count"].get<uint64_t>());
  }
  ASSERT_EQ(2u, document["authors"].size());
  EXPECT_EQ(kReneeUtf8, document["authors"][0]["text"].get<std::string>());
  EXPECT_EQ(2u, document["authors"][1]["count"].get<uint64_t>());
  ASSERT_TRUE(document["recipients"].is_array());  // an empty section is [], not null
  EXPECT_TRUE(document["recipients"].empty());
}

TEST(ReportFormatJson, LeftOutCountsOnlyUnderTop) {
  FormatReport report = SmallReport();
  report.subjects.leftOut = 6;
  report.authors.leftOut = 1;
  // Rows were left out of the report, but the description has no `top`, and it is `top` that
  // decides whether the member appears.
  Json without = Json::parse(JsonText(report));
  EXPECT_FALSE(without["totals"].contains("left_out"));

  ReportDescription description = Board7();
  description.top = 2;
  Json with = Json::parse(JsonText(report, description));
  EXPECT_EQ((std::vector<std::string>{"messages", "authors", "recipients", "left_out"}), Keys(with["totals"]));
  // Once `top` is set the member names each of the three sections, including recipients, where
  // nothing was left out and the figure is 0.
  EXPECT_EQ(Json::parse(R"({"subjects": 6, "authors": 1, "recipients": 0})"), with["totals"]["left_out"]);
}

TEST(ReportFormatJson, EmptyReportHasNullsAndEmptyArrays) {
  ReportDescription description;
  description.board = 255;
  // Comparing parsed documents leaves spacing and line breaks out of account; the layout is held
  // to the byte by the comparison with LibraryJson.
  EXPECT_EQ(Json::parse(R"({"board": 255, "name": null, "since": null, "until": null, "options": [],
                            "totals": {"messages": 0, "authors": 0, "recipients": 0},
                            "subjects": [], "authors": [], "recipients": []})"),
            Json::parse(JsonText(FormatReport{}, description)));
}

TEST(ReportFormatJson, TextsThatNeedEscapesAndLargestCountRoundTrip) {
  FormatReport report;
  // The control bytes must come back as the same control characters, not as the pictures that code
  // page 437 shows for them. The count would lose its last digits if it passed through a double.
  report.subjects.rows = {{"back\\slash \"q\" \t\x1b[1m\x7f", 18446744073709551615u}};
  Json document = Json::parse(JsonText(report));
  EXPECT_EQ("back\\slash \"q\" \t\x1b[1m\x7f", document["subjects"][0]["text"].get<std::string>());
  EXPECT_EQ(18446744073709551615u, document["subjects"][0]["count"].get<uint64_t>());
}

// Each row's text is written as the library itself writes that string,
// those with nothing to escape and those with something.
TEST(ReportFormatJson, RowTextsAreWrittenAsTheLibraryWritesThem) {
  const std::pair<const char*, const char*> texts[] = {
      // code page 437, then UTF-8
      {"plain text", "plain text"},
      {kCafeCp437, kCafeUtf8},
      {"DEL \x7f stays", "DEL \x7f stays"},
      {"tab\there", "tab\there"},
      {"\"quoted\" and back\\slash", "\"quoted\" and back\\slash"},
      {"\x01\x1f", "\x01\x1f"},
  };
  for (const auto& [cp437, utf8] : texts) {
    SCOPED_TRACE(utf8);
    FormatReport report;
    report.subjects.rows = {{cp437, 3}};
    // The search takes in the whole row up to its closing brace, so one escape too many or too few
    // fails, even where a parser would read the same text from it.
    const std::string row = "{\"text\": " + Json(std::string(utf8)).dump() + ", \"count\": 3}";
    EXPECT_NE(std::string::npos, JsonText(report).find(row)) << JsonText(report);
  }
}

// The library's bytes for the board's report: the head as the library
// writes the object with an indent of two, then each row as its compact
// object on a line of its own.
std::string LibraryJson(const ReportDescription& description, const FormatReport& report) {
  auto day = [](const std::optional<CalendarDay>& d) { return d ? Json(IsoDayText(*d)) : Json(nullptr); };
  // An ordered object keeps its members in the order they are assigned, so the assignments below
  // are themselves the expected order of the head.
  Json head = Json::object();
  head["board"] = description.board;
  head["name"] = description.nameUtf8 ? Json(*description.nameUtf8) : Json(nullptr);
  head["since"] = day(description.period.since);
  head["until"] = day(description.period.until);
  head["options"] = Json::array();
  for (const std::string& option : description.options) head["options"].push_back(option);
  Json totals = Json::object();
  totals["messages"] = report.subjects.total;
  totals["authors"] = report.authors.total;
  totals["recipients"] = report.recipients.total;
  if (description.top)
    totals["left_out"] = Json{{"subjects", report.subjects.leftOut},
                              {"authors", report.authors.leftOut},
                              {"recipients", report.recipients.leftOut}};
  head["totals"] = totals;
  std::string text = head.dump(2);
  // Takes off the object's closing line so that the sections can follow as further members. With
  // an indent of two, an object that isn't empty always ends in these two bytes.
  text.resize(text.size() - 2);  // "\n}"
  // The sections are put together by hand because dump(2) would spread a row over several lines,
  // and a plain dump() leaves no space after colons and commas. Only the values' own bytes, and so
  // their escapes, are taken from the library.
  for (const auto& [key, section] : {std::pair<const char*, const FormatSection*>{"subjects", &report.subjects},
                                     {"authors", &report.authors},
                                     {"recipients", &report.recipients}}) {
    text += std::string(",\n  \"") + key + "\": [";
    for (size_t i = 0; i < section->rows.size(); ++i) {
      Json row = Json::object();
      row["text"] = CodePage437ToUtf8(section->rows[i].text);
      row["count"] = section->rows[i].count;
      text += (i == 0 ? "\n    " : ",\n    ") + std::string("{\"text\": ") + Json(row["text"]).dump() +
              ", \"count\": " + Json(row["count"]).dump() + "}";
    }
    // An empty section closes on the line that opened it, as "[]"; otherwise the bracket gets a
    // line of its own, indented like the member's key.
    text += section->rows.empty() ? "]" : "\n  ]";
  }
  return text + "\n}\n";
}

// Every byte as the library writes it: the head with and without a name,
// a period, options and --top, and row texts holding every byte of the code
// page, each control character and each character JSON escapes.
TEST(ReportFormatJson, DocumentsAreTheLibrarysBytes) {
  std::string everyByte;
  // Starts at 1 because the text is passed on through c_str(), where a zero byte would end it.
  for (int byte = 1; byte < 256; ++byte) everyByte.push_back(static_cast<char>(byte));
  FormatReport report = SmallReport();
  report.subjects.rows.push_back({everyByte.c_str(), 7});
  // The slash stands among the characters with short escapes because the library writes it as it
  // is; a writer that escaped it would still give valid JSON but not these bytes.
  report.recipients.rows = {{"\"\\/\b\f\n\r\t", 1}};
  report.authors.leftOut = 3;

  ReportDescription plain = Board7();
  ReportDescription full = Board7();
  // The name holds quotes, a tab and the UTF-8 bytes of U+202E: the first two must be escaped,
  // while the last is kept as it is.
  full.nameUtf8 = "Caf\xC3\xA9 \"Talk\"\t\xE2\x80\xAE";
  full.period = {CalendarDay{2024, 1, 1}, CalendarDay{2024, 3, 31}};
  full.options = {"--since 2024-01-01", "--until 2024-03-31", "--top 9"};
  full.top = 9;
  for (const ReportDescription* description : {&plain, &full}) {
    EXPECT_EQ(LibraryJson(*description, report), JsonText(report, *description));
    EXPECT_EQ(LibraryJson(*description, FormatReport{}), JsonText(FormatReport{}, *description));
  }

  // The overview is the library's document as it is, with an indent of two.
  for (const FormatOverview& overview : {SmallOverview(), FormatOverview{}}) {
    // Here dump(2) supplies the entire expected text, boards included, so a board's members stand
    // on lines of their own, unlike the rows of a board's report.
    Json document = Json::object();
    document["since"] = "2024-01-01";
    document["until"] = nullptr;
    document["options"] = {"--since 2024-01-01"};
    document["boards"] = Json::array();
    for (const FormatBoard& board : overview.boards)
      document["boards"].push_back(Json{{"board", board.board},
                                        {"headers", board.headers},
                                        {"deleted", board.deleted},
                                        {"first", board.first ? Json(*board.first) : Json(nullptr)},
                                        {"last", board.last ? Json(*board.last) : Json(nullptr)}});
    EXPECT_EQ(document.dump(2) + "\n", JsonText(overview, SinceNewYear()));
  }
}

TEST(ReportFormatJson, NameThatIsNotUtf8IsTakenAsCodePage437) {
  ReportDescription description;
  description.nameUtf8 = "Caf\x82";  // a lone continuation byte: not UTF-8
  Json document;
  // The parser throws on bytes that aren't UTF-8, so a name passed through unconverted would fail
  // here, before its text is compared.
  ASSERT_NO_THROW(document = Json::parse(JsonText(FormatReport{}, description)));
  EXPECT_EQ("Caf\xC3\xA9", document["name"].get<std::string>());
}

TEST(ReportFormatJson, OverviewListsEveryBoardWithNullForUnknownDates) {
  EXPECT_EQ(Json::parse(R"({"since": "2024-01-01", "until": null, "options": ["--since 2024-01-01"], "boards": [
                {"board": 1, "headers": 40, "deleted": 2, "first": "2023-05-06", "last": "2024-02-29"},
                {"board": 5, "headers": 10, "deleted": 0, "first": null, "last": null},
                {"board": 12, "headers": 25, "deleted": 25, "first": "2024-01-03", "last": null}]})"),
            Json::parse(JsonText(SmallOverview(), SinceNewYear())));
  std::string empty = JsonText(FormatOverview{}, ReportDescription{});
  EXPECT_EQ('\n', empty.back());
  EXPECT_EQ(Json::parse(R"({"since": null, "until": null, "options": [], "boards": []})"), Json::parse(empty));
}

// ---------------------------------------------------------------- HTML

// The markup of `html`: each tag from '<' to '>', and the style sheet's text.
// Texts are escaped, so every '<' opens a tag.
struct Markup {
  std::vector<std::string> tags;
  std::string style;
};
Markup ReadMarkup(const std::string& html) {
  Markup markup;
  // `at` stands on the '<' just read, so the search resumes one past it. Since a '>' inside a text
  // is written as an entity, the next one found closes the tag.
  for (size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
    size_t end = html.find('>', at);
    if (end == std::string::npos) break;
    markup.tags.push_back(html.substr(at, end + 1 - at));
    // The sheet's text is set aside and skipped, so nothing in it is taken for a tag. `at` ends up
    // on the closing tag and the search goes on after its '<', which is why "</style>" itself
    // isn't listed.
    if (markup.tags.back() == "<style>") {
      size_t close = html.find("</style>", end);
      markup.style += html.substr(end + 1, close - end - 1);
      at = close;
    }
  }
  return markup;
}

// A page must stand alone: no script, nothing loaded from elsewhere.
void ExpectSelfContained(const std::string& html) {
  // rfind with position 0 can only match at the very start, so this checks a prefix without
  // searching the page.
  EXPECT_EQ(0u, html.rfind("<!DOCTYPE html>\n", 0));
  EXPECT_NE(std::string::npos, html.find("<meta charset=\"utf-8\">"));
  EXPECT_NE(std::string::npos, html.find("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"));
  EXPECT_EQ("</html>\n", html.substr(html.size() - 8));
  Markup markup = ReadMarkup(html);
  // Only tags are looked at, so a subject that spells out "src=" or "<script" as text doesn't fail
  // the check. Searching the whole page would reject harmless rows.
  for (const std::string& tag : markup.tags) {
    for (const char* name : {"<script", "<link", "<img", "<iframe", "<object", "<embed", "<base", "<svg"})
      EXPECT_NE(0u, tag.rfind(name, 0)) << tag;
    for (const char* attribute : {"src=", "href=", "action=", "url(", "http-equiv"})
      EXPECT_EQ(std::string::npos, tag.find(attribute)) << tag;
  }
  EXPECT_NE(std::string::npos, markup.style.find("@media print"));
  // A style sheet can load things without any tag or attribute, through url() or @import, so its
  // text is checked separately.
  EXPECT_EQ(std::string::npos, markup.style.find("url("));
  EXPECT_EQ(std::string::npos, markup.style.find("@import"));
}

TEST(ReportFormatHtml, PagesAreSelfContained) {
  FormatReport report = SmallReport();
  // Texts that are markup stay texts.
  report.subjects.rows.push_back({"<script src=\"http://x/y.js\"></script>", 1});
  report.authors.rows.push_back({"<a href='https://x/'>x</a>", 1});
  // These four calls cover both kinds of page, each with rows and without, since an empty page
  // takes different branches in the writer.
  ExpectSelfContained(Html(report));
  ExpectSelfContained(Html(FormatReport{}));
  ExpectSelfContained(Html(SmallOverview(), SinceNewYear()));
  ExpectSelfContained(Html(FormatOverview{}, ReportDescription{}));
}

TEST(ReportFormatHtml, TextsAreEscapedAndConverted) {
  struct Case {
    const char* text;  // code page 437
    const char* cell;  // the text cell as the page holds it
  };
  // A text is taken literally: "&amp;" in a subject has its ampersand escaped again, so a reader
  // of the page sees the five characters that were in the base. Tab, CR and LF are allowed in HTML
  // and stay as they are, while ESC and DEL are replaced.
  const Case cases[] = {
      {"<b>\"Tom\" & 'Jerry'</b>",
       "<td class=\"text\" dir=\"auto\">&lt;b&gt;&quot;Tom&quot; &amp; &#39;Jerry&#39;&lt;/b&gt;</td>"},
      {"&amp;", "<td class=\"text\" dir=\"auto\">&amp;amp;</td>"},
      {kCafeCp437,
       "<td class=\"text\" dir=\"auto\">Caf\xC3\xA9 \xC3\x9C"
       "ber</td>"},
      // ESC and DEL are not allowed in HTML: their control pictures U+241B
      // (E2 90 9B) and U+2421 (E2 90 A1) stand in for them.
      {"\x1b[1mX\x7f", "<td class=\"text\" dir=\"auto\">\xE2\x90\x9B[1mX\xE2\x90\xA1</td>"},
      {"tab\tand\r\nline", "<td class=\"text\" dir=\"auto\">tab\tand\r\nline</td>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FormatReport report;
    report.subjects.rows = {{c.text, 1}};
    std::string html = Html(report);
    EXPECT_NE(std::string::npos, html.find(c.cell)) << html;
  }
}

// The heading is --title, else the board's name, else "Board N"; the board
// is named under it either way.
TEST(ReportFormatHtml, HeadingIsTheTitleElseTheBoardsNameElseItsNumber) {
  ReportDescription description;
  description.board = 3;
  description.nameUtf8 = "Q&A <Caf\xC3\xA9>";
  std::string html = Html(FormatReport{}, description);
  EXPECT_NE(std::string::npos, html.find("<title>Q&amp;A &lt;Caf\xC3\xA9&gt; \xE2\x80\x93 Quorix</title>"));
  EXPECT_NE(std::string::npos, html.find("<h1><bdi class=\"title\">Q&amp;A &lt;Caf\xC3\xA9&gt;</bdi></h1>"));
  EXPECT_NE(std::string::npos,
            html.find("<dt>Board</dt><dd class=\"board\">#3 <bdi>Q&amp;A &lt;Caf\xC3\xA9&gt;</bdi></dd>"));

  // The title replaces the name in both the heading and the title element, but not in the facts
  // under the heading, where the board's name must still appear.
  description.title = "Week's <top>";
  html = Html(FormatReport{}, description);
  EXPECT_NE(std::string::npos, html.find("<title>Week&#39;s &lt;top&gt; \xE2\x80\x93 Quorix</title>"));
  EXPECT_NE(std::string::npos, html.find("<h1><bdi class=\"title\">Week&#39;s &lt;top&gt;</bdi></h1>"));
  EXPECT_NE(std::string::npos, html.find("<dd class=\"board\">#3 <bdi>Q&amp;A"));

  description.title.reset();
  description.nameUtf8.reset();
  html = Html(FormatReport{}, description);
  EXPECT_NE(std::string::npos, html.find("<title>Board 3 \xE2\x80\x93 Quorix</title>"));
  EXPECT_NE(std::string::npos, html.find("<h1><bdi class=\"title\">Board 3</bdi></h1>"));
  EXPECT_NE(std::string::npos, html.find("<dd class=\"board\">#3</dd>"));

  // The overview takes a title in the same way; without one its heading is a fixed text, checked
  // with the overview's table.
  description.title = "Alle Bretter";
  html = Html(SmallOverview(), description);
  EXPECT_NE(std::string::npos, html.find("<title>Alle Bretter \xE2\x80\x93 Quorix</title>"));
  EXPECT_NE(std::string::npos, html.find("<h1><bdi class=\"title\">Alle Bretter</bdi></h1>"));
}

// An empty text is a label, marked as one, in each section.
TEST(ReportFormatHtml, EmptyTextsShowAsLabels) {
  FormatReport report;
  report.subjects.rows = {{"", 2}};
  report.authors.rows = {{"", 1}};
  report.recipients.rows = {{"Ann", 1}, {"", 1}};
  const std::string html = Html(report);
  const std::string subject = "<td class=\"text\" dir=\"auto\"><span class=\"label\">(no subject)</span></td>";
  const std::string name = "<td class=\"text\" dir=\"auto\"><span class=\"label\">(no name)</span></td>";
  // Each search is limited to one section because authors and recipients share the same label: a
  // count over the whole page would be 2 even if one section held both.
  EXPECT_EQ(1u, Occurrences(Between(html, "<section id=\"subjects\">", "</section>"), subject));
  EXPECT_EQ(1u, Occurrences(Between(html, "<section id=\"authors\">", "</section>"), name));
  EXPECT_EQ(1u, Occurrences(Between(html, "<section id=\"recipients\">", "</section>"), name));
  EXPECT_NE(std::string::npos,
            ReadMarkup(html).style.find(".none, .label { color: var(--muted); font-style: italic; }"));
}

// The page says its language, and the counts (and ranks and dates) stand
// right-aligned in their cells, which carry the class that aligns them.
TEST(ReportFormatHtml, LanguageIsDeclaredAndCountsAlignRight) {
  FormatReport report;
  report.subjects.rows = {{"Hello", 12}};
  // Both kinds of page are checked, as the class names of their cells differ: a board's rows use
  // rank and count, the overview's use number and date.
  for (const std::string& html : {Html(report), Html(SmallOverview())}) {
    EXPECT_EQ(0u, html.find("<!DOCTYPE html>\n<html lang=\"en\">\n"));
    EXPECT_NE(std::string::npos, ReadMarkup(html).style.find(".rank, .count, .number, .date { text-align: right;"));
  }
  EXPECT_NE(std::string::npos, Html(report).find("<td class=\"count\">12</td>"));
}

// A right-to-left override (U+202E, E2 80 AE) and the other bidirectional
// controls can turn only their own text around: the name sits in a <bdi>,
// and the title, where no markup isolates, goes without them.
TEST(ReportFormatHtml, BidirectionalControlsTurnOnlyTheirOwnText) {
  const std::string controls[] = {"\xD8\x9C",     "\xE2\x80\x8E", "\xE2\x80\x8F", "\xE2\x80\xAA",
                                  "\xE2\x80\xAB", "\xE2\x80\xAC", "\xE2\x80\xAD", "\xE2\x80\xAE",
                                  "\xE2\x81\xA6", "\xE2\x81\xA7", "\xE2\x81\xA8", "\xE2\x81\xA9"};
  std::string name = "evil";
  // An 'x' follows each of the twelve controls, so the title must come out as "evil" and exactly
  // twelve x's. A control left in, or an 'x' removed along with one, changes that text.
  for (const std::string& control : controls) name += control + "x";
  ReportDescription description;
  description.board = 2;
  description.nameUtf8 =
      "\xE2\x80\xAE"
      "gnp.exe";
  std::string html = Html(FormatReport{}, description);
  EXPECT_NE(std::string::npos, html.find("<title>gnp.exe \xE2\x80\x93 Quorix</title>"));
  EXPECT_NE(std::string::npos, html.find("<h1><bdi class=\"title\">\xE2\x80\xAEgnp.exe</bdi></h1>"));
  EXPECT_NE(std::string::npos, html.find("<dd class=\"board\">#2 <bdi>\xE2\x80\xAEgnp.exe</bdi></dd>"));

  description.nameUtf8 = name;
  html = Html(FormatReport{}, description);
  const std::string title = Between(html, "<title>", "</title>");
  EXPECT_EQ("<title>evil" + std::string(12, 'x') + " \xE2\x80\x93 Quorix</title>", title);

  // No byte of a base's texts decodes to one of them, so a text cell has
  // none to isolate; its dir="auto" lays out a right-to-left text as one.
  for (int byte = 0; byte < 256; ++byte) {
    // Goes through the whole conversion table, because the text cells carry no <bdi> on the
    // strength of this. If an entry ever became one of these characters, the cells would need
    // isolating as the name does.
    const char32_t c = kCodePage437[byte];
    EXPECT_FALSE(c == U'\u061C' || c == U'\u200E' || c == U'\u200F' || (c >= U'\u202A' && c <= U'\u202E') ||
                 (c >= U'\u2066' && c <= U'\u2069'))
        << byte;
  }
}

TEST(ReportFormatHtml, EachSectionHasItsRowsBarsAndTotal) {
  FormatReport report = SmallReport();
  report.recipients.total = 0;
  std::string html = Html(report);

  // Bars against the section's largest count: 5 of 5, 3 of 5, 2 of 5, 1 of 5.
  std::string subjects = Between(html, "<section id=\"subjects\">", "</section>");
  // The widths are shares of the section's largest count and not of its total: 3 is drawn as 3 / 5
  // = 60.0%, where 3 / 11 would give 27.3%. The first row therefore fills its bar.
  EXPECT_EQ((std::vector<std::string>{"100.0%", "60.0%", "40.0%", "20.0%"}), BarWidths(subjects));
  EXPECT_EQ(4u, Occurrences(subjects, "<tr><td class=\"rank\">"));
  EXPECT_NE(std::string::npos,
            subjects.find("<tr><td class=\"rank\">2</td><td class=\"text\" dir=\"auto\">Say &quot;hi&quot;</td>"
                          "<td class=\"count\">3</td><td class=\"bar\"><div style=\"width:60.0%\"></div></td></tr>"));
  EXPECT_NE(std::string::npos, subjects.find("<p class=\"totals\">Total messages: 11</p>"));

  // 4 of 4 and 2 of 4.
  std::string authors = Between(html, "<section id=\"authors\">", "</section>");
  EXPECT_EQ((std::vector<std::string>{"100.0%", "50.0%"}), BarWidths(authors));
  EXPECT_NE(std::string::npos, authors.find("<p class=\"totals\">Total authors: 2</p>"));

  std::string recipients = Between(html, "<section id=\"recipients\">", "</section>");
  // A section without rows has a sentence in place of its table, but keeps its line for the total.
  EXPECT_EQ(std::string::npos, recipients.find("<table"));
  EXPECT_NE(std::string::npos, recipients.find("No recipients."));
  EXPECT_NE(std::string::npos, recipients.find("<p class=\"totals\">Total recipients: 0</p>"));

  EXPECT_LT(html.find("id=\"subjects\""), html.find("id=\"authors\""));
  EXPECT_LT(html.find("id=\"authors\""), html.find("id=\"recipients\""));
  // The description has no `top` here, so the totals must not mention rows left out, not even as
  // 0.
  EXPECT_EQ(std::string::npos, html.find("left out"));
}

TEST(ReportFormatHtml, BarWidthsRoundToATenthOfAPercent) {
  struct Case {
    std::vector<uint64_t> counts;
    std::vector<std::string> widths;
  };
  // 2 of 3 is 66.67 and becomes 66.7, while 1 of 3000 is 0.03 and becomes 0.0. When the largest
  // count is 0 the width is 0.0% and there must be no division by it. In the last case scaling a
  // count up before dividing would overflow 64 bits; the exact share lies just under a half and
  // rounds to 50.0.
  const Case cases[] = {
      {{3, 2, 1}, {"100.0%", "66.7%", "33.3%"}},
      {{1000, 1}, {"100.0%", "0.1%"}},
      {{3000, 1}, {"100.0%", "0.0%"}},
      {{0, 0}, {"0.0%", "0.0%"}},
      {{18446744073709551615u, 9223372036854775807u}, {"100.0%", "50.0%"}},
  };
  for (const Case& c : cases) {
    FormatReport report;
    for (uint64_t count : c.counts) report.subjects.rows.push_back({"t", count});
    EXPECT_EQ(c.widths, BarWidths(Html(report))) << c.counts[0];
  }
}

// The facts under the heading name the period and when the page was made,
// never the options the run was given.
TEST(ReportFormatHtml, PeriodAndTimeMadeAreShownAndNeverTheOptions) {
  struct Case {
    std::optional<CalendarDay> since, until;
    std::string madeAt;
    const char* facts;
  };
  // The first case runs on to the end of the header, which shows that nothing follows the time
  // made. In the second, the list closes right after the period, so an empty `madeAt` leaves the
  // whole entry out. The datetime attribute has a T where the visible time has a space.
  const Case cases[] = {
      {CalendarDay{2024, 1, 1}, CalendarDay{2024, 3, 31}, "2024-04-01 09:05",
       "<dt>Period</dt><dd class=\"period\">2024-01-01 to 2024-03-31</dd>\n"
       "<dt>Made</dt><dd class=\"made\"><time datetime=\"2024-04-01T09:05\">2024-04-01 09:05</time></dd>\n</dl>\n"
       "</header>\n"},
      {CalendarDay{2024, 1, 1}, std::nullopt, "", "<dt>Period</dt><dd class=\"period\">from 2024-01-01</dd>\n</dl>"},
      {std::nullopt, CalendarDay{2024, 3, 31}, "", "<dt>Period</dt><dd class=\"period\">until 2024-03-31</dd>"},
      {std::nullopt, std::nullopt, "", "<dt>Period</dt><dd class=\"period\">All messages</dd>"},
      // A day's digits are always four, two and two.
      {CalendarDay{1, 2, 3}, std::nullopt, "", "<dt>Period</dt><dd class=\"period\">from 0001-02-03</dd>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.facts);
    ReportDescription description;
    description.period = {c.since, c.until};
    description.madeAt = c.madeAt;
    // The options are given in every case, even those without a start date, so the period shown
    // must come from `period` alone. The searches below use only "--name", which would be found
    // even if the rest of the option were escaped.
    description.options = {"--since 2024-01-01", "--name <x>"};
    for (const std::string& html : {Html(FormatReport{}, description), Html(FormatOverview{}, description)}) {
      EXPECT_NE(std::string::npos, html.find(c.facts));
      EXPECT_EQ(std::string::npos, html.find("--since")) << "an option is shown";
      EXPECT_EQ(std::string::npos, html.find("--name"));
      EXPECT_EQ(std::string::npos, html.find("Options"));
    }
  }
}

TEST(ReportFormatHtml, TopTellsHowManyRowsWereLeftOut) {
  FormatReport report = SmallReport();
  ReportDescription description = Board7();
  description.top = 4;
  // The figures for rows left out are set directly rather than by cutting rows, as the writer only
  // reports them. 12, 1 and the untouched 0 of the recipients cover the plural, the singular "1
  // row" and the plural again for none.
  report.subjects.leftOut = 12;
  report.authors.leftOut = 1;
  std::string html = Html(report, description);
  EXPECT_NE(std::string::npos, html.find("Total messages: 11 &middot; 12 rows left out</p>"));
  EXPECT_NE(std::string::npos, html.find("Total authors: 2 &middot; 1 row left out</p>"));
  EXPECT_NE(std::string::npos, html.find("Total recipients: 0 &middot; 0 rows left out</p>"));
}

TEST(ReportFormatHtml, OverviewHasARowAndABarPerBoard) {
  std::string html = Html(SmallOverview(), SinceNewYear());
  EXPECT_NE(std::string::npos, html.find("<title>Message Bases \xE2\x80\x93 Quorix</title>"));
  // Bars against the most headers, 40: 40, 10 and 25 of 40.
  EXPECT_EQ((std::vector<std::string>{"100.0%", "25.0%", "62.5%"}), BarWidths(html));
  EXPECT_NE(std::string::npos, html.find("<tr><td class=\"number board\">#1</td><td class=\"number headers\">40</td>"
                                         "<td class=\"number deleted\">2</td><td class=\"date first\">2023-05-06</td>"
                                         "<td class=\"date last\">2024-02-29</td>"));
  // Unknown dates are a dash (U+2013), not an empty cell.
  EXPECT_NE(
      std::string::npos,
      html.find(
          "<tr><td class=\"number board\">#5</td><td class=\"number headers\">10</td>"
          "<td class=\"number deleted\">0</td><td class=\"date first\"><span class=\"none\">\xE2\x80\x93</span></td>"
          "<td class=\"date last\"><span class=\"none\">\xE2\x80\x93</span></td>"));
  // The sums: 75 headers, 27 deleted.
  EXPECT_NE(std::string::npos, html.find("<tfoot><tr><td class=\"number board\">All</td>"
                                         "<td class=\"number headers\">75</td><td class=\"number deleted\">27</td>"));

  // Without boards the table is left out altogether, and with it the foot that holds the sums; one
  // sentence stands in its place.
  std::string empty = Html(FormatOverview{}, ReportDescription{});
  EXPECT_EQ(std::string::npos, empty.find("<table"));
  EXPECT_NE(std::string::npos, empty.find("No board has messages."));
}

}  // namespace
