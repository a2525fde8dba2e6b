// The figures of the optional sections gathered in the scan's one read
// pass: each counted header's posting date and time into the activity
// counts, its author and recipient into the pairs.
#ifndef RUN_ACTIVITY_SCAN_H_
#define RUN_ACTIVITY_SCAN_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "run/header_scan.h"
#include "stats/activity.h"
#include "stats/pairs.h"
#include "stats/report_activity.h"
#include "stats/report_description.h"
#include "stats/workers.h"

class ActivityScan : public CountedHeaders {
 public:
  // Gathers the activity when `activity`, the pairs when `pairs`.
  ActivityScan(bool activity, bool pairs) : wantsActivity_(activity), wantsPairs_(pairs) {}
  ActivityScan(const ActivityScan&) = delete;
  ActivityScan& operator=(const ActivityScan&) = delete;

  // From many headers on, gathers on a worker of its own while the scan
  // reads on: Take then only copies the part of the header that it reads.
  // Once the headers are read the worker also ranks the pairs, and makes
  // the text report's pair rows for `rowsFor` when given. Before the first
  // header only.
  void GatherOnItsOwnWorker(const std::optional<ReportDescription>& rowsFor);

  // Reads the header's date and time once, as the period does (a date or
  // time that cannot be read counts as unknown), and its two names.
  void Take(const uint8_t* header) override;
  void HeadersRead() override;
  // Waits until every header taken is gathered. Memory that ran out on the
  // worker while gathering throws std::bad_alloc here, as it would have on
  // this thread.
  void Wait();

  const Activity& activity() const { return activity_; }
  const PairTally& pairs() const { return pairs_; }
  uint64_t counted() const { return counted_; }  // the headers taken
  // The pair rows made on the worker for the description given, if they
  // could be made.
  const std::optional<PairRows>& pairRows() const { return pairRows_; }

 private:
  // Every byte of a header that the gathering reads: the date, the time and
  // the two names, with the 40 bytes PairTally reads after each name's
  // length byte.
  static constexpr size_t kReadBytes = 128;
  static_assert(kHeaderFromNameOffset + 41 <= kReadBytes && kHeaderDateOffset + 9 <= kReadBytes &&
                kHeaderTimeOffset + 6 <= kReadBytes && kHeaderToNameOffset + 41 <= kReadBytes);
  static constexpr size_t kChunkHeaders = 2048;  // headers in a chunk handed off
  static constexpr size_t kChunks = 4;           // chunks on their way at most

  void Gather(const uint8_t* header);
  // Hands the chunk being filled off to the worker.
  void HandOff();
  // After the last header: ranks the pairs, and makes the rows asked for.
  void AfterTheLast();

  bool wantsActivity_;
  bool wantsPairs_;
  // What the gathering writes, on the worker when there is one, and what
  // the scan's thread writes as it hands the headers off lie on cache
  // lines of their own: written side by side they would slow both.
  //
  // The date field (its length byte and the eight characters read) of the
  // header before, and what it read as; at first a field of length 0xFF,
  // which reads as no date, as lastDay_ holds.
  alignas(64) uint8_t lastDateField_[9] = {0xFF};
  std::optional<ActivityDay> lastDay_;
  Activity activity_;
  PairTally pairs_;
  uint64_t counted_ = 0;
  std::optional<PairRows> pairRows_;

  // On its own worker: the chunks of header bytes, kChunks of them, the
  // headers in the chunk being filled, the chunks handed off.
  alignas(64) bool onWorker_ = false;
  std::optional<ReportDescription> rowsFor_;
  WorkArray<uint8_t> chunks_;
  size_t filled_ = 0;
  size_t handedOff_ = 0;
  alignas(64) std::atomic<bool> failed_{false};  // memory ran out on the worker
  Workers workers_;                              // last: its jobs end before the figures go
};

#endif  // RUN_ACTIVITY_SCAN_H_
