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
#include "stats/board_tally.h"
#include "stats/pairs.h"
#include "stats/report_activity.h"
#include "stats/report_description.h"

class ActivityScan : public CountedHeaders, public TallyRider {
 public:
  // Gathers the activity when `activity`, the pairs when `pairs`.
  ActivityScan(bool activity, bool pairs) : wantsActivity_(activity), wantsPairs_(pairs) {}
  ActivityScan(const ActivityScan&) = delete;
  ActivityScan& operator=(const ActivityScan&) = delete;

  // Where in a header the bytes the figures read besides the names lie
  // (TallyRider::kBytes of them): the time, then the date.
  static constexpr size_t kRiderBytesAt = kHeaderTimeOffset;
  static_assert(kHeaderDateOffset + 9 <= kRiderBytesAt + TallyRider::kBytes);

  // Before the first header, for a scan that carries the figures on its
  // board's count (a TallyRider) rather than handing them each header:
  // once the headers are read the pairs are ranked on the count's worker,
  // and the text report's pair rows made for `rowsFor` when given.
  void RideTheCount(const std::optional<ReportDescription>& rowsFor) { rowsFor_ = rowsFor; }

  // Reads the header's date and time once, as the period does (a date or
  // time that cannot be read counts as unknown), and its two names.
  void Take(const uint8_t* header) override;
  // The same for a chunk of the count's headers, in one lane: a lane of
  // its own for each costs a thread more than the work it would share.
  // The pairs are found by the ids the lists gave the names. Memory that
  // runs out on a worker is kept for Wait.
  bool TakesIds(int /*lane*/) const override { return wantsPairs_; }
  // The pairs' names are those of the lists' records when first seen.
  void KeepRecords(ByteArena* authors, ByteArena* recipients) override { pairs_.KeepRecords(authors, recipients); }
  void Ride(const Chunk& chunk, int lane) override;
  void AfterTheLast(bool onWorker) override;
  // Memory that ran out on a worker while gathering throws std::bad_alloc
  // here, as it would have on this thread.
  // REQUIRES: the count carrying the figures done.
  void Wait();

  const Activity& activity() const { return activity_; }
  const PairTally& pairs() const { return pairs_; }
  uint64_t counted() const { return counted_; }  // the headers taken
  // The pair rows made on the worker for the description given, if they
  // could be made.
  const std::optional<PairRows>& pairRows() const { return pairRows_; }

 private:
  struct KnownDate;
  // The place among the known dates of a date field, whose day is read once
  // for each distinct field: a board's headers hold a few hundred dates,
  // most of them many times.
  size_t KnownDateOf(const uint8_t* field);
  static std::optional<ActivityDay> DayOf(const KnownDate& known);
  // The activity of a header whose time field is at `time` and whose date
  // field lies as far after it as in the header.
  void GatherActivity(const uint8_t* time);
  // The same for the headers of the count: counted by the place of the date
  // and by the hour, and added to the activity when the place is taken by
  // another date (FlushDate) or the headers are all counted (FlushDates).
  // A header costs one count, not the activity's dozen.
  void CountActivity(const uint8_t* time);
  void FlushDate(size_t at);
  void FlushDates();

  bool wantsActivity_;
  bool wantsPairs_;
  PairTally pairs_;
  std::optional<PairRows> pairRows_;
  std::optional<ReportDescription> rowsFor_;
  uint64_t counted_ = 0;

  // A date field's eight characters with its length byte, and the day it
  // reads as; kept by the month, day and year its digits would name, so
  // that the dates of nearly three years each have a place of their own.
  struct KnownDate {
    uint64_t characters;
    uint8_t length;
    bool known;    // the entry holds a field read
    bool counted;  // its dateCounts_ hold headers not yet in the activity
    bool readable;
    int8_t month;
    int8_t weekday;
    int16_t year;
  };
  static constexpr size_t kKnownDates = 1024;
  // A known date's headers by hour, then those without a readable time.
  struct DateCounts {
    uint32_t byHour[25];
  };
  Activity activity_;
  std::unique_ptr<KnownDate[]> knownDates_;   // kKnownDates of them, when the activity is gathered
  std::unique_ptr<DateCounts[]> dateCounts_;  // the same, when the activity rides the count
  std::atomic<bool> failed_{false};           // memory ran out on a worker
};

#endif  // RUN_ACTIVITY_SCAN_H_
