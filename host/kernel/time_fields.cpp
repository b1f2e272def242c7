/*
 * Converts between calendar fields and a count of 100-ns ticks. Both directions split the time
 * into whole days and ticks within the day, and share DaysInMonth for the leap-year rule. Going
 * in, days are summed from years, months and day; coming out, they are peeled off in 400-, 100-,
 * 4- and 1-year cycles.
 */
#include "time_fields.h"

static const uint16_t kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

enum : uint64_t {
  kTicksPerMillisecond = 10000,
  kTicksPerSecond = 10000000,
  kTicksPerDay = 864000000000ull,
};
// Days in 400, 100, 4 and 1 Gregorian years.
enum : uint32_t { kDays400 = 146097, kDays100 = 36524, kDays4 = 1461, kDays1 = 365 };

static int IsLeapYear(uint32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// month must be 1 to 12, as it indexes the table directly.
static uint32_t DaysInMonth(uint32_t year, uint32_t month) {
  return kMonthDays[month - 1] + (month == 2 && IsLeapYear(year));
}

// Days from 1 January 1601 to 1 January of year (1601 begins a 400-year cycle).
static uint64_t DaysBeforeYear(uint32_t year) {
  // For 2001, y is 400: 146000 + 100 - 4 + 1 = 146097 days, exactly one full cycle.
  uint64_t y = year - 1601;
  return y * 365 + y / 4 - y / 100 + y / 400;
}

int TimeFieldsToTime(const TimeFields* fields, uint64_t* time) {
  if (fields->year < 1601 || fields->month < 1 || fields->month > 12 || fields->day == 0) return 0;
  uint64_t days = DaysBeforeYear(fields->year);
  for (uint32_t month = 1; month < fields->month; month++) days += DaysInMonth(fields->year, month);
  // The day has no upper check, so 31 April simply becomes 1 May.
  days += fields->day - 1u;
  uint64_t seconds = (uint64_t)fields->hour * 3600 + (uint64_t)fields->minute * 60 + fields->second;
  *time = days * kTicksPerDay + seconds * kTicksPerSecond + (uint64_t)fields->milliseconds * kTicksPerMillisecond;
  return 1;
}

void TimeToTimeFields(uint64_t time, TimeFields* fields) {
  uint64_t days = time / kTicksPerDay;
  uint64_t ticks = time % kTicksPerDay;
  fields->weekday = (uint16_t)((days + 1) % 7);  // 1 January 1601 was a Monday

  uint64_t cycles = days / kDays400;
  uint32_t rest = (uint32_t)(days % kDays400);
  uint32_t centuries = rest / kDays100;
  // Day 146096 of a cycle divides to 4 centuries, though a cycle has only 0 to 3. Capped at 3, the
  // remaining steps arrive at 31 December of the 400th year, such as 2000.
  if (centuries == 4) centuries = 3;  // the last day of a leap 400th year
  rest -= centuries * kDays100;
  uint32_t quads = rest / kDays4;
  rest -= quads * kDays4;
  uint32_t years = rest / kDays1;
  if (years == 4) years = 3;  // the last day of a leap year
  rest -= years * kDays1;
  uint32_t year = (uint32_t)(1601 + cycles * 400 + centuries * 100 + quads * 4 + years);

  uint32_t month = 1;
  // rest is the zero-based day of the year. In a leap year 59 loses January's 31 and stops at 28
  // in February, giving the 29th.
  while (rest >= DaysInMonth(year, month)) {
    rest -= DaysInMonth(year, month);
    month++;
  }
  // Even the largest 64-bit time falls near year 60056, so the year fits in 16 bits.
  fields->year = (uint16_t)year;
  fields->month = (uint16_t)month;
  fields->day = (uint16_t)(rest + 1);
  fields->hour = (uint16_t)(ticks / (3600 * kTicksPerSecond));
  fields->minute = (uint16_t)(ticks / (60 * kTicksPerSecond) % 60);
  fields->second = (uint16_t)(ticks / kTicksPerSecond % 60);
  fields->milliseconds = (uint16_t)(ticks / kTicksPerMillisecond % 1000);
}
