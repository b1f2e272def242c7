#include "guest_clock.h"

constinit static GuestClock gGuestClock = {{0}, 0, 0, 0, 0, 0, 1, 0};

enum : uint64_t { kPerformanceFrequency = 10000000, kUnitsPerMicrosecond = 10 };

uint64_t GuestClockNow() { return GuestClockRead(&gGuestClock, HostClockNow); }
void GuestClockStart() { GuestClockStartAt(&gGuestClock, HostClockNow); }
void SetGuestClockSpeed(uint32_t factor) { GuestClockSetSpeed(&gGuestClock, factor); }
GuestClockStalls GuestClockStallCounts() { return GuestClockStallTotals(&gGuestClock); }

uint64_t KW_STDCALL KeQueryInterruptTime() { return GuestClockSinceOrigin(&gGuestClock, HostClockNow); }
uint64_t KW_STDCALL KeQueryPerformanceCounter() { return GuestClockSinceOrigin(&gGuestClock, HostClockNow); }
uint64_t KW_STDCALL KeQueryPerformanceFrequency() { return kPerformanceFrequency; }
void KW_STDCALL KeQuerySystemTime(uint64_t* time) { *time = SystemTimeNow(); }

void KW_STDCALL KeStallExecutionProcessor(uint32_t microseconds) {
  uint64_t end = HostClockNow() + (uint64_t)microseconds * kUnitsPerMicrosecond;
  while (HostClockNow() < end) __builtin_ia32_pause();
}

uint32_t KW_STDCALL RtlTimeFieldsToTime(const TimeFields* fields, uint64_t* time) {
  return (uint32_t)TimeFieldsToTime(fields, time);
}

void KW_STDCALL RtlTimeToTimeFields(const uint64_t* time, TimeFields* fields) { TimeToTimeFields(*time, fields); }
