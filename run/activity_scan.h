// The figures of the optional sections gathered in the scan's one read
// pass: each counted header's posting date and time into the activity
// counts, its author and recipient into the pairs.
#ifndef RUN_ACTIVITY_SCAN_H_
#define RUN_ACTIVITY_SCAN_H_

#include <cstdint>
#include <optional>

#include "run/header_scan.h"
#include "stats/activity.h"
#include "stats/pairs.h"

class ActivityScan : public CountedHeaders {
 public:
  // Gathers the activity when `activity`, the pairs when `pairs`.
  ActivityScan(bool activity, bool pairs) : wantsActivity_(activity), wantsPairs_(pairs) {}

  // Reads the header's date and time once, as the period does (a date or
  // time that cannot be read counts as unknown), and its two names.
  void Take(const uint8_t* header) override;

  const Activity& activity() const { return activity_; }
  const PairTally& pairs() const { return pairs_; }
  uint64_t counted() const { return counted_; }  // the headers taken

 private:
  bool wantsActivity_;
  bool wantsPairs_;
  // The date field (its length byte and the eight characters read) of the
  // header before, and what it read as; at first a field of length 0xFF,
  // which reads as no date, as lastDay_ holds.
  uint8_t lastDateField_[9] = {0xFF};
  std::optional<ActivityDay> lastDay_;
  Activity activity_;
  PairTally pairs_;
  uint64_t counted_ = 0;
};

#endif  // RUN_ACTIVITY_SCAN_H_
