// Writes the sample pages of docs/: sample-report.html, the report of a small
// board, and sample-boards.html, the overview of a base's boards.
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
#include <cstdio>
#include <fstream>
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
      {"Re: Welches Terminalprogramm nehmt ihr f\x81r ZModem-\x9A" "bertragungen?", 27},
      {"Fido-Nodeliste Woche 11", 22},
      {"Re: Caf\x82 & Kuchen beim n\x84" "chsten Treffen", 19},
      {"Suche \"Doom\" Shareware-Version 1.2", 15},
      {"Re: Gr\x81\xE1" "e aus K\x94ln", 12},
      {"Festplatte 420 MB zu verkaufen, VB 350,- DM", 9},
      {"Wer kennt sich mit QEMM 7 und DESQview/X aus? Speicher wird knapp!", 7},
      {"Re: Tr\x8A" "s bien, merci", 5},
      {"Point-Einrichtung", 3},
      {"Test", 2},
  };
  report.subjects.total = 231;
  report.subjects.leftOut = 38;
  report.authors.rows = {
      {"Klaus M\x81ller", 52},   {"Andrea Sch\x94n", 44},   {"Sysop", 31},       {"Ren\x82" "e Lef\x8A" "vre", 24},
      {"J\x94rg Wei\xE1", 20},   {"Petra Kr\x84mer", 16},   {"Thomas Becker", 11}, {"Uwe Brandt", 9},
      {"Sabine Ho", 7},          {"Frank Zimmermann", 5},   {"Mehmet Yilmaz", 3}, {"Gast", 1},
  };
  report.authors.total = 19;
  report.authors.leftOut = 7;
  report.recipients.rows = {
      {"All", 88},           {"Sysop", 35},          {"Klaus M\x81ller", 21}, {"Andrea Sch\x94n", 18},
      {"Alle", 14},          {"J\x94rg Wei\xE1", 11}, {"Ren\x82" "e Lef\x8A" "vre", 9}, {"Petra Kr\x84mer", 8},
      {"Thomas Becker", 6},  {"Uwe Brandt", 4},     {"Co-Sysop", 3},         {"Frank Zimmermann", 2},
  };
  report.recipients.total = 17;
  report.recipients.leftOut = 5;
  return report;
}

FormatOverview SampleOverview() {
  FormatOverview overview;
  overview.boards = {
      {1, 412, 12, "1994-01-02", "1994-03-31"}, {2, 96, 0, "1994-01-05", "1994-03-28"},
      {5, 231, 4, "1994-01-01", "1994-03-30"},  {7, 58, 58, std::nullopt, std::nullopt},
      {12, 17, 1, "1994-02-14", "1994-03-02"},  {40, 3, 0, "1994-03-29", std::nullopt},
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
  bool ok = Write(dir + "/sample-report.html", report);
  ok = Write(dir + "/sample-boards.html", overview) && ok;
  return ok ? 0 : 1;
}
