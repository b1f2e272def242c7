// The guest clock's arithmetic: the game's time follows the host clock, but one reading never moves
// it on by more than 66.7 ms (a longer host stall is counted as 66.7 ms), and a speed factor above 1
// makes it run that many times as fast. One spin lock guards each clock.
//
// A clock may keep a millisecond tick of its time since the origin, which the game reads in place:
// every reading sets it, and so does a look at the clock between readings (GuestClockPeek), which
// shows what a reading would give then without taking its step, so the stall rule still holds.
#pragma once

#include <stdint.h>

#include <atomic>

enum : uint64_t { kGuestClockMaxStep = 666667 };  // 100-ns units: 66.7 ms

struct GuestClock {
  std::atomic<uint32_t> lock;
  uint32_t hasReading;
  uint64_t lastReading;         // the last host clock reading
  uint64_t removed;             // stall time left out so far
  uint32_t stalls;              // readings whose step was cut
  uint64_t extra;               // time added by the speed factor
  uint32_t speed;               // 1 (or 0) runs at the host's pace
  uint64_t origin;              // set by GuestClockStartAt
  uint32_t started;             // the origin is set; the tick counts from it
  std::atomic<uint32_t>* tick;  // milliseconds since the origin, never going back; or none
};

typedef uint64_t (*HostClockReader)();

// Reads the host clock under the clock's lock and returns the guest time.
uint64_t GuestClockRead(GuestClock* clock, HostClockReader hostClock);
// The guest time a reading would give now, without taking it; sets the tick.
uint64_t GuestClockPeek(GuestClock* clock, HostClockReader hostClock);
// Takes the current guest time as the origin.
void GuestClockStartAt(GuestClock* clock, HostClockReader hostClock);
// Guest time since the origin, 0 when it lies before it.
uint64_t GuestClockSinceOrigin(GuestClock* clock, HostClockReader hostClock);
void GuestClockSetSpeed(GuestClock* clock, uint32_t factor);

struct GuestClockStalls {
  uint32_t count;
  uint64_t removed;  // 100-ns units
};
GuestClockStalls GuestClockStallTotals(GuestClock* clock);
