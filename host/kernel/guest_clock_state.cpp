/*
 * Turns host clock readings into guest time, which is the last host reading less the stall time
 * removed plus the time added by the speed factor. GuestClockRead takes a step and updates these
 * sums; GuestClockPeek computes the same result without storing it. Both move the millisecond tick
 * once GuestClockStartAt has set an origin. The public functions take the spin lock themselves and
 * it does not nest, so one that needs a reading takes it before locking.
 */
#include "guest_clock_state.h"

static void Lock(GuestClock* clock) {
  while (clock->lock.exchange(1, std::memory_order_acquire) != 0) {
#if defined(__i386__) || defined(__x86_64__)
    __builtin_ia32_pause();
#endif
  }
}

static void Unlock(GuestClock* clock) { clock->lock.store(0, std::memory_order_release); }

enum : uint64_t { kUnitsPerMillisecond = 10000 };

// Under the lock. Writers only move the tick on (modulo 2^32, as the console's tick wraps), so it
// never goes back when a look at a higher speed came before a reading at a lower one.
static void SetTick(GuestClock* clock, uint64_t guest) {
  if (clock->tick == nullptr || !clock->started) return;
  uint64_t since = guest > clock->origin ? guest - clock->origin : 0;
  uint32_t milliseconds = (uint32_t)(since / kUnitsPerMillisecond);
  uint32_t current = clock->tick->load(std::memory_order_relaxed);
  // The signed difference handles the wrap: from 0xFFFFFFFF to 0 is +1 and is stored, while from
  // 500 to 498 is -2 and is ignored.
  if ((int32_t)(milliseconds - current) > 0) clock->tick->store(milliseconds, std::memory_order_relaxed);
}

// Under the lock: the step a reading at now takes, cut at the stall limit, before the speed factor.
static uint64_t StepTo(const GuestClock* clock, uint64_t now) {
  if (!clock->hasReading || now <= clock->lastReading) return 0;
  uint64_t step = now - clock->lastReading;
  return step > kGuestClockMaxStep ? kGuestClockMaxStep : step;
}

uint64_t GuestClockRead(GuestClock* clock, HostClockReader hostClock) {
  Lock(clock);
  uint64_t now = hostClock();
  if (clock->hasReading && now > clock->lastReading) {
    // After a host gap of 5,000,000 units (500 ms) the step is 666,667, and the other 4,333,333 go
    // into removed as one stall.
    uint64_t whole = now - clock->lastReading;
    uint64_t step = StepTo(clock, now);
    if (step < whole) {
      clock->removed += whole - step;
      clock->stalls++;
    }
    // The host's own pace already counts once, so only the surplus is added: at speed 3 a step of
    // 100,000 adds 200,000.
    if (clock->speed > 1) clock->extra += (uint64_t)(clock->speed - 1) * step;
  }
  clock->lastReading = now;
  clock->hasReading = 1;
  uint64_t guest = clock->lastReading - clock->removed + clock->extra;
  SetTick(clock, guest);
  Unlock(clock);
  return guest;
}

uint64_t GuestClockPeek(GuestClock* clock, HostClockReader hostClock) {
  Lock(clock);
  uint64_t now = hostClock();
  uint64_t guest = now - clock->removed + clock->extra;
  if (clock->hasReading) {
    uint64_t speed = clock->speed > 1 ? clock->speed : 1;
    // lastReading stays put, so repeated looks during a stall keep measuring from the same reading
    // and stop at the limit, multiplied by the speed.
    guest = clock->lastReading - clock->removed + clock->extra + speed * StepTo(clock, now);
  }
  SetTick(clock, guest);
  Unlock(clock);
  return guest;
}

void GuestClockStartAt(GuestClock* clock, HostClockReader hostClock) {
  uint64_t now = GuestClockRead(clock, hostClock);
  Lock(clock);
  clock->origin = now;
  clock->started = 1;
  // Stored directly, because SetTick only moves the tick forward and could not bring it back to 0.
  if (clock->tick != nullptr) clock->tick->store(0, std::memory_order_relaxed);
  Unlock(clock);
}

// This takes a real reading, so each call also counts as a step for the stall limit.
uint64_t GuestClockSinceOrigin(GuestClock* clock, HostClockReader hostClock) {
  uint64_t now = GuestClockRead(clock, hostClock);
  Lock(clock);
  uint64_t origin = clock->origin;
  Unlock(clock);
  return now > origin ? now - origin : 0;
}

void GuestClockSetSpeed(GuestClock* clock, uint32_t factor) {
  Lock(clock);
  // The new factor covers the whole step since the last reading, including the part that passed
  // before this call.
  clock->speed = factor;
  Unlock(clock);
}

GuestClockStalls GuestClockStallTotals(GuestClock* clock) {
  Lock(clock);
  // Both totals are copied under one lock, so they belong to the same moment.
  GuestClockStalls totals = {clock->stalls, clock->removed};
  Unlock(clock);
  return totals;
}
