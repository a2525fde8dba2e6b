// The text statistics in the report: ranked from a board's TextStatistics,
// and written as sections of the text report.
#ifndef STATS_REPORT_TEXT_H_
#define STATS_REPORT_TEXT_H_

#include <cstdint>

#include "platform/text_stream.h"
#include "stats/report_description.h"
#include "stats/text_sections.h"
#include "stats/text_statistics.h"

// The lists of `statistics` ranked (see TextStatistics), each cut to
// `limit` rows when it is not 0, with every row's share.
TextSections RankTextSections(const TextStatistics& statistics, uint64_t limit);

// The six sections of the text report, each on a page of its own after the
// page before (a form feed, two empty lines, then the frame of every
// section: rules, program line, board line and period), with --top's line
// of rows left out and a share column under --percent. The report's
// closing block follows them.
void WriteTextSections(TextStream& stream, const ReportDescription& description, const TextSections& text);

#endif  // STATS_REPORT_TEXT_H_
