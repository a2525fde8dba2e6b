// Charts for the HTML page, as inline SVG: no script, no file or font from
// elsewhere. Each chart is an image with a title, and its figures are in its
// description as text, for screen readers; marks are told apart by shape and
// lightness, never by hue alone.
#ifndef STATS_REPORT_CHARTS_H_
#define STATS_REPORT_CHARTS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ChartPoint {
  std::string label;  // ASCII: "00", "Mon", "2026-05"
  uint64_t count;
};

// The shade of a count among counts up to `largest`: 0 for none, else 1 to 4
// by quarters of the largest (a count of exactly half is 2).
int ShadeLevel(uint64_t count, uint64_t largest);

// `id` names the chart's elements and must be unique on the page; `title`
// is plain text, escaped here.
// Vertical columns, one per point (the hours of the day); every
// `labelEvery`-th point is labelled under the axis.
void AppendColumnChart(std::string_view id, std::string_view title, const std::vector<ChartPoint>& points,
                       size_t labelEvery, std::string* out);
// Horizontal bars with their labels and counts (the weekdays).
void AppendBarChart(std::string_view id, std::string_view title, const std::vector<ChartPoint>& points,
                    std::string* out);
// A line through the points with a dot at each (the months); the first and
// last points and each January are labelled.
void AppendLineChart(std::string_view id, std::string_view title, const std::vector<ChartPoint>& points,
                     std::string* out);
// A grid of rows by columns, each cell shaded by ShadeLevel against the
// grid's largest count (weekday against hour). `cells` holds the rows one
// after the other.
void AppendHeatMap(std::string_view id, std::string_view title, const std::vector<std::string>& rowLabels,
                   const std::vector<std::string>& columnLabels, const std::vector<uint64_t>& cells, std::string* out);

#endif  // STATS_REPORT_CHARTS_H_
