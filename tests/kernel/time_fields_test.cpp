// The calendar conversions against Python's datetime over 1601 to 2400 (the table is made at build
// time by make_time_fields_reference.py), and the refusals.
#include <gtest/gtest.h>

#include <cstring>

#include "kernel/time_fields.h"

namespace {

// Checks the conversions between a 64-bit count of 100-ns units since 1 January 1601 and calendar
// fields. Each reference row pairs a time with its fields; FieldsOf turns the row into the
// structure the conversions take, and Describe names it in failures. The table test converts every
// row in both directions, and the other tests cover the day boundary and refused input.
struct ReferenceRow {
  uint64_t time;
  uint16_t year, month, day, hour, minute, second, milliseconds, weekday;
};

}  // namespace

static const ReferenceRow kReference[] = {
#include "time_fields_reference.inc"
};

static TimeFields FieldsOf(const ReferenceRow& row) {
  return {row.year, row.month, row.day, row.hour, row.minute, row.second, row.milliseconds, row.weekday};
}

static std::string Describe(const ReferenceRow& row) {
  char text[64];
  snprintf(text,
           sizeof(text),
           "%04u-%02u-%02u %02u:%02u:%02u.%03u",
           row.year,
           row.month,
           row.day,
           row.hour,
           row.minute,
           row.second,
           row.milliseconds);
  return text;
}

TEST(TimeFields, MatchesPythonsCalendarFrom1601To2400) {
  // An empty or cut-off table would let the loop below pass with little or nothing checked.
  ASSERT_GT(sizeof(kReference) / sizeof(kReference[0]), 60000u);
  size_t wrong = 0;
  for (const ReferenceRow& row : kReference) {
    TimeFields fields = FieldsOf(row);
    // The row's time must still come out although this weekday is wrong for most dates.
    fields.weekday = 6;  // ignored on the way in
    uint64_t time = 0;
    ASSERT_EQ(TimeFieldsToTime(&fields, &time), 1) << Describe(row);
    TimeFields back;
    // A field that TimeToTimeFields leaves unwritten keeps 0xCC bytes and fails the memcmp.
    memset(&back, 0xCC, sizeof(back));
    TimeToTimeFields(row.time, &back);
    // Built afresh from the row, because fields now carries the replaced weekday.
    TimeFields expected = FieldsOf(row);
    bool ok = time == row.time && memcmp(&back, &expected, sizeof(back)) == 0;
    // The counter rises for every bad row but only the first ten are printed; the check after the
    // loop still reports the full number.
    if (!ok && ++wrong <= 10) {
      ADD_FAILURE() << Describe(row) << ": time " << time << " (expected " << row.time << "), back " << back.year << "-"
                    << back.month << "-" << back.day << " " << back.hour << ":" << back.minute << ":" << back.second
                    << "." << back.milliseconds << " weekday " << back.weekday;
    }
  }
  EXPECT_EQ(wrong, 0u);
}

TEST(TimeFields, EveryTickOfADayBoundaryLandsOnTheRightDay) {
  // 100-ns units below a millisecond are dropped, not rounded.
  TimeFields fields;
  // One day is 86400 seconds times 10,000,000 units, or 864000000000. One unit less is
  // 23:59:59.9999999, which must stay at 999 ms on day 1 instead of rounding into day 2.
  TimeToTimeFields(864000000000ull - 1, &fields);  // the last tick of 1 January 1601
  EXPECT_EQ(fields.day, 1);
  EXPECT_EQ(fields.milliseconds, 999);
  TimeToTimeFields(864000000000ull, &fields);
  EXPECT_EQ(fields.day, 2);
  EXPECT_EQ(fields.weekday, 2);  // Tuesday
}

TEST(TimeFields, RefusesYearsBefore1601MonthsOutsideTheYearAndDayZero) {
  struct Case {
    TimeFields fields;
    int accepted;
  } cases[] = {
      {{1600, 12, 31, 23, 59, 59, 999, 0}, 0},
      {{1601, 13, 1, 0, 0, 0, 0, 0}, 0},
      {{1601, 0, 1, 0, 0, 0, 0, 0}, 0},
      {{2024, 2, 0, 0, 0, 0, 0, 0}, 0},
      {{1601, 1, 1, 0, 0, 0, 0, 0}, 1},
      {{2400, 12, 31, 0, 0, 0, 0, 0}, 1},
  };
  for (const Case& item : cases) {
    // A recognisable nonzero start value shows whether a refused conversion wrote to the output.
    uint64_t time = 0x5A5A5A5A;
    EXPECT_EQ(TimeFieldsToTime(&item.fields, &time), item.accepted)
        << item.fields.year << "-" << item.fields.month << "-" << item.fields.day;
    if (!item.accepted) EXPECT_EQ(time, 0x5A5A5A5Au) << "a refusal leaves the time alone";
  }
}
