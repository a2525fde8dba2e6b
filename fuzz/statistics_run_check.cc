/*
 * Runs the statistics program once on a message base held in memory and returns what went wrong,
 * or an empty string. CheckStatisticsRun splits a fuzz input into a board byte, a control byte and
 * file contents, turns the control byte into arguments and passes them to RunOnFakeBase. That
 * function puts the files on a fake platform, catches how the run ends and checks what must hold
 * whatever the arguments are. CheckReport then compares a completed report with a count taken
 * straight from the header bytes. The first complaint found is the one returned.
 */
#include "fuzz/statistics_run_check.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "msgbase/base_builder.h"
#include "msgbase/message_base.h"
#include "platform/fake_platform.h"
#include "run/run_sequence.h"

#include <nlohmann/json.hpp>

namespace {

constexpr size_t kHeaderBytes = 187;   // one MSGHDR.BBS record
constexpr size_t kBoardByte = 26;      // its board byte
constexpr size_t kAttributeByte = 24;  // its attributes, bit 0 set when deleted

// The other four files come from this base; the run reads only MSGHDR.BBS of
// it, so any well-formed base will do.
const BaseFiles& OtherFiles() {
  // Built on the first call and shared by all later runs; RunOnFakeBase copies the bytes before it
  // replaces any.
  static const BaseFiles base = [] {
    std::vector<MessageDraft> messages(3);
    messages[0] = {5, "All", "Ann", "Hello", "Hi there", 0};
    messages[1] = {5, "Ann", "Bob", "Re: Hello", "", 0};
    messages[2] = {6, "Bob", "Cy", "Other", "", 1};
    return BuildBase(messages);
  }();
  return base;
}

std::string LongName() {
  std::string name;
  while (name.size() < 300) name += "Board \xC3\xBC\xC3\xA9 ";  // "Board üé "
  // Each round adds 11 bytes, so 27 rounds make 297 and the cut at 300 falls after "Boa" of the
  // next one, splitting no UTF-8 character.
  name.resize(300);
  return name;
}

}  // namespace

// `given` tells a missing name from an empty one: remainders 0 and 4 both return "", but only 4
// makes the caller pass an argument.
std::string FuzzBoardName(uint8_t control, bool* given) {
  *given = true;
  switch (control % 6) {
    case 1: return "General";
    case 2:
      return "G\xC3\xA9n\xC3\xA9ral Caf\xC3\xA9 \xC2\xBD \xE2\x98\xBA \xE2\x80\x93 \xE2\x82\xAC";  // "Général Café ½ ☺ – €"
    case 3: return "Bad \xC3( \xFF \xED\xA0\x80 \xC0\xAF end \xE2\x82";
    case 4: return "";
    case 5: return LongName();
    default: *given = false; return "";
  }
}

uint64_t HeadersOfBoard(const std::string& headers, uint8_t board, bool liveOnly) {
  uint64_t count = 0;
  // Only whole records count. Three records and 100 bytes make 661 bytes, and the start at 561 is
  // left out because 561 + 187 is past the end.
  for (size_t at = 0; at + kHeaderBytes <= headers.size(); at += kHeaderBytes)
    if (static_cast<uint8_t>(headers[at + kBoardByte]) == board &&
        !(liveOnly && (headers[at + kAttributeByte] & 1) != 0))
      ++count;
  return count;
}

namespace {

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The options the control byte selects, by its value divided by 6, modulo 8.
std::vector<const char*> Options(uint8_t control) {
  // Six names times eight option sets repeat every 48 values, which leaves the quotients by 48 and
  // 96 for --text and --stats. A control byte of 126 gives 126 / 6 = 21 and 21 % 8 = 5, the JSON
  // set, with --stats on.
  switch (control / 6 % 8) {
    case 1: return {"--top", "3"};
    case 2: return {"--skip-deleted"};
    case 3: return {"--strip-re", "--utf8"};
    case 4: return {"--since", "1990-01-01", "--until", "2010-12-31"};
    case 5: return {"--format", "json"};
    case 6: return {"--format", "csv", "--top", "1"};
    case 7: return {"--boards", "--format", "html"};
    default: return {};
  }
}

// The sum of a JSON array of counts.
uint64_t Sum(const nlohmann::json& counts) {
  uint64_t sum = 0;
  for (const nlohmann::json& count : counts) sum += count.get<uint64_t>();
  return sum;
}

// Under --stats: the JSON report's activity and pairs add up to `messages`.
std::string CheckJsonStats(const nlohmann::json& json, uint64_t messages) {
  const nlohmann::json& activity = json["activity"];
  if (!activity.is_object() || !json["pairs"].is_array()) return "the JSON report lacks its activity or pairs";
  // A message without a known date is in no weekday and no month, so this number completes both
  // sums. The hours have an unknown count of their own.
  const uint64_t unknownDate = activity["unknown_date"].get<uint64_t>();
  if (activity["weekday"].size() != 7 || Sum(activity["weekday"]) + unknownDate != messages)
    return "the JSON report's weekdays do not add up to the messages";
  if (activity["hour"].size() != 24 || Sum(activity["hour"]) + activity["unknown_time"].get<uint64_t>() != messages)
    return "the JSON report's hours do not add up to the messages";
  uint64_t months = 0, grid = 0, pairs = 0;
  for (const nlohmann::json& month : activity["month"]) months += month["count"].get<uint64_t>();
  for (const nlohmann::json& day : activity["grid"]) grid += Sum(day);
  for (const nlohmann::json& pair : json["pairs"]) pairs += pair["count"].get<uint64_t>();
  if (months + unknownDate != messages) return "the JSON report's months do not add up to the messages";
  if (activity["grid"].size() != 7 || grid > messages) return "the JSON report's grid holds more than the messages";
  if (pairs != messages) return "the JSON report's pairs do not add up to the messages";
  return "";
}

// What a completed run's report must hold under the options `set` (and
// --stats with `stats`); "" when it does.
std::string CheckReport(int set, bool stats, const std::string& report, const std::string& headers, uint8_t board) {
  const uint64_t all = HeadersOfBoard(headers, board, false);
  const std::string rule = " ======================================================================";
  auto totals = [&](uint64_t messages, const char* lineEnd) -> std::string {
    // The callers of this text add what must follow the number; without that, a total of 1 would
    // also be found in "Total Messages = 12".
    const std::string line = "  Total Messages = " + std::to_string(messages);
    if (!report.ends_with(rule + lineEnd)) return "the report does not end with the rule line";
    // Under --stats the subjects' total also gives its rows, and the
    // weekday, hour and month sections each total the messages.
    if (stats && !Holds(report, line + ", Rows = ")) return "the report lacks \"" + line + ", Rows = \"";
    for (const char* title : {"Messages by Weekday", "Messages by Hour of the Day", "Messages by Month"}) {
      // Comparing positions ties a total to its own section. If the first total after the title
      // has another number, the expected line is found further down or not at all, and the two
      // positions differ.
      const size_t section = stats ? report.find(std::string(title) + lineEnd) : std::string::npos;
      if (stats && (section == std::string::npos ||
                    report.find("  Total Messages = ", section) != report.find(line + lineEnd, section)))
        return std::string("the section ") + title + " does not total " + std::to_string(messages) + " messages";
    }
    if (!stats && !Holds(report, line + lineEnd)) return "the report lacks \"" + line + "\"";
    if (!Holds(report, " Total Authors = ") || !Holds(report, " Total Recipients = "))
      return "the report lacks a total of authors or recipients";
    return "";
  };
  // The cases follow the sets in Options. --top leaves the totals as they are, --skip-deleted
  // takes the live headers alone, and --utf8 ends lines with "\n". Under a period the totals
  // depend on dates, which HeadersOfBoard does not read, so case 4 checks the report's end alone.
  switch (set) {
    case 0:
    case 1: return totals(all, "\r\n");
    case 2: return totals(HeadersOfBoard(headers, board, true), "\r\n");
    case 3: return totals(all, "\n");
    case 4: return report.ends_with(rule + "\r\n") ? "" : "the report does not end with the rule line";
    case 5: {
      // With exceptions off, text that is not JSON comes back as a discarded value and is reported
      // as a broken check.
      nlohmann::json json = nlohmann::json::parse(report, nullptr, false);
      if (json.is_discarded()) return "the JSON report does not parse";
      if (json["totals"]["messages"] != all) return "the JSON report's messages differ";
      return stats ? CheckJsonStats(json, all) : "";
    }
    case 6: {
      // The share column is the last, after those of --text.
      const std::string header = report.substr(0, report.find('\n'));
      if (report.rfind("board,section,text,count", 0) != 0) return "the CSV report lacks its header line";
      return !stats || header.ends_with(",share") ? "" : "the CSV report lacks its share column";
    }
    default: return Holds(report, "</html>") ? "" : "the HTML page is not whole";
  }
}

}  // namespace

// `before` supplies the fake files and is compared with them after the run. A null `text` keeps
// the texts of the built base.
FakeRun RunOnFakeBase(const std::vector<std::string>& args, const std::string& headers, const std::string* text) {
  std::string before[kBaseFileCount];
  for (int i = 0; i < kBaseFileCount; ++i) before[i] = OtherFiles().bytes[i];
  before[kHeaderFile] = headers;
  // A MSGIDX record for each header, none marking it deleted: the headers'
  // attribute alone says which are.
  before[kIndexFile].clear();
  for (size_t r = 0; r < headers.size() / kMessageHeaderSize; ++r) {
    // The number stays between 1 and 0xFFFE, starting again at 1 for record 65,534, so it is never
    // 0 or 0xFFFF. It is stored low byte first: 300 becomes 0x2C, 0x01.
    const size_t number = r % 0xFFFE + 1;
    before[kIndexFile] += {static_cast<char>(number & 0xFF), static_cast<char>(number >> 8),
                           headers[r * kMessageHeaderSize + kHeaderBoardOffset]};
  }
  if (text != nullptr) before[kTextFile] = *text;
  std::vector<const char*> argv = {"quorix"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());

  FakeRun run;
  FakePlatform fake;
  for (int i = 0; i < kBaseFileCount; ++i) fake.files[kBaseFileNames[i]] = before[i];
  try {
    run.status = RunStatistics(static_cast<int>(argv.size()), argv.data());
  } catch (const ProgramExit& stop) {
    run.status = stop.status;
  } catch (const std::exception& error) {
    run.broken = std::string("the run threw: ") + error.what();
  } catch (...) {
    run.broken = "the run threw something that is not a ProgramExit";
  }
  // Standing after the handlers, this also runs when the program exited early or threw.
  CloseMessageBase();  // the base's streams point into `fake`

  if (run.broken.empty() && (run.status < 0 || run.status > 3))
    run.broken = "exit status " + std::to_string(run.status);
  // The run may read the base but must leave its files byte for byte as they were.
  for (int i = 0; run.broken.empty() && i < kBaseFileCount; ++i) {
    auto held = fake.files.find(kBaseFileNames[i]);
    if (held == fake.files.end() || held->second != before[i]) run.broken = std::string(kBaseFileNames[i]) + " changed";
  }
  run.console = std::move(fake.console);
  if (auto report = fake.files.find(kFakeReportName); report != fake.files.end())
    run.report = std::move(report->second);
  if (run.broken.empty() && run.status == 0 && !Holds(run.console, "Done.")) run.broken = "status 0 without \"Done.\"";
  return run;
}

std::string CheckStatisticsRun(const uint8_t* data, size_t size) {
  if (size < 2) return "";
  const uint8_t board = data[0];
  bool named = false;
  const std::string boardName = FuzzBoardName(data[1], &named);
  std::string headers(reinterpret_cast<const char*>(data) + 2, size - 2);
  const bool text = data[1] / 48 % 2 == 1 && !headers.empty();
  std::string texts;
  if (text) {
    // The count byte may promise more than the input holds, so it is capped by the bytes after it:
    // a count of 2 asks for 374 bytes, but with 300 left all 300 become headers and the texts are
    // empty. The texts have to be copied out before `headers` is overwritten.
    const size_t records = std::min(static_cast<size_t>(data[2]) * kHeaderBytes, headers.size() - 1);
    texts = headers.substr(1 + records);
    headers = headers.substr(1, records);
  }

  const int set = data[1] / 6 % 8;
  const bool stats = data[1] / 96 % 2 == 1 && set != 7;
  std::vector<std::string> args;
  if (text) args.push_back("--text");
  for (const char* option : Options(data[1])) args.push_back(option);
  if (stats) args.push_back("--stats");
  // The overview of set 7 covers all boards, so it gets neither a board number nor a board name.
  if (set != 7) args.push_back(std::to_string(board));
  args.push_back(kFakeReportName);
  if (named && set != 7) args.push_back(boardName);

  FakeRun run = RunOnFakeBase(args, headers, text ? &texts : nullptr);
  if (!run.broken.empty()) return run.broken;
  if (board == 0 && set != 7 && run.status != 2) return "board 0 ended with status " + std::to_string(run.status);
  // Other statuses are accepted without a look at the report, since some combinations, such as
  // --text with --boards, are refused.
  if (run.status != 0) return "";
  // The text after the number keeps 1 from matching 12. Deleted headers are included, so the line
  // is looked for only in text reports that leave no message out.
  const std::string messages = ", Messages = " + std::to_string(HeadersOfBoard(headers, board, false)) + ", Bytes = ";
  if (text && (set == 0 || set == 1 || set == 3) && !Holds(run.report, messages))
    return "the report lacks \"" + messages + "\"";
  return CheckReport(set, stats, run.report, headers, board);
}
