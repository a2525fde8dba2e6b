// The HTML pages as a browser takes them: headless Chromium loads the board
// report and the overview from files and dumps the DOM it built, and the
// rows, texts and bars are read back from that. Skipped when Chromium is not
// installed (Debian package chromium). And the pages as an HTML checker
// takes them: tidy finds neither an error nor a warning (skipped without
// the Debian package tidy).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "stats/report_formats.h"

namespace {

// Chromium as Debian installs it, else whatever `chromium` is on PATH; empty
// when there is none.
std::string FindChromium() {
  if (access("/usr/bin/chromium", X_OK) == 0) return "/usr/bin/chromium";
  if (std::system("command -v chromium >/dev/null 2>&1") == 0) return "chromium";
  return {};
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The board report of the checks: a name with accented letters, a period,
// --top, texts that would break the table if they were not escaped, an
// empty name and an empty section.
ReportDescription BrowserDescription() {
  ReportDescription description;
  description.board = 4;
  description.nameUtf8 = "G\xC3\xA9n\xC3\xA9ral";  // "Général", UTF-8
  description.period = {CalendarDay{2024, 1, 1}, CalendarDay{2024, 3, 31}};
  description.options = {"--since 2024-01-01", "--until 2024-03-31", "--top 5"};
  description.top = 5;
  description.indexFile = "index.html";  // a page of --all
  description.madeAt = "2024-04-01 09:05";
  return description;
}

FormatReport BrowserReport() {
  FormatReport report;
  report.subjects.rows = {{"Hello, world", 8},
                          {"<b>\"Tom\" & 'Jerry'</b>", 6},
                          {"Caf\x82 \x9A"
                           "ber",
                           4},  // code page 437 'é' and 'Ü'
                          {"</td></tr><tr><td>1</td><td>injected", 2},
                          {"two\r\nlines", 1}};
  report.subjects.total = 30;
  report.subjects.leftOut = 3;
  report.authors.rows = {{"Ren\x82"
                          "e",
                          3},
                         {"Sysop", 1},
                         {"", 1}};
  report.authors.total = 3;
  report.recipients.total = 0;
  return report;
}

FormatOverview BrowserOverview() {
  FormatOverview overview;
  overview.boards = {{1, 200, 3, "2022-11-02", "2024-03-30", std::nullopt, std::nullopt, ""},
                     {4, 50, 0, std::nullopt, std::nullopt, std::nullopt, std::nullopt, ""}};
  return overview;
}

// The index of --all: boards 1 and 4, one named with a text that must stay
// text, each with its file.
FormatOverview BrowserIndex() {
  FormatOverview overview = BrowserOverview();
  overview.index = true;
  overview.boards[0].name = "Tips <&> Tricks";
  overview.boards[0].nameUtf8 = "Tips <&> Tricks";
  overview.boards[0].file = "board-001.html";
  overview.boards[1].file = "board-004.html";
  return overview;
}

// The dumped DOM of each page, or why there is none.
struct BrowserRun {
  std::string failure;
  std::string reportDom;
  std::string overviewDom;
  std::string indexDom;
};

// Loads both pages at the same time, each in a Chromium of its own with its
// own profile, in a folder of its own that is removed afterwards.
BrowserRun LoadInChromium(const std::string& chromium) {
  BrowserRun run;
  char pattern[] = "/tmp/quorix-formats-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    run.failure = "mkdtemp failed";
    return run;
  }
  const std::filesystem::path dir = pattern;
  std::string html;
  AppendHtml(BrowserDescription(), BrowserReport(), &html);
  WriteFile(dir / "report.html", html);
  html.clear();
  AppendHtml(ReportDescription{}, BrowserOverview(), &html);
  WriteFile(dir / "boards.html", html);
  html.clear();
  AppendHtml(ReportDescription{}, BrowserIndex(), &html);
  WriteFile(dir / "index.html", html);

  // --no-sandbox: Chromium refuses to start its sandbox as root. A slow,
  // busy machine can take long to start it, hence the generous limit.
  auto load = [&](const std::string& page) {
    return "timeout 240 " + chromium +
           " --headless --no-sandbox --disable-gpu --disable-dev-shm-usage --no-first-run"
           " --disable-extensions --disable-background-networking --user-data-dir='" +
           (dir / ("profile-" + page)).string() + "' --dump-dom 'file://" + (dir / (page + ".html")).string() + "' >'" +
           (dir / (page + ".dom")).string() + "' 2>'" + (dir / (page + ".log")).string() + "'; echo $? >'" +
           (dir / (page + ".status")).string() + "'";
  };
  std::string script = "(" + load("boards") + ") & (" + load("index") + ") & " + load("report") + "; wait";
  if (std::system(script.c_str()) != 0) run.failure = "the shell running Chromium failed\n";
  for (const char* page : {"report", "boards", "index"}) {
    std::string status = ReadFile(dir / (std::string(page) + ".status"));
    if (status != "0\n") {
      run.failure += std::string("Chromium failed on ") + page + ".html (status " + status +
                     ", 124 is the time limit): " + ReadFile(dir / (std::string(page) + ".log")) + "\n";
    }
  }
  run.reportDom = ReadFile(dir / "report.dom");
  run.overviewDom = ReadFile(dir / "boards.dom");
  run.indexDom = ReadFile(dir / "index.dom");
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return run;
}

// The part of `dom` from `open` to the `close` after it; empty when absent.
std::string Between(const std::string& dom, const std::string& open, const std::string& close, size_t from = 0) {
  size_t start = dom.find(open, from);
  if (start == std::string::npos) return {};
  size_t end = dom.find(close, start + open.size());
  return end == std::string::npos ? std::string() : dom.substr(start, end + close.size() - start);
}

// The cells of each body row of the table in `part`, as the browser
// serialised them; a bar cell becomes "bar " and its width.
std::vector<std::vector<std::string>> BodyRows(const std::string& part) {
  std::vector<std::vector<std::string>> rows;
  std::string body = Between(part, "<tbody>", "</tbody>");
  for (size_t at = body.find("<tr>"); at != std::string::npos; at = body.find("<tr>", at + 1)) {
    size_t end = body.find("</tr>", at);
    std::string row = body.substr(at, end - at);
    std::vector<std::string> cells;
    for (size_t cell = row.find("<td"); cell != std::string::npos; cell = row.find("<td", cell + 1)) {
      size_t contentStart = row.find('>', cell) + 1;
      size_t contentEnd = row.find("</td>", contentStart);
      std::string content = row.substr(contentStart, contentEnd - contentStart);
      std::string width = Between(content, "style=\"width:", "\"");
      cells.push_back(width.empty() ? content : "bar " + width.substr(13, width.size() - 14));
    }
    rows.push_back(cells);
  }
  return rows;
}

void CheckReportPage(const std::string& dom) {
  EXPECT_EQ(0u, dom.rfind("<!DOCTYPE html>", 0)) << dom.substr(0, 200);
  EXPECT_NE(std::string::npos, dom.find("<html lang=\"en\">"));
  // The browser decoded the UTF-8 of the title.
  EXPECT_NE(std::string::npos, dom.find("<title>G\xC3\xA9n\xC3\xA9ral \xE2\x80\x93 Quorix</title>"));
  EXPECT_NE(std::string::npos, dom.find("<h1><bdi class=\"title\">G\xC3\xA9n\xC3\xA9ral</bdi></h1>"));
  EXPECT_NE(std::string::npos, dom.find("<dd class=\"board\">#4 <bdi>G\xC3\xA9n\xC3\xA9ral</bdi></dd>"));
  EXPECT_NE(std::string::npos, dom.find("<dd class=\"period\">2024-01-01 to 2024-03-31</dd>"));
  EXPECT_NE(std::string::npos,
            dom.find("<dd class=\"made\"><time datetime=\"2024-04-01T09:05\">2024-04-01 09:05</time></dd>"));
  EXPECT_EQ(std::string::npos, dom.find("--top"));
  EXPECT_EQ(std::string::npos, dom.find("<script"));
  EXPECT_EQ(std::string::npos, dom.find("<b>"));  // the subject's <b> stayed text
  // Two tables, subjects and authors; the recipients have none.
  size_t tables = 0;
  for (size_t at = dom.find("<table"); at != std::string::npos; at = dom.find("<table", at + 1)) ++tables;
  EXPECT_EQ(2u, tables);
}

void CheckReportSections(const std::string& dom) {
  std::string subjects = Between(dom, "<section id=\"subjects\">", "</section>");
  // Bars against 8: 8, 6, 4, 2 and 1 of 8. The parser turned the CR LF into
  // LF; text nodes are written back with &, < and > escaped only.
  const std::vector<std::vector<std::string>> subjectRows = {
      {"1", "Hello, world", "8", "bar 100.0%"},
      {"2", "&lt;b&gt;\"Tom\" &amp; 'Jerry'&lt;/b&gt;", "6", "bar 75.0%"},
      {"3",
       "Caf\xC3\xA9 \xC3\x9C"
       "ber",
       "4", "bar 50.0%"},
      {"4", "&lt;/td&gt;&lt;/tr&gt;&lt;tr&gt;&lt;td&gt;1&lt;/td&gt;&lt;td&gt;injected", "2", "bar 25.0%"},
      {"5", "two\nlines", "1", "bar 12.5%"},
  };
  EXPECT_EQ(subjectRows, BodyRows(subjects));
  EXPECT_NE(std::string::npos, subjects.find("Total messages: 30 \xC2\xB7 3 rows left out"));

  std::string authors = Between(dom, "<section id=\"authors\">", "</section>");
  const std::vector<std::vector<std::string>> authorRows = {
      {"1",
       "Ren\xC3\xA9"
       "e",
       "3", "bar 100.0%"},
      {"2", "Sysop", "1", "bar 33.3%"},
      {"3", "<span class=\"label\">(no name)</span>", "1", "bar 33.3%"},
  };
  EXPECT_EQ(authorRows, BodyRows(authors));
  EXPECT_NE(std::string::npos, authors.find("Total authors: 3 \xC2\xB7 0 rows left out"));

  std::string recipients = Between(dom, "<section id=\"recipients\">", "</section>");
  ASSERT_FALSE(recipients.empty());
  EXPECT_EQ(std::string::npos, recipients.find("<table"));
  EXPECT_NE(std::string::npos, recipients.find("No recipients."));
}

void CheckOverviewPage(const std::string& dom) {
  EXPECT_NE(std::string::npos, dom.find("<title>Message Bases \xE2\x80\x93 Quorix</title>"));
  EXPECT_EQ(std::string::npos, dom.find("<script"));
  const std::vector<std::vector<std::string>> rows = {
      {"#1", "200", "3", "2022-11-02", "2024-03-30", "bar 100.0%"},
      {"#4", "50", "0", "<span class=\"none\">\xE2\x80\x93</span>", "<span class=\"none\">\xE2\x80\x93</span>",
       "bar 25.0%"},
  };
  EXPECT_EQ(rows, BodyRows(Between(dom, "<section id=\"boards\">", "</section>")));
}

// The index: a name column and a linked file for each board; the board's
// page links back.
void CheckIndexPage(const std::string& dom, const std::string& reportDom) {
  const std::vector<std::vector<std::string>> rows = {
      {"#1", "<bdi>Tips &lt;&amp;&gt; Tricks</bdi>", "200", "3", "2022-11-02", "2024-03-30", "bar 100.0%",
       "<a href=\"board-001.html\">board-001.html</a>"},
      {"#4", "", "50", "0", "<span class=\"none\">\xE2\x80\x93</span>", "<span class=\"none\">\xE2\x80\x93</span>",
       "bar 25.0%", "<a href=\"board-004.html\">board-004.html</a>"},
  };
  EXPECT_EQ(rows, BodyRows(Between(dom, "<section id=\"boards\">", "</section>")));
  EXPECT_NE(std::string::npos, reportDom.find("<a href=\"index.html\">Every board</a>"));
}

// One start of the browser for every check, as Chromium is slow to start.
TEST(ReportFormatHtmlInBrowser, PagesLoadWithTheirRowsAndBars) {
  std::string chromium = FindChromium();
  if (chromium.empty())
    GTEST_SKIP() << "Chromium is not installed (apt-get install chromium): the pages were not loaded in a browser";
  BrowserRun run = LoadInChromium(chromium);
  ASSERT_EQ("", run.failure);
  {
    SCOPED_TRACE("board report");
    CheckReportPage(run.reportDom);
    CheckReportSections(run.reportDom);
  }
  {
    SCOPED_TRACE("overview");
    CheckOverviewPage(run.overviewDom);
  }
  {
    SCOPED_TRACE("index");
    CheckIndexPage(run.indexDom, run.reportDom);
  }
}

// tidy reads each page as HTML5 and finds nothing to say: no error and no
// warning (status 0, no output).
TEST(ReportFormatHtmlChecker, PagesPassTidy) {
  if (std::system("command -v tidy >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "tidy is not installed (apt-get install tidy): the pages were not checked";
  char pattern[] = "/tmp/quorix-tidy-XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(pattern));
  const std::filesystem::path dir = pattern;
  ReportDescription overviewDescription;
  overviewDescription.madeAt = "2024-04-01 09:05";
  const std::pair<const char*, std::string> pages[] = {
      {"report",
       [] {
         std::string html;
         AppendHtml(BrowserDescription(), BrowserReport(), &html);
         return html;
       }()},
      {"empty",
       [] {
         std::string html;
         AppendHtml(ReportDescription{}, FormatReport{}, &html);
         return html;
       }()},
      {"boards",
       [&] {
         std::string html;
         AppendHtml(overviewDescription, BrowserOverview(), &html);
         return html;
       }()},
  };
  for (const auto& [name, html] : pages) {
    SCOPED_TRACE(name);
    const std::filesystem::path page = dir / (std::string(name) + ".html");
    const std::filesystem::path said = dir / (std::string(name) + ".tidy");
    WriteFile(page, html);
    const std::string command = "tidy -errors -q '" + page.string() + "' >'" + said.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_EQ(0, status) << ReadFile(said);
    EXPECT_EQ("", ReadFile(said));
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

}  // namespace
