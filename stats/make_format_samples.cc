// Writes the sample pages of docs/: sample-report.html, the report of a small
// board, sample-activity.html, the same board under --stats --top 5, and
// sample-boards.html, the overview of a base's boards.
//
//   build-formats/stats/make_format_samples docs
//
// The screenshots in docs/ are of sample-report.html, taken by headless
// Chromium at a phone's and a desktop's width:
//
//   for size in phone:390,844 desktop:1280,900; do
//     chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=${size#*:}
//       --screenshot=docs/report-${size%%:*}.png file://$PWD/docs/sample-report.html
//   done
//
// (the chromium command on one line; --no-sandbox only when run as root).
// Those of sample-activity.html show its charts, further down the page:
//
//   for size in 390,2720 1280,2800; do
//     chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=$size
//       --screenshot=docs/activity-${size%%,*}.png file://$PWD/docs/sample-activity.html
//   done
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

#include "stats/report_formats.h"

namespace {

// Board 5 of a small German-speaking base over one quarter, under --top 12.
// Texts are code page 437 bytes: 0x81 'ü', 0x84 'ä', 0x94 'ö', 0x82 'é',
// 0x8A 'è', 0xE1 'ß', 0x9A 'Ü'.
ReportDescription SampleDescription() {
  ReportDescription description;
  description.board = 5;
  description.nameUtf8 = "G\xC3\xA9n\xC3\xA9ral";  // "Général", as typed (UTF-8)
  description.period = {CalendarDay{1994, 1, 1}, CalendarDay{1994, 3, 31}};
  description.options = {"--since 1994-01-01", "--until 1994-03-31", "--top 12"};
  description.top = 12;
  description.format = ReportFileFormat::kHtml;
  description.madeAt = "1994-04-01 04:15";
  return description;
}

FormatReport SampleReport() {
  FormatReport report;
  report.subjects.rows = {
      {"Re: Neues Modem f\x81r die Mailbox", 41},
      {"Sysop-Treffen im M\x84rz", 33},
      {"Re: Welches Terminalprogramm nehmt ihr f\x81r ZModem-\x9A"
       "bertragungen?",
       27},
      {"Fido-Nodeliste Woche 11", 22},
      {"Re: Caf\x82 & Kuchen beim n\x84"
       "chsten Treffen",
       19},
      {"Suche \"Doom\" Shareware-Version 1.2", 15},
      {"Re: Gr\x81\xE1"
       "e aus K\x94ln",
       12},
      {"Festplatte 420 MB zu verkaufen, VB 350,- DM", 9},
      {"Wer kennt sich mit QEMM 7 und DESQview/X aus? Speicher wird knapp!", 7},
      {"Re: Tr\x8A"
       "s bien, merci",
       5},
      {"Point-Einrichtung", 3},
      {"Test", 2},
  };
  report.subjects.total = 231;
  report.subjects.leftOut = 38;
  report.authors.rows = {
      {"Klaus M\x81ller", 52},
      {"Andrea Sch\x94n", 44},
      {"Sysop", 31},
      {"Ren\x82"
       "e Lef\x8A"
       "vre",
       24},
      {"J\x94rg Wei\xE1", 20},
      {"Petra Kr\x84mer", 16},
      {"Thomas Becker", 11},
      {"Uwe Brandt", 9},
      {"Sabine Ho", 7},
      {"Frank Zimmermann", 5},
      {"Mehmet Yilmaz", 3},
      {"Gast", 1},
  };
  report.authors.total = 19;
  report.authors.leftOut = 7;
  report.recipients.rows = {
      {"All", 88},
      {"Sysop", 35},
      {"Klaus M\x81ller", 21},
      {"Andrea Sch\x94n", 18},
      {"Alle", 14},
      {"J\x94rg Wei\xE1", 11},
      {"Ren\x82"
       "e Lef\x8A"
       "vre",
       9},
      {"Petra Kr\x84mer", 8},
      {"Thomas Becker", 6},
      {"Uwe Brandt", 4},
      {"Co-Sysop", 3},
      {"Frank Zimmermann", 2},
  };
  report.recipients.total = 17;
  report.recipients.leftOut = 5;
  return report;
}

// The board's 231 messages over the quarter as a board's callers write
// them: busier in the evening and at the weekend, three without a readable
// date and two without a readable time. 1994-01-01 was a Saturday.
Activity SampleActivity() {
  Activity activity;
  const int kMonthDays[3] = {31, 28, 31};
  uint32_t state = 1994;
  auto next = [&state](uint32_t limit) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % limit;
  };
  const int kHours[] = {19, 20, 21, 22, 20, 21, 18, 23, 0, 17, 12, 21, 20, 22, 13, 8, 19, 1, 20, 21};
  for (int i = 0; i < 231; ++i) {
    std::optional<int> hour = kHours[next(20)];
    if (i == 40 || i == 170) hour.reset();
    int day = static_cast<int>(next(90));
    if (next(3) == 0) day = day / 7 * 7 + static_cast<int>(next(2));  // a Saturday or Sunday
    std::optional<ActivityDay> date;
    if (i != 7 && i != 99 && i != 200) {
      int month = 0, ofMonth = day;
      while (ofMonth >= kMonthDays[month]) ofMonth -= kMonthDays[month++];
      date = ActivityDay{1994, month + 1, (5 + day) % 7};
    }
    activity.Add(date, hour);
  }
  return activity;
}

// Who wrote to whom on the board, the fourteen most frequent of 96 pairs.
FormatPairs SamplePairs() {
  FormatPairs pairs;
  pairs.rows = {{"Klaus M\x81ller", "All", 21},
                {"Andrea Sch\x94n", "All", 17},
                {"Sysop", "All", 14},
                {"Klaus M\x81ller", "Sysop", 11},
                {"Ren\x82"
                 "e Lef\x8A"
                 "vre",
                 "Andrea Sch\x94n", 9},
                {"J\x94rg Wei\xE1", "Alle", 8},
                {"Andrea Sch\x94n", "Klaus M\x81ller", 7}};
  pairs.total = 96;
  pairs.leftOut = 91;
  pairs.rows.resize(5);
  return pairs;
}

FormatOverview SampleOverview() {
  FormatOverview overview;
  overview.boards = {
      {1, 412, 12, "1994-01-02", "1994-03-31", std::nullopt, std::nullopt, ""},
      {2, 96, 0, "1994-01-05", "1994-03-28", std::nullopt, std::nullopt, ""},
      {5, 231, 4, "1994-01-01", "1994-03-30", std::nullopt, std::nullopt, ""},
      {7, 58, 58, std::nullopt, std::nullopt, std::nullopt, std::nullopt, ""},
      {12, 17, 1, "1994-02-14", "1994-03-02", std::nullopt, std::nullopt, ""},
      {40, 3, 0, "1994-03-29", std::nullopt, std::nullopt, std::nullopt, ""},
  };
  return overview;
}

bool Write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.close();
  if (!out) {
    std::fprintf(stderr, "make_format_samples: could not write %s\n", path.c_str());
    return false;
  }
  std::printf("%s\n", path.c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = argc > 1 ? argv[1] : "docs";
  std::string report;
  AppendHtml(SampleDescription(), SampleReport(), &report);
  ReportDescription every = SampleDescription();
  every.board = 0;
  every.nameUtf8.reset();
  every.options = {"--since 1994-01-01", "--until 1994-03-31"};
  every.top.reset();
  std::string overview;
  AppendHtml(every, SampleOverview(), &overview);
  ReportDescription stats = SampleDescription();
  stats.options = {"--since 1994-01-01", "--until 1994-03-31", "--top 5", "--stats"};
  stats.top = 5;
  stats.percent = true;
  FormatReport withStats = SampleReport();
  for (FormatSection* section : {&withStats.subjects, &withStats.authors, &withStats.recipients}) {
    section->leftOut += section->rows.size() - 5;
    section->rows.resize(5);
  }
  const Activity activity = SampleActivity();
  const FormatPairs pairs = SamplePairs();
  withStats.activity = &activity;
  withStats.pairs = &pairs;
  std::string activityPage;
  AppendHtml(stats, withStats, &activityPage);
  bool ok = Write(dir + "/sample-report.html", report);
  ok = Write(dir + "/sample-activity.html", activityPage) && ok;
  ok = Write(dir + "/sample-boards.html", overview) && ok;
  return ok ? 0 : 1;
}
