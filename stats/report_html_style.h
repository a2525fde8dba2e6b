// The style sheet of the HTML pages, a board's and the overview's.
#ifndef STATS_REPORT_HTML_STYLE_H_
#define STATS_REPORT_HTML_STYLE_H_

#include <string_view>

// One stylesheet for both pages. The tables are ordinary tables on a wide
// screen; below 40em each row becomes a grid of rank, text and count with the
// bar on a line of its own beneath the text. Bars have a border of their own
// colour so that they stay visible in print, where backgrounds are dropped;
// a bar is an empty block, which HTML checkers take without the warning an
// empty inline element draws.
inline constexpr std::string_view kHtmlStyle = R"css(
:root { color-scheme: light; --ink: #1f2328; --muted: #59636e; --line: #d1d9e0; --bar: #2f6fb3; --head: #f6f8fa; }
* { box-sizing: border-box; }
body { margin: 0; padding: 1rem; font: 16px/1.45 system-ui, -apple-system, "Segoe UI", Roboto, "Noto Sans", "DejaVu Sans", sans-serif; color: var(--ink); background: #fff; }
main, header { max-width: 60rem; margin: 0 auto; }
header { border-bottom: 2px solid var(--bar); margin-bottom: 1.25rem; padding-bottom: .5rem; }
h1 { font-size: 1.6rem; margin: 0 0 .25rem; line-height: 1.2; overflow-wrap: anywhere; }
h2 { font-size: 1.25rem; margin: 1.75rem 0 .5rem; }
dl.facts { display: grid; grid-template-columns: max-content 1fr; gap: .15rem .75rem; margin: .5rem 0 0; color: var(--muted); }
dl.facts dt { font-weight: 600; }
dl.facts dd { margin: 0; overflow-wrap: anywhere; }
code { font-family: ui-monospace, "DejaVu Sans Mono", monospace; font-size: .9em; background: var(--head); padding: 0 .25em; border-radius: 3px; white-space: nowrap; }
table { width: 100%; border-collapse: collapse; }
th, td { padding: .3rem .5rem; border-bottom: 1px solid var(--line); vertical-align: top; text-align: left; }
thead th { background: var(--head); font-size: .85rem; text-transform: uppercase; letter-spacing: .03em; color: var(--muted); }
tfoot td { font-weight: 600; border-bottom: none; }
.rank, .count, .number, .date { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
.rank { width: 3em; color: var(--muted); }
.count, .number { width: 6em; }
td.text, th.text { overflow-wrap: anywhere; word-break: break-word; white-space: pre-wrap; }
.bar { width: 35%; }
.bar div { display: block; height: .8rem; min-width: 2px; margin-top: .35em; background: var(--bar); border: 1px solid var(--bar); border-radius: 2px; }
.totals { margin: .5rem 0 0; color: var(--muted); }
.none, .label { color: var(--muted); font-style: italic; }
footer { max-width: 60rem; margin: 2rem auto 0; color: var(--muted); font-size: .8rem; }
@media (max-width: 40em) {
  body { padding: .75rem; font-size: 15px; }
  h1 { font-size: 1.3rem; }
  table.ranked thead { display: none; }
  table.ranked tr { display: grid; grid-template-columns: 2.25em 1fr auto; column-gap: .5rem; padding: .35rem 0; border-bottom: 1px solid var(--line); }
  table.ranked td { display: block; padding: 0; border: none; width: auto; }
  table.ranked td.bar { grid-column: 2 / 4; margin-top: .25rem; }
  table.ranked td.bar div, table.boards td.bar div { margin-top: 0; }
  table.boards thead { display: none; }
  table.boards tr { display: grid; grid-template-columns: 3em 1fr 1fr; column-gap: .75rem; padding: .35rem 0; border-bottom: 1px solid var(--line); }
  table.boards tfoot tr { border-bottom: none; }
  table.boards td { display: block; padding: 0; border: none; width: auto; text-align: left; }
  table.boards td:empty { display: none; }
  table.boards td.board { grid-row: 1 / 4; text-align: right; font-weight: 600; }
  table.boards td.bar { grid-column: 2 / 4; margin-top: .25rem; }
  table.boards td.headers::before { content: "Headers "; color: var(--muted); }
  table.boards td.deleted::before { content: "Deleted "; color: var(--muted); }
  table.boards td.first::before { content: "First "; color: var(--muted); }
  table.boards td.last::before { content: "Last "; color: var(--muted); }
}
@media print {
  body { padding: 0; font-size: 11pt; }
  main, header, footer { max-width: none; }
  thead th, code { background: none; }
  tr { break-inside: avoid; }
  h2 { break-after: avoid; }
  .bar div { background: none; border: 1px solid #000; border-bottom-width: .5rem; height: .6rem; }
}
)css";

// The rules of the shares and charts, only on a page that shows them, so
// that a page without the options keeps every byte.
inline constexpr std::string_view kHtmlOptionalStyle =
    R"css(.share { width: 5.5em; text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
.sharebar { display: block; height: .3rem; margin-top: .15rem; background: var(--muted); border: 1px solid var(--muted); }
svg.chart { display: block; width: 100%; max-width: 40rem; height: auto; margin: .5rem 0; }
@media (max-width: 40em) {
  table.ranked tr { grid-template-columns: 2.25em 1fr auto auto; }
  table.ranked td.bar { grid-column: 2 / 5; }
}
)css";

#endif  // STATS_REPORT_HTML_STYLE_H_
