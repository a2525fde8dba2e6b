/*
 * Checks the shading scale and the SVG text that the column, bar, line and heat map writers
 * append. Each chart goes into a string of its own and is searched for exact fragments, so a
 * changed margin, spacing or attribute order fails here even if the picture still looks right.
 * Where only the number of elements matters, Count tallies an opening tag or attribute.
 */
#include "stats/report_charts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(ShadeLevel, QuartersOfTheLargest) {
  const uint64_t largest = 100;
  struct Case {
    uint64_t count;
    int level;
  };
  // Both sides of each quarter: 25 of 100 is still 1 and 26 is 2, so a count on the boundary takes
  // the lower shade.
  const Case cases[] = {{0, 0}, {1, 1}, {25, 1}, {26, 2}, {50, 2}, {51, 3}, {75, 3}, {76, 4}, {100, 4}};
  for (const Case& c : cases) EXPECT_EQ(c.level, ShadeLevel(c.count, largest)) << c.count;
  EXPECT_EQ(0, ShadeLevel(0, 0));
  EXPECT_EQ(4, ShadeLevel(1, 1));
}

TEST(Charts, ColumnsScaleToTheLargestAndCarryTheirFigures) {
  std::string svg;
  AppendColumnChart("hours", "Messages <by> hour", {{"00", 1}, {"01", 2}, {"02", 0}}, 2, &svg);
  EXPECT_EQ(0u, svg.find("<svg class=\"chart\" viewBox=\"0 0 60 180\" role=\"img\" "
                         "aria-labelledby=\"hours-title hours-desc\"><title id=\"hours-title\">Messages &lt;by&gt; "
                         "hour</title><desc id=\"hours-desc\">00: 1, 01: 2, 02: 0</desc>"));
  // Plot of 150 units from y 10: counts 1, 2 and 0 of 2.
  EXPECT_NE(std::string::npos, svg.find("<rect x=\"2\" y=\"85\" width=\"16\" height=\"75\""));
  EXPECT_NE(std::string::npos, svg.find("<rect x=\"22\" y=\"10\" width=\"16\" height=\"150\""));
  // y plus height is 160 in all three columns, the common foot; a count of 0 keeps its rect, with
  // no height.
  EXPECT_NE(std::string::npos, svg.find("<rect x=\"42\" y=\"160\" width=\"16\" height=\"0\""));
  EXPECT_EQ(2u, Count(svg, "<text"));  // "00" and "02"
  EXPECT_EQ("</svg>\n", svg.substr(svg.size() - 7));
}

TEST(Charts, BarsLinesAndHeatMap) {
  std::string bars;
  AppendBarChart("days", "Weekdays", {{"Mon", 4}, {"Tue", 1}}, &bars);
  // The largest count spans 360 units, so 1 of 4 gives 90.
  EXPECT_NE(std::string::npos, bars.find("width=\"360\""));
  EXPECT_NE(std::string::npos, bars.find("width=\"90\""));
  EXPECT_NE(std::string::npos, bars.find(">Mon</text>"));

  std::string line;
  AppendLineChart("months", "Months", {{"2025-12", 2}, {"2026-01", 0}, {"2026-02", 1}}, &line);
  // Each y is 160 less 150 times count over largest: 1 of 2 gives 160 - 75 = 85.
  EXPECT_NE(std::string::npos, line.find("points=\"30,10 270,160 510,85\""));
  EXPECT_EQ(3u, Count(line, "<circle"));
  EXPECT_EQ(3u, Count(line, "<text"));  // first, January, last
  std::string one;
  AppendLineChart("m", "One month", {{"2026-05", 7}}, &one);
  // A lone point sits midway between 30 and 510.
  EXPECT_NE(std::string::npos, one.find("points=\"270,10\""));

  std::string map;
  AppendHeatMap("grid", "Grid", {"Mon", "Tue"}, {"00", "01", "02", "03"}, {0, 1, 2, 8, 4, 0, 0, 6}, &map);
  EXPECT_EQ(8u, Count(map, "data-level"));
  // Of 8: 1 and 2 lie in the first quarter, 4 in the second, 6 in the third.
  EXPECT_EQ(3u, Count(map, "data-level=\"0\""));
  EXPECT_EQ(2u, Count(map, "data-level=\"1\""));
  EXPECT_EQ(1u, Count(map, "data-level=\"2\""));
  EXPECT_EQ(1u, Count(map, "data-level=\"3\""));
  // With four columns, cell 3 ends the first row and cell 4 starts the second.
  EXPECT_NE(std::string::npos, map.find("Mon 03: 8, Tue 00: 4"));
}

}  // namespace
