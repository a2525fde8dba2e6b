/*
 * Draws charts as SVG text appended to a caller's string. Each chart function finds its largest
 * count, lets Begin open the element with a title and the figures in words, then adds shapes
 * scaled to that largest count and closes the element. The scaling is in whole numbers, and a
 * chart whose counts are all zero is drawn flat. ShadeLevel is open to other code, so that other
 * grids can use the same five steps as the heat map.
 */
#include "stats/report_charts.h"

#include <algorithm>

namespace {

// The shades of the heat map, lightest first; their lightness alone tells
// them apart.
const char* const kShades[5] = {"#ffffff", "#c6dbef", "#6baed6", "#2171b5", "#08306b"};
const char kInk[] = "#1f2328";
const char kMark[] = "#2f6fb3";

// Handles element content and attribute values in double quotes, the two places it is used for.
// Other bytes pass through unchanged, so UTF-8 survives.
void AppendEscaped(std::string_view text, std::string* out) {
  for (char c : text) {
    switch (c) {
      case '&': *out += "&amp;"; break;
      case '<': *out += "&lt;"; break;
      case '>': *out += "&gt;"; break;
      case '"': *out += "&quot;"; break;
      default: *out += c;
    }
  }
}

// The parts are views, often of temporaries made by Num in the same call. Those live until the
// call returns, so the list must not be kept. Nothing is escaped here; outside text goes through
// AppendEscaped.
void Append(std::string* out, std::initializer_list<std::string_view> parts) {
  for (std::string_view part : parts) *out += part;
}

// Takes an unsigned value: a negative coordinate would come out as a huge number, so the callers'
// arithmetic has to stay at 0 or above.
std::string Num(uint64_t value) { return std::to_string(value); }

// Gives 0 for an empty list, which the callers test before dividing by it.
uint64_t Largest(const std::vector<ChartPoint>& points) {
  uint64_t largest = 0;
  for (const ChartPoint& p : points) largest = std::max(largest, p.count);
  return largest;
}

// The <svg> element's start with its title and its figures as a description.
void Begin(std::string_view id, std::string_view title, int width, int height, const std::vector<ChartPoint>& points,
           std::string* out) {
  // aria-labelledby names the title and the description by ids built from `id`, so each chart on
  // one page needs an `id` of its own.
  Append(out,
         {"<svg class=\"chart\" viewBox=\"0 0 ", Num(width), " ", Num(height), "\" role=\"img\" aria-labelledby=\""});
  AppendEscaped(id, out);
  *out += "-title ";
  AppendEscaped(id, out);
  *out += "-desc\"><title id=\"";
  AppendEscaped(id, out);
  *out += "-title\">";
  AppendEscaped(title, out);
  *out += "</title><desc id=\"";
  AppendEscaped(id, out);
  *out += "-desc\">";
  // The figures read as "label: count, label: count", which gives a screen reader the data behind
  // the shapes.
  for (size_t i = 0; i < points.size(); ++i) {
    if (i > 0) *out += ", ";
    AppendEscaped(points[i].label, out);
    Append(out, {": ", Num(points[i].count)});
  }
  *out += "</desc>";
}

// `y` is the text's baseline, and `anchor` says which part of the text sits at `x`: its start,
// middle or end.
void Label(int x, int y, const char* anchor, std::string_view text, std::string* out) {
  Append(out, {"<text x=\"", Num(x), "\" y=\"", Num(y), "\" text-anchor=\"", anchor, "\" font-size=\"11\" fill=\"",
               kInk, "\">"});
  AppendEscaped(text, out);
  *out += "</text>";
}

}  // namespace

int ShadeLevel(uint64_t count, uint64_t largest) {
  if (count == 0 || largest == 0) return 0;
  // Rounded up to quarters, so a count above 0 gets at least level 1. Against 8, a count of 2
  // gives (8 + 7) / 8 = 1 and 3 gives (12 + 7) / 8 = 2. The min holds the level at 4 when `count`
  // exceeds `largest`, which keeps it a valid index into five shades.
  return static_cast<int>((std::min(count, largest) * 4 + largest - 1) / largest);
}

void AppendColumnChart(std::string_view id, std::string_view title, const std::vector<ChartPoint>& points,
                       size_t labelEvery, std::string* out) {
  constexpr int kStep = 20, kTop = 10, kPlot = 150;
  // At least one step wide, so a chart without points still has a view box of some width.
  const int width = static_cast<int>(std::max<size_t>(points.size(), 1)) * kStep;
  const uint64_t largest = Largest(points);
  Begin(id, title, width, kTop + kPlot + 20, points, out);
  for (size_t i = 0; i < points.size(); ++i) {
    // Rounded down: 3 against 8 is 450 / 8 = 56 units of 150, and the largest count fills the
    // plot.
    const int height = largest == 0 ? 0 : static_cast<int>(points[i].count * kPlot / largest);
    const int x = static_cast<int>(i) * kStep;
    // SVG's y grows downwards, so a column of height 56 starts at 160 - 56 = 104 and stands on the
    // line at 160. Two units off each side leave a gap of four between columns.
    Append(out, {"<rect x=\"", Num(x + 2), "\" y=\"", Num(kTop + kPlot - height), "\" width=\"", Num(kStep - 4),
                 "\" height=\"", Num(height), "\" fill=\"", kMark, "\"/>"});
    // 0 turns the labels off, and testing it first avoids a remainder by zero. With 3, the points
    // 0, 3, 6 and so on are labelled.
    if (labelEvery > 0 && i % labelEvery == 0) Label(x + kStep / 2, kTop + kPlot + 15, "middle", points[i].label, out);
  }
  Append(out, {"<line x1=\"0\" y1=\"", Num(kTop + kPlot), "\" x2=\"", Num(width), "\" y2=\"", Num(kTop + kPlot),
               "\" stroke=\"", kInk, "\"/></svg>\n"});
}

void AppendBarChart(std::string_view id, std::string_view title, const std::vector<ChartPoint>& points,
                    std::string* out) {
  // The 72 units to the right of the plot are for the count written after a full-length bar.
  constexpr int kRow = 22, kLabel = 48, kPlot = 360, kWidth = kLabel + kPlot + 72;
  const uint64_t largest = Largest(points);
  Begin(id, title, kWidth, static_cast<int>(points.size()) * kRow + 4, points, out);
  for (size_t i = 0; i < points.size(); ++i) {
    const int y = static_cast<int>(i) * kRow;
    const int length = largest == 0 ? 0 : static_cast<int>(points[i].count * kPlot / largest);
    Label(kLabel - 6, y + 15, "end", points[i].label, out);
    Append(out, {"<rect x=\"", Num(kLabel), "\" y=\"", Num(y + 4), "\" width=\"", Num(length), "\" height=\"",
                 Num(kRow - 8), "\" fill=\"", kMark, "\"/>"});
    // Placed by the bar's own length, so the figure follows the end of the bar, and a bar of
    // length 0 still shows its count.
    Label(kLabel + length + 6, y + 15, "start", Num(points[i].count), out);
  }
  *out += "</svg>\n";
}

void AppendLineChart(std::string_view id, std::string_view title, const std::vector<ChartPoint>& points,
                     std::string* out) {
  constexpr int kTop = 10, kPlot = 150, kLeft = 30, kPlotWidth = 480;
  const uint64_t largest = Largest(points);
  Begin(id, title, kLeft * 2 + kPlotWidth, kTop + kPlot + 20, points, out);
  auto x = [&](size_t i) {
    // The points are spread from edge to edge: three of them lie at 30, 270 and 510. A single one
    // goes to the middle, as the division by size - 1 would be by zero.
    return points.size() < 2 ? kLeft + kPlotWidth / 2 : kLeft + static_cast<int>(i * kPlotWidth / (points.size() - 1));
  };
  auto y = [&](size_t i) {
    // Height is measured up from the baseline at 160, so the largest count lies at 10, the top
    // margin.
    return kTop + kPlot - (largest == 0 ? 0 : static_cast<int>(points[i].count * kPlot / largest));
  };
  Append(out, {"<polyline fill=\"none\" stroke=\"", kMark, "\" stroke-width=\"2\" points=\""});
  for (size_t i = 0; i < points.size(); ++i) Append(out, {i > 0 ? " " : "", Num(x(i)), ",", Num(y(i))});
  *out += "\"/>";
  // A second pass after the polyline, because SVG paints in document order and the dots must lie
  // on top of the line.
  for (size_t i = 0; i < points.size(); ++i) {
    Append(out, {"<circle cx=\"", Num(x(i)), "\" cy=\"", Num(y(i)), "\" r=\"3\" fill=\"", kInk, "\"/>"});
    const std::string& label = points[i].label;
    // Matches a label such as "2026-01", so a long run of months is marked once a year besides its
    // first and last point.
    const bool january = label.size() == 7 && label.compare(4, 3, "-01") == 0;
    if (i == 0 || i + 1 == points.size() || january) Label(x(i), kTop + kPlot + 15, "middle", label, out);
  }
  Append(out, {"<line x1=\"", Num(kLeft), "\" y1=\"", Num(kTop + kPlot), "\" x2=\"", Num(kLeft + kPlotWidth),
               "\" y2=\"", Num(kTop + kPlot), "\" stroke=\"", kInk, "\"/></svg>\n"});
}

// `cells` goes row by row and must hold a count for each pair of row and column: with 24 columns,
// row 2 and column 5 is cell 2 * 24 + 5 = 53.
void AppendHeatMap(std::string_view id, std::string_view title, const std::vector<std::string>& rowLabels,
                   const std::vector<std::string>& columnLabels, const std::vector<uint64_t>& cells, std::string* out) {
  constexpr int kCell = 18, kLeft = 40, kTop = 18;
  const size_t columns = columnLabels.size();
  uint64_t largest = 0;
  for (uint64_t c : cells) largest = std::max(largest, c);
  // The cells flattened into labelled points, for the description that Begin writes.
  std::vector<ChartPoint> figures;
  for (size_t r = 0; r < rowLabels.size(); ++r)
    for (size_t c = 0; c < columns; ++c)
      figures.push_back({rowLabels[r] + " " + columnLabels[c], cells[r * columns + c]});
  Begin(id, title, kLeft + static_cast<int>(columns) * kCell, kTop + static_cast<int>(rowLabels.size()) * kCell,
        figures, out);
  // Each third column is labelled, as a cell of 18 units is narrow for a text of its own.
  for (size_t c = 0; c < columns; c += 3)
    Label(kLeft + static_cast<int>(c) * kCell + kCell / 2, 12, "middle", columnLabels[c], out);
  for (size_t r = 0; r < rowLabels.size(); ++r) {
    const int y = kTop + static_cast<int>(r) * kCell;
    Label(kLeft - 6, y + 13, "end", rowLabels[r], out);
    for (size_t c = 0; c < columns; ++c) {
      const int level = ShadeLevel(cells[r * columns + c], largest);
      // One unit less than the cell's step keeps neighbours apart. data-level carries the shade's
      // number along with its colour.
      Append(out, {"<rect x=\"", Num(kLeft + static_cast<int>(c) * kCell), "\" y=\"", Num(y), "\" width=\"",
                   Num(kCell - 1), "\" height=\"", Num(kCell - 1), "\" fill=\"", kShades[level],
                   "\" stroke=\"#d1d9e0\" data-level=\"", Num(level), "\"/>"});
    }
  }
  *out += "</svg>\n";
}
