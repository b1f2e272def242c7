/*
 * Joins the one guest clock to the host clock and answers the kernel's time exports. Interrupt
 * time and the performance counter are both guest time since the origin, in 100-ns units, while
 * system time and the stall loop bypass the guest clock. GuestClockStart must run before
 * KeTickCount moves, and its thread then keeps the count moving between readings.
 */
#include "guest_clock.h"

#include "kernel_variables.h"
#include "runtime/log.h"

// Set up at compile time, so it is usable before any start-up code runs. The speed starts at 1 and
// the tick is KeTickCount itself.
constinit static GuestClock gGuestClock = {{0}, 0, 0, 0, 0, 0, 1, 0, 0, &KeTickCount};

enum : uint64_t { kPerformanceFrequency = 10000000, kUnitsPerMicrosecond = 10, kTickPeriod = 10000 };
enum : uint32_t { kTickThreadStack = 65536 };

uint64_t GuestClockNow() { return GuestClockRead(&gGuestClock, HostClockNow); }

// KeTickCount moves between the game's own readings of the clock: a look each millisecond, which
// takes no step, so a stall of the game's thread still counts as 66.7 ms.
static void KeepTickCount(void*) {
  for (;;) {
    HostSleep(kTickPeriod);
    GuestClockPeek(&gGuestClock, HostClockNow);
  }
}

void GuestClockStart() {
  // The origin comes first, because the tick is not written until the clock has started.
  GuestClockStartAt(&gGuestClock, HostClockNow);
  if (!StartThread(KeepTickCount, nullptr, kTickThreadStack)) {
    LogMessage(kLogWarning,
               "game clock: no thread to keep the tick count; it moves only when the game reads the clock");
  }
}
void SetGuestClockSpeed(uint32_t factor) { GuestClockSetSpeed(&gGuestClock, factor); }
GuestClockStalls GuestClockStallCounts() { return GuestClockStallTotals(&gGuestClock); }

uint64_t KW_STDCALL KeQueryInterruptTime() { return GuestClockSinceOrigin(&gGuestClock, HostClockNow); }
uint64_t KW_STDCALL KeQueryPerformanceCounter() { return GuestClockSinceOrigin(&gGuestClock, HostClockNow); }
uint64_t KW_STDCALL KeQueryPerformanceFrequency() { return kPerformanceFrequency; }
void KW_STDCALL KeQuerySystemTime(uint64_t* time) { *time = SystemTimeNow(); }

void KW_STDCALL KeStallExecutionProcessor(uint32_t microseconds) {
  // Widened before multiplying: 500,000,000 microseconds are 5,000,000,000 units, too many for 32
  // bits. The wait follows the host clock, so the speed factor does not shorten it.
  uint64_t end = HostClockNow() + (uint64_t)microseconds * kUnitsPerMicrosecond;
  while (HostClockNow() < end) __builtin_ia32_pause();
}

uint32_t KW_STDCALL RtlTimeFieldsToTime(const TimeFields* fields, uint64_t* time) {
  return (uint32_t)TimeFieldsToTime(fields, time);
}

void KW_STDCALL RtlTimeToTimeFields(const uint64_t* time, TimeFields* fields) { TimeToTimeFields(*time, fields); }
