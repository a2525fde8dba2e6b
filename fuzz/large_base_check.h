// One large base description (fuzz/large_base.h) expanded and run through
// the whole statistics run on the in-memory platform, with the checks.
#ifndef FUZZ_LARGE_BASE_CHECK_H_
#define FUZZ_LARGE_BASE_CHECK_H_

#include <cstddef>
#include <cstdint>
#include <string>

// Runs the expanded base and returns "" when every check holds, else what
// broke. Besides what every fuzzed run must hold (RunOnFakeBase):
//   - the status is the one the options and the board call for: 3 for
//     refused options, 2 for board 0, else 0;
//   - a completed run printed the number of header records and, under a
//     period, the headers left out for want of a date;
//   - the report's totals agree with the independent count of the expanded
//     headers: its messages, and its authors, recipients and subjects where
//     the texts alone tell them; in CSV and JSON each section's rows are
//     ranked by count and, without --top, sum to the messages, with one row
//     per distinct text; under --top no section shows more than N rows and
//     the rows left out make up the rest;
//   - under --boards every board's headers and deleted headers are those
//     counted, in the text, CSV and JSON overviews.
std::string CheckLargeBaseRun(const uint8_t* data, size_t size);

#endif  // FUZZ_LARGE_BASE_CHECK_H_
