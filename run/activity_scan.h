// The figures of the optional sections gathered in the scan's one read
// pass: each counted header's posting date and time into the activity
// counts, its author and recipient into the pairs.
#ifndef RUN_ACTIVITY_SCAN_H_
#define RUN_ACTIVITY_SCAN_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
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
  // reads on: Take then only copies the bytes of the header that the
  // figures read. Once the headers are read the worker also ranks the
  // pairs, and makes the text report's pair rows for `rowsFor` when given.
  // Before the first header only.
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
  // The bytes of a header that the figures read, from its time field on:
  // the time and the date, then the recipient's and the author's names
  // with the 40 bytes PairTally reads after each length byte.
  static constexpr size_t kReadFrom = kHeaderTimeOffset;
  static constexpr size_t kDatesBytes = 16;
  static constexpr size_t kNamesBytes = 96;
  static_assert(kHeaderDateOffset + 9 <= kReadFrom + kDatesBytes &&
                kHeaderFromNameOffset + 41 <= kReadFrom + kNamesBytes &&
                kHeaderToNameOffset + 41 <= kReadFrom + kNamesBytes);
  static constexpr size_t kChunkHeaders = 2048;  // headers in a chunk handed off
  static constexpr size_t kChunks = 4;           // chunks on their way at most

  // The day of a date field, read once for each distinct field: a board's
  // headers hold a few hundred dates, most of them many times.
  std::optional<ActivityDay> DayOf(const uint8_t* field);
  // Gathers the header whose bytes from kReadFrom on are at `bytes`.
  void Gather(const uint8_t* bytes);
  void GatherActivity(const uint8_t* bytes);
  // Hands the chunk being filled off to the worker.
  void HandOff();
  // After the last header: ranks the pairs, and makes the rows asked for.
  void AfterTheLast();

  bool wantsActivity_;
  bool wantsPairs_;
  // What the worker writes and what the scan's thread writes lie on cache
  // lines of their own: written side by side they would slow both.
  alignas(64) PairTally pairs_;
  std::optional<PairRows> pairRows_;
  uint64_t counted_ = 0;

  // A date field's eight characters with its length byte, and the day it
  // reads as; kept by the month, day and year its digits would name, so
  // that the dates of nearly three years each have a place of their own.
  struct KnownDate {
    uint64_t characters;
    uint8_t length;
    bool known;  // the entry holds a field read
    bool readable;
    int8_t month;
    int8_t weekday;
    int16_t year;
  };
  static constexpr size_t kKnownDates = 1024;
  Activity activity_;
  std::unique_ptr<KnownDate[]> knownDates_;  // kKnownDates of them, when the activity is gathered
  // On a worker: the bytes each header brings, the chunks of them, kChunks
  // of them, the headers in the chunk being filled, the chunks handed off.
  alignas(64) bool onWorker_ = false;
  size_t bytes_ = 0;
  std::optional<ReportDescription> rowsFor_;
  WorkArray<uint8_t> chunks_;
  size_t filled_ = 0;
  size_t handedOff_ = 0;
  alignas(64) std::atomic<bool> failed_{false};  // memory ran out on the worker
  Workers workers_;                              // last: its jobs end before the figures go
};

#endif  // RUN_ACTIVITY_SCAN_H_
