// Figures for the kernel's objects and waits under the real global lock (run it under Wine or on
// Windows; scripts/bench.sh does). Nothing is asserted: every state change wakes every waiter by
// design, and these figures show what that costs as idle waiters pile up.
#include <stdio.h>

#include <atomic>

#include "kernel/guest_thread.h"
#include "kernel/kernel_object_exports.h"
#include "runtime/log.h"
#include "runtime/platform.h"

static void KW_STDCALL RunRoutine(void* start, void* context) { ((void (*)(void*))start)(context); }

static uint32_t Start(void (*routine)(void*), void* context) {
  uint32_t handle = 0;
  PsCreateSystemThreadEx(&handle, 0, 0, 0, nullptr, (void*)routine, context, 0, 0, RunRoutine);
  return handle;
}

static void WaitEnd(uint32_t handle) { NtWaitForSingleObject(handle, 0, nullptr); }

static uint32_t NewEvent(uint32_t type) {
  uint32_t handle = 0;
  NtCreateEvent(&handle, nullptr, type, 0);
  return handle;
}

static double NsPer(uint64_t start, uint64_t count) { return (HostClockNow() - start) * 100.0 / (double)count; }

static double CriticalSectionEnterLeave() {
  GuestCriticalSection section;
  RtlInitializeCriticalSection(&section);
  const uint64_t rounds = 2000000;
  uint64_t start = HostClockNow();
  for (uint64_t i = 0; i < rounds; i++) {
    RtlEnterCriticalSection(&section);
    RtlLeaveCriticalSection(&section);
  }
  return NsPer(start, rounds);
}

namespace {

struct PingPong {
  uint32_t ping, pong;
  uint32_t rounds;
};

}  // namespace

static void Ponger(void* context) {
  PingPong* game = (PingPong*)context;
  for (uint32_t i = 0; i < game->rounds; i++) {
    NtWaitForSingleObject(game->ping, 0, nullptr);
    NtSetEvent(game->pong, nullptr);
  }
}

static void IdleWaiter(void* context) { NtWaitForSingleObject(*(uint32_t*)context, 0, nullptr); }

// One round trip: two sets and two satisfied waits, between two guest threads, beside idle waiters
// that every set wakes too.
static double EventPingPong(uint32_t idleWaiters, uint32_t rounds) {
  uint32_t idleEvent = NewEvent(0);
  uint32_t idle[32];
  for (uint32_t i = 0; i < idleWaiters; i++) idle[i] = Start(IdleWaiter, &idleEvent);
  HostSleep(200000);  // let them all reach their wait
  PingPong game{NewEvent(1), NewEvent(1), rounds};
  uint32_t ponger = Start(Ponger, &game);
  uint64_t start = HostClockNow();
  for (uint32_t i = 0; i < rounds; i++) {
    NtSetEvent(game.ping, nullptr);
    NtWaitForSingleObject(game.pong, 0, nullptr);
  }
  double result = NsPer(start, rounds);
  WaitEnd(ponger);
  NtSetEvent(idleEvent, nullptr);
  for (uint32_t i = 0; i < idleWaiters; i++) WaitEnd(idle[i]);
  return result;
}

namespace {

struct Crowd {
  uint32_t events[32];
  uint32_t done;  // synchronization event: the last waiter of a round passed
  uint32_t waiters;
  uint32_t rounds;
  std::atomic<uint32_t> passed;
  std::atomic<uint32_t> next;
};

}  // namespace

static void CrowdWaiter(void* context) {
  Crowd* crowd = (Crowd*)context;
  uint32_t index = crowd->next.fetch_add(1);
  for (uint32_t i = 0; i < crowd->rounds; i++) {
    NtWaitForSingleObject(crowd->events[index], 0, nullptr);
    if (crowd->passed.fetch_add(1) + 1 == crowd->waiters) {
      crowd->passed.store(0);
      NtSetEvent(crowd->done, nullptr);
    }
  }
}

// Each round sets every waiter's own event in turn; the figure is per satisfied wait.
static double ManyWaiters(uint32_t waiters, uint32_t rounds) {
  Crowd* crowd = new Crowd();
  crowd->waiters = waiters;
  crowd->rounds = rounds;
  crowd->done = NewEvent(1);
  for (uint32_t i = 0; i < waiters; i++) crowd->events[i] = NewEvent(1);
  uint32_t threads[32];
  for (uint32_t i = 0; i < waiters; i++) threads[i] = Start(CrowdWaiter, crowd);
  HostSleep(200000);
  uint64_t start = HostClockNow();
  for (uint32_t i = 0; i < rounds; i++) {
    for (uint32_t w = 0; w < waiters; w++) NtSetEvent(crowd->events[w], nullptr);
    NtWaitForSingleObject(crowd->done, 0, nullptr);
  }
  double result = NsPer(start, (uint64_t)rounds * waiters);
  for (uint32_t i = 0; i < waiters; i++) WaitEnd(threads[i]);
  delete crowd;
  return result;
}

int main() {
  GlobalLockInit();
  TlsSlotAllocate();
  InitMainGuestThread();
  gVerbosity.store(kLogError);  // thread starts would log a line each
  printf("kernel objects (ns per operation, %u processors)\n", ProcessorCount());
  printf("  critical section enter + leave, uncontended: %8.1f\n", CriticalSectionEnterLeave());
  printf("  event ping-pong round trip, no idle waiter:   %8.1f\n", EventPingPong(0, 20000));
  const uint32_t idleCounts[] = {2, 8, 32};
  for (uint32_t idle : idleCounts) {
    printf(
        "  event ping-pong round trip, %2u idle waiters:  %8.1f\n", idle, EventPingPong(idle, 20000 / (1 + idle / 4)));
  }
  const uint32_t crowdSizes[] = {1, 8, 32};
  for (uint32_t waiters : crowdSizes) {
    printf("  WaitForObjects released, %2u waiters at once:  %8.1f per wait\n",
           waiters,
           ManyWaiters(waiters, 2000 / waiters + 50));
  }
  return 0;
}
