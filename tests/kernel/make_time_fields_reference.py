#!/usr/bin/env python3
"""Writes the reference table of the time-field conversions, worked out by Python's own calendar
(datetime): rows {time in 100-ns units since 1601, year, month, day, hour, minute, second,
millisecond, weekday with Sunday 0} for dates from 1601 to 2400: every fifth day at a time of day
that moves with it, and the first and last day of every year, the end of every February and the
first of every March, at midnight and at the last millisecond of the day."""
import datetime
import sys

EPOCH = datetime.datetime(1601, 1, 1)
LAST_MILLISECOND = datetime.timedelta(hours=23, minutes=59, seconds=59, milliseconds=999)


def ticks(moment):
    delta = moment - EPOCH
    return (delta.days * 86400 + delta.seconds) * 10_000_000 + delta.microseconds * 10


def row(moment):
    weekday = moment.isoweekday() % 7
    return "{%dull, %d, %d, %d, %d, %d, %d, %d, %d}," % (
        ticks(moment), moment.year, moment.month, moment.day, moment.hour, moment.minute, moment.second,
        moment.microsecond // 1000, weekday)


def moments():
    day = datetime.date(1601, 1, 1)
    last = datetime.date(2400, 12, 31)
    index = 0
    while day <= last:
        # Seconds of the day and milliseconds that change from row to row.
        seconds = (index * 7919) % 86400
        yield datetime.datetime.combine(day, datetime.time()) + datetime.timedelta(
            seconds=seconds, milliseconds=(index * 37) % 1000)
        day += datetime.timedelta(days=5)
        index += 1
    for year in range(1601, 2401):
        february_end = datetime.date(year, 3, 1) - datetime.timedelta(days=1)
        for edge in (datetime.date(year, 1, 1), february_end, datetime.date(year, 3, 1),
                     datetime.date(year, 12, 31)):
            start = datetime.datetime.combine(edge, datetime.time())
            yield start
            yield start + LAST_MILLISECOND


def main(argv):
    if len(argv) != 2:
        print("usage: make_time_fields_reference.py OUTPUT", file=sys.stderr)
        return 2
    lines = ["// Made by make_time_fields_reference.py from Python's datetime; do not edit."]
    lines.extend(row(moment) for moment in sorted(set(moments())))
    with open(argv[1], "w") as file:
        file.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
