#include "guest_clock_state.h"

static void Lock(GuestClock* clock) {
  while (clock->lock.exchange(1, std::memory_order_acquire) != 0) {
#if defined(__i386__) || defined(__x86_64__)
    __builtin_ia32_pause();
#endif
  }
}

static void Unlock(GuestClock* clock) { clock->lock.store(0, std::memory_order_release); }

uint64_t GuestClockRead(GuestClock* clock, HostClockReader hostClock) {
  Lock(clock);
  uint64_t now = hostClock();
  if (clock->hasReading && now > clock->lastReading) {
    uint64_t step = now - clock->lastReading;
    if (step > kGuestClockMaxStep) {
      clock->removed += step - kGuestClockMaxStep;
      clock->stalls++;
      step = kGuestClockMaxStep;
    }
    if (clock->speed > 1) clock->extra += (uint64_t)(clock->speed - 1) * step;
  }
  clock->lastReading = now;
  clock->hasReading = 1;
  uint64_t guest = clock->lastReading - clock->removed + clock->extra;
  Unlock(clock);
  return guest;
}

void GuestClockStartAt(GuestClock* clock, HostClockReader hostClock) {
  uint64_t now = GuestClockRead(clock, hostClock);
  Lock(clock);
  clock->origin = now;
  Unlock(clock);
}

uint64_t GuestClockSinceOrigin(GuestClock* clock, HostClockReader hostClock) {
  uint64_t now = GuestClockRead(clock, hostClock);
  Lock(clock);
  uint64_t origin = clock->origin;
  Unlock(clock);
  return now > origin ? now - origin : 0;
}

void GuestClockSetSpeed(GuestClock* clock, uint32_t factor) {
  Lock(clock);
  clock->speed = factor;
  Unlock(clock);
}

GuestClockStalls GuestClockStallTotals(GuestClock* clock) {
  Lock(clock);
  GuestClockStalls totals = {clock->stalls, clock->removed};
  Unlock(clock);
  return totals;
}
