// Calendar fields against the kernel's time: 100-ns units since 1 January 1601, Gregorian calendar.
#pragma once

#include <stddef.h>
#include <stdint.h>

// The game's TIME_FIELDS record. Weekday 0 is Sunday; it is ignored on the way in.
struct TimeFields {
  uint16_t year;
  uint16_t month;
  uint16_t day;
  uint16_t hour;
  uint16_t minute;
  uint16_t second;
  uint16_t milliseconds;
  uint16_t weekday;
};
static_assert(sizeof(TimeFields) == 16);
static_assert(offsetof(TimeFields, milliseconds) == 12);

// 0 for a year before 1601, a month outside 1 to 12 or a day of 0; otherwise 1 and the time. Other
// fields out of their range carry into the next larger unit.
int TimeFieldsToTime(const TimeFields* fields, uint64_t* time);
void TimeToTimeFields(uint64_t time, TimeFields* fields);
