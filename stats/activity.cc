/*
 * Each header lands once in an hour or unknownTime, and separately once in a weekday and month or
 * unknownDate, so a missing half never loses the other.
 */
#include "stats/activity.h"

void Activity::Add(const std::optional<ActivityDay>& date, const std::optional<int>& hourOfDay) {
  if (hourOfDay) {
    ++hour[*hourOfDay];
  } else {
    ++unknownTime;
  }
  if (!date) {
    ++unknownDate;
    return;
  }
  ++weekday[date->weekday];
  if (hourOfDay) ++grid[date->weekday][*hourOfDay];
  AddToMonth(*date, 1);
}

void Activity::AddDay(const std::optional<ActivityDay>& date, const uint32_t* byHour) {
  uint64_t total = byHour[24];
  unknownTime += byHour[24];
  for (int h = 0; h < 24; ++h) {
    hour[h] += byHour[h];
    total += byHour[h];
  }
  if (!date) {
    unknownDate += total;
    return;
  }
  weekday[date->weekday] += total;
  // byHour[24] has no grid cell, though total carries it into the weekday and month.
  for (int h = 0; h < 24; ++h) grid[date->weekday][h] += byHour[h];
  AddToMonth(*date, total);
}

void Activity::AddToMonth(const ActivityDay& date, uint64_t count) {
  // A running month number makes year ends plain steps: 1999-12 is 23999, 2000-01 is 24000.
  const int month = date.year * 12 + date.month - 1;
  int first = firstYear * 12 + firstMonth - 1;
  if (months.empty()) {
    firstYear = date.year;
    firstMonth = date.month;
    months.assign(1, count);
    return;
  }
  if (month < first) {
    // Going from 2026-03 back to 2025-11 inserts four zeros, the new month's own slot included.
    months.insert(months.begin(), static_cast<size_t>(first - month), 0);
    firstYear = date.year;
    firstMonth = date.month;
    first = month;
  }
  const size_t at = static_cast<size_t>(month - first);
  if (at >= months.size()) months.resize(at + 1, 0);
  months[at] += count;
}
