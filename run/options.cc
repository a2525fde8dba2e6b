#include "run/options.h"

#include <cstring>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// A whole number of 1 or more, digits only.
std::optional<uint64_t> PositiveNumber(const std::string& text) {
  if (text.empty() || text.size() > 19) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (value == 0) return std::nullopt;
  return value;
}

const char* FormatName(ReportFormat format) {
  switch (format) {
    case ReportFormat::kCsv: return "csv";
    case ReportFormat::kJson: return "json";
    case ReportFormat::kHtml: return "html";
    case ReportFormat::kText: break;
  }
  return "text";
}

}  // namespace

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv) {
  ParsedCommandLine parsed;
  RunOptions& options = parsed.options;
  auto refuse = [&parsed](std::string line) {
    parsed.outcome = ParsedCommandLine::kRefused;
    parsed.error = std::move(line);
    return parsed;
  };
  int i = 1;
  if (argc > 1 && StartsWith(argv[1], "--")) {
    for (; i < argc && StartsWith(argv[i], "--"); ++i) {
      std::string arg = argv[i];
      if (arg == "--") {
        ++i;
        break;
      }
      // "--name value" or "--name=value".
      std::string name = arg, value;
      bool inlineValue = false;
      if (size_t equals = arg.find('='); equals != std::string::npos) {
        name = arg.substr(0, equals);
        value = arg.substr(equals + 1);
        inlineValue = true;
      }
      auto takeValue = [&]() -> bool {
        if (inlineValue) return true;
        if (i + 1 >= argc) return false;
        value = argv[++i];
        return true;
      };
      auto flag = [&](bool* setting) {
        if (inlineValue) return false;
        *setting = true;
        options.typed.push_back(name);
        return true;
      };
      if (name == "--help" && !inlineValue) {
        parsed.outcome = ParsedCommandLine::kHelp;
        return parsed;
      }
      if (name == "--version" && !inlineValue) {
        parsed.outcome = ParsedCommandLine::kVersion;
        return parsed;
      }
      if (name == "--top") {
        bool has = takeValue();
        std::optional<uint64_t> top = has ? PositiveNumber(value) : std::nullopt;
        if (!top) return refuse("--top needs a whole number of 1 or more" + (has ? ", not '" + value + "'" : std::string()));
        options.top = top;
        options.typed.push_back("--top " + value);
      } else if (name == "--since" || name == "--until") {
        bool has = takeValue();
        std::optional<PostingDate> date = has ? ParseIsoDate(value) : std::nullopt;
        if (!date) return refuse(name + " needs a date as YYYY-MM-DD" + (has ? ", not '" + value + "'" : std::string()));
        (name == "--since" ? options.since : options.until) = date;
        options.typed.push_back(name + " " + value);
      } else if (name == "--format") {
        bool has = takeValue();
        const ReportFormat formats[] = {ReportFormat::kText, ReportFormat::kCsv, ReportFormat::kJson,
                                        ReportFormat::kHtml};
        bool known = false;
        for (ReportFormat format : formats)
          if (has && value == FormatName(format)) {
            options.format = format;
            known = true;
          }
        if (!known)
          return refuse("--format needs one of text, csv, json, html" + (has ? ", not '" + value + "'" : std::string()));
        options.typed.push_back("--format " + value);
      } else if (!((name == "--skip-deleted" && flag(&options.skipDeleted)) ||
                   (name == "--strip-re" && flag(&options.stripRe)) || (name == "--utf8" && flag(&options.utf8)) ||
                   (name == "--boards" && flag(&options.boards)))) {
        if (inlineValue && (name == "--skip-deleted" || name == "--strip-re" || name == "--utf8" || name == "--boards" ||
                            name == "--help" || name == "--version"))
          return refuse(name + " takes no value");
        return refuse("unknown option '" + arg + "'");
      }
    }
  }
  parsed.firstPositional = i;
  for (; i < argc; ++i) parsed.positional.push_back(argv[i]);

  if (options.since && options.until && options.since->key() > options.until->key())
    return refuse("--since " + options.since->ToString() + " is after --until " + options.until->ToString());
  if (options.utf8 && options.format != ReportFormat::kText)
    return refuse(std::string("--utf8 cannot be used with --format ") + FormatName(options.format) +
                  ": that format is UTF-8 already");
  if (options.boards) {
    if (options.top) return refuse("--boards cannot be used with --top");
    if (options.stripRe) return refuse("--boards cannot be used with --strip-re");
    if (parsed.positional.size() > 1) return refuse("--boards cannot be used with a board number");
  }
  return parsed;
}
