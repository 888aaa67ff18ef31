#pragma once
#include <cstdint>

#include "data/Variant.h"

// Dates as day counts, for the drivers whose servers send dates as days since an epoch
// of their own. Proleptic Gregorian: every date, also before 1582, counts as the
// Gregorian calendar has it, which is what the servers do.
namespace calendar {

// Days since 1970-01-01 (negative before it).
int64_t DaysFromCivil(int64_t year, int month, int day);
inline int64_t DaysFromCivil(const TDate& date) { return DaysFromCivil(date.year, date.month, date.day); }

// The date `days` after 1970-01-01.
TDate CivilFromDays(int64_t days);

}  // namespace calendar
