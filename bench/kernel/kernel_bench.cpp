// Figures for the kernel's objects and waits under the real global lock (run it under Wine or on
// Windows; scripts/bench.sh does). Nothing is asserted. The event ping-pong between two guest threads
// runs beside the same ping-pong on Windows' own events between two host threads, with the same idle
// waiters present for both, in alternating repetitions; the ratios say how far the guest's is from its
// peer and from itself without idle waiters, so that a busy machine still gives a fair reading.
#include <stdio.h>

#include <windows.h>

#include <algorithm>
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

// Each measurement runs for about this long (100-ns units), so that fast and slow ones are both read
// over enough round trips.
static const uint64_t kMeasureTime = 2000000;
static const uint32_t kRepetitions = 9;

namespace {

// The pinger decides when to stop; the ponger learns it with the last ping and answers it.
struct GuestPingPong {
  uint32_t ping, pong;
  std::atomic<uint32_t> stop;
};

struct WindowsPingPong {
  HANDLE ping, pong;
  std::atomic<uint32_t> stop;
};

}  // namespace

static void GuestPonger(void* context) {
  GuestPingPong* game = (GuestPingPong*)context;
  for (;;) {
    NtWaitForSingleObject(game->ping, 0, nullptr);
    uint32_t stop = game->stop.load();
    NtSetEvent(game->pong, nullptr);
    if (stop) return;
  }
}

static DWORD WINAPI WindowsPonger(void* context) {
  WindowsPingPong* game = (WindowsPingPong*)context;
  for (;;) {
    WaitForSingleObject(game->ping, INFINITE);
    uint32_t stop = game->stop.load();
    SetEvent(game->pong);
    if (stop) return 0;
  }
}

// One round trip: two sets and two satisfied waits between two guest threads.
static double GuestRoundTrip() {
  GuestPingPong game;
  game.ping = NewEvent(1);
  game.pong = NewEvent(1);
  game.stop.store(0);
  uint32_t ponger = Start(GuestPonger, &game);
  uint64_t start = HostClockNow();
  uint64_t rounds = 0;
  for (bool last = false; !last; rounds++) {
    last = HostClockNow() - start >= kMeasureTime;
    if (last) game.stop.store(1);
    NtSetEvent(game.ping, nullptr);
    NtWaitForSingleObject(game.pong, 0, nullptr);
  }
  double result = NsPer(start, rounds);
  WaitEnd(ponger);
  return result;
}

// The same on Windows' own auto-reset events between two host threads.
static double WindowsRoundTrip() {
  WindowsPingPong game;
  game.ping = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  game.pong = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  game.stop.store(0);
  HANDLE ponger = CreateThread(nullptr, 0, WindowsPonger, &game, 0, nullptr);
  uint64_t start = HostClockNow();
  uint64_t rounds = 0;
  for (bool last = false; !last; rounds++) {
    last = HostClockNow() - start >= kMeasureTime;
    if (last) game.stop.store(1);
    SetEvent(game.ping);
    WaitForSingleObject(game.pong, INFINITE);
  }
  double result = NsPer(start, rounds);
  WaitForSingleObject(ponger, INFINITE);
  CloseHandle(ponger);
  CloseHandle(game.ping);
  CloseHandle(game.pong);
  return result;
}

static void GuestIdleWaiter(void* context) { NtWaitForSingleObject(*(uint32_t*)context, 0, nullptr); }
static DWORD WINAPI WindowsIdleWaiter(void* context) { return WaitForSingleObject((HANDLE)context, INFINITE); }

static double Median(double* values, uint32_t count) {
  std::sort(values, values + count);
  return count % 2 ? values[count / 2] : (values[count / 2 - 1] + values[count / 2]) / 2;
}

namespace {

struct PingPongFigure {
  double guest, windows;  // medians, ns per round trip
};

}  // namespace

// With this many idle guest threads waiting on one event and as many host threads on a Windows event,
// the two ping-pongs in turn.
static PingPongFigure PingPongWithIdleWaiters(uint32_t idleWaiters) {
  uint32_t idleEvent = NewEvent(0);
  HANDLE idleWindowsEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  uint32_t guestIdle[32];
  HANDLE windowsIdle[32];
  for (uint32_t i = 0; i < idleWaiters; i++) {
    guestIdle[i] = Start(GuestIdleWaiter, &idleEvent);
    windowsIdle[i] = CreateThread(nullptr, 0, WindowsIdleWaiter, idleWindowsEvent, 0, nullptr);
  }
  HostSleep(2000000);  // let them all reach their wait
  double guest[kRepetitions], windows[kRepetitions];
  for (uint32_t r = 0; r < kRepetitions; r++) {
    if (r % 2 == 0) {
      guest[r] = GuestRoundTrip();
      windows[r] = WindowsRoundTrip();
    } else {
      windows[r] = WindowsRoundTrip();
      guest[r] = GuestRoundTrip();
    }
  }
  NtSetEvent(idleEvent, nullptr);
  SetEvent(idleWindowsEvent);
  for (uint32_t i = 0; i < idleWaiters; i++) {
    WaitEnd(guestIdle[i]);
    WaitForSingleObject(windowsIdle[i], INFINITE);
    CloseHandle(windowsIdle[i]);
  }
  CloseHandle(idleWindowsEvent);
  return {Median(guest, kRepetitions), Median(windows, kRepetitions)};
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
  HostSleep(2000000);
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
  printf("  critical section enter + leave, uncontended: %10.1f\n", CriticalSectionEnterLeave());
  printf("  event ping-pong round trip (median of %u), guest threads beside Windows' own events:\n", kRepetitions);
  printf("    idle waiters      guest    Windows   guest/Windows   guest/guest with none\n");
  const uint32_t idleCounts[] = {0, 2, 8, 32};
  double alone = 0;
  for (uint32_t idle : idleCounts) {
    PingPongFigure figure = PingPongWithIdleWaiters(idle);
    if (idle == 0) alone = figure.guest;
    printf("    %12u %10.1f %10.1f %15.2f %23.2f\n",
           idle,
           figure.guest,
           figure.windows,
           figure.guest / figure.windows,
           figure.guest / alone);
  }
  const uint32_t crowdSizes[] = {1, 8, 32};
  for (uint32_t waiters : crowdSizes) {
    printf("  WaitForObjects released, %2u waiters at once:  %10.1f per wait\n",
           waiters,
           ManyWaiters(waiters, 2000 / waiters + 50));
  }
  return 0;
}
