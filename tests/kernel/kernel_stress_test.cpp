// Several guest threads hammer one critical section, a mutant and a ring of events at once, for a
// fixed number of rounds. The counts must come out exact and no wake-up may be lost: a lost one stops
// the ring, and the bounded wait for the threads' ends then fails. The same for a semaphore and a
// timer among them, handles closed by several threads at once, host threads without a guest thread
// in sections and mutants, and kernel objects taken at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "kernel/nt_status.h"
#include "kernel_test_support.h"
#include "runtime/platform.h"

namespace {

enum {
  kHammerThreads = 4,
  kSectionRounds = 10000,
  kMutantRounds = 1000,
  kRingThreads = 4,
  kRingRounds = 1000,
};

// Static: should a run time out, the threads still running keep valid memory.
struct Stress {
  uint32_t go;  // notification event: all start together
  GuestCriticalSection section;
  uint32_t mutant;
  uint32_t ring[kRingThreads];  // synchronization events: the token passes round
  volatile uint32_t sectionCount;
  volatile uint32_t mutantCount;
  volatile uint32_t ringCount;
  std::atomic<uint32_t> inside[3];  // who is in each of the three guarded places
  std::atomic<uint32_t> overlaps;
  std::atomic<uint32_t> timedOut;
  std::atomic<uint32_t> failures;
};

}  // namespace

static Stress gStress;

static void Exclusive(volatile uint32_t* counter, std::atomic<uint32_t>* inside) {
  if (inside->fetch_add(1) != 0) gStress.overlaps.fetch_add(1);
  *counter = *counter + 1;
  inside->fetch_sub(1);
}

static void Hammer(void* context) {
  uint32_t index = (uint32_t)(uintptr_t)context;
  NtWaitForSingleObject(gStress.go, 0, nullptr);
  for (uint32_t round = 0; round < kSectionRounds; round++) {
    RtlEnterCriticalSection(&gStress.section);
    bool twice = (round + index) % 7 == 0;
    if (twice) RtlEnterCriticalSection(&gStress.section);
    Exclusive(&gStress.sectionCount, &gStress.inside[0]);
    if (twice) RtlLeaveCriticalSection(&gStress.section);
    RtlLeaveCriticalSection(&gStress.section);
    if (round % (kSectionRounds / kMutantRounds) != 0) continue;
    if (NtWaitForSingleObject(gStress.mutant, 0, nullptr) != kStatusSuccess) gStress.failures.fetch_add(1);
    Exclusive(&gStress.mutantCount, &gStress.inside[1]);
    if (NtReleaseMutant(gStress.mutant, nullptr) != kStatusSuccess) gStress.failures.fetch_add(1);
  }
}

static void PassToken(void* context) {
  uint32_t index = (uint32_t)(uintptr_t)context;
  NtWaitForSingleObject(gStress.go, 0, nullptr);
  int64_t oneMs = -10000;
  for (uint32_t round = 0; round < kRingRounds; round++) {
    // Short timed waits, so the deadline path runs under the same traffic.
    uint32_t status;
    while ((status = NtWaitForSingleObject(gStress.ring[index], 0, &oneMs)) == kStatusTimeout) {
      gStress.timedOut.fetch_add(1);
    }
    if (status != kStatusSuccess) gStress.failures.fetch_add(1);
    Exclusive(&gStress.ringCount, &gStress.inside[2]);
    NtSetEvent(gStress.ring[(index + 1) % kRingThreads], nullptr);
  }
}

TEST(KernelStress, CriticalSectionMutantAndEventsKeepExactCounts) {
  KernelReady();
  NtCreateEvent(&gStress.go, nullptr, 0, 0);
  RtlInitializeCriticalSection(&gStress.section);
  NtCreateMutant(&gStress.mutant, nullptr, 0);
  for (uint32_t& event : gStress.ring) NtCreateEvent(&event, nullptr, 1, 0);
  uint32_t threads[kHammerThreads + kRingThreads];
  for (uint32_t i = 0; i < kHammerThreads; i++) threads[i] = StartTestThread(Hammer, (void*)(uintptr_t)i);
  for (uint32_t i = 0; i < kRingThreads; i++)
    threads[kHammerThreads + i] = StartTestThread(PassToken, (void*)(uintptr_t)i);
  uint64_t start = HostClockNow();
  NtSetEvent(gStress.ring[0], nullptr);
  NtSetEvent(gStress.go, nullptr);
  int64_t bound = RelativeMs(40000);
  ASSERT_EQ(NtWaitForMultipleObjectsEx(kHammerThreads + kRingThreads, threads, 0, 0, 0, &bound), kStatusSuccess)
      << "a thread is stuck: section " << gStress.sectionCount << " mutant " << gStress.mutantCount << " ring "
      << gStress.ringCount;
  printf("stress: %.0f ms, %u timed-out ring waits\n", (HostClockNow() - start) / 10000.0, gStress.timedOut.load());
  EXPECT_EQ(gStress.sectionCount, (uint32_t)(kHammerThreads * kSectionRounds));
  EXPECT_EQ(gStress.mutantCount, (uint32_t)(kHammerThreads * kMutantRounds));
  EXPECT_EQ(gStress.ringCount, (uint32_t)(kRingThreads * kRingRounds));
  EXPECT_EQ(gStress.overlaps.load(), 0u);
  EXPECT_EQ(gStress.failures.load(), 0u);
  EXPECT_EQ(gStress.section.lockCount, -1);
  EXPECT_EQ(gStress.section.recursionCount, 0);
  EXPECT_EQ(gStress.section.owner, 0u);
  EXPECT_EQ(((DispatcherHeader*)LookupHandle(gStress.mutant, 0))->signalState, 1);
  // The token came back to the first thread's event after the last round.
  EXPECT_EQ(((DispatcherHeader*)LookupHandle(gStress.ring[0], 0))->signalState, 1);
}

// Eight guest threads on a semaphore, a mutant, a timer and events at once: two producers give the
// semaphore its units one by one, three consumers take a unit and the mutant together (a wait for
// all) with short timeouts, a ticker fires a synchronization timer and waits for its acknowledgement,
// and two others race for each firing. The host has no calls of its own that release a semaphore or
// fire a timer, so this test changes their states under the global lock as the kernel would and
// tells the waiters.
namespace {

enum {
  kProducers = 2,
  kUnitsEach = 2000,
  kConsumers = 3,
  kTicks = 2000,
  kTimerWaiters = 2,
  kMixedThreads = kProducers + kConsumers + 1 + kTimerWaiters,
};
static_assert(kMixedThreads == 8);

struct KernelSemaphore {
  DispatcherHeader header;
  int32_t limit;
};

struct Mixed {
  uint32_t go;  // notification event
  KernelSemaphore semaphore;
  uint32_t mutant;
  KernelTimer timer;
  uint32_t acknowledged;  // synchronization event: a firing was taken
  volatile uint32_t consumed;
  volatile uint32_t ticksTaken;
  std::atomic<uint32_t> unitsLeft;
  std::atomic<uint32_t> ticking;
  std::atomic<uint32_t> inside[2];
  std::atomic<uint32_t> timedOut;
  std::atomic<uint32_t> failures;
};

}  // namespace

static Mixed gMixed;

static void ChangeState(DispatcherHeader* object, int32_t signalState) {
  GlobalLockEnter();
  object->signalState = signalState;
  WakeObjectWaiters(object);
  GlobalLockLeave();
}

static void Produce(void*) {
  NtWaitForSingleObject(gMixed.go, 0, nullptr);
  for (uint32_t i = 0; i < kUnitsEach; i++) {
    GlobalLockEnter();
    gMixed.semaphore.header.signalState++;
    WakeObjectWaiters(&gMixed.semaphore);
    GlobalLockLeave();
    if (i % 16 == 0) YieldThread();
  }
}

static void Consume(void*) {
  NtWaitForSingleObject(gMixed.go, 0, nullptr);
  DispatcherHeader* both[2] = {&gMixed.semaphore.header, (DispatcherHeader*)LookupHandle(gMixed.mutant, 0)};
  int64_t oneMs = -10000;
  while (gMixed.unitsLeft.load() > 0) {
    uint32_t status = WaitForObjects(2, both, true, &oneMs);
    if (status == kStatusTimeout) {
      gMixed.timedOut.fetch_add(1);
      continue;
    }
    if (status != kStatusSuccess) gMixed.failures.fetch_add(1);
    Exclusive(&gMixed.consumed, &gMixed.inside[0]);
    gMixed.unitsLeft.fetch_sub(1);
    if (NtReleaseMutant(gMixed.mutant, nullptr) != kStatusSuccess) gMixed.failures.fetch_add(1);
  }
}

static void Tick(void*) {
  NtWaitForSingleObject(gMixed.go, 0, nullptr);
  for (uint32_t i = 0; i < kTicks; i++) {
    ChangeState(&gMixed.timer.header, 1);
    if (NtWaitForSingleObject(gMixed.acknowledged, 0, nullptr) != kStatusSuccess) gMixed.failures.fetch_add(1);
  }
  gMixed.ticking.store(0);
}

static void TakeTicks(void*) {
  NtWaitForSingleObject(gMixed.go, 0, nullptr);
  int64_t oneMs = -10000;
  for (;;) {
    uint32_t status = KeWaitForSingleObject(&gMixed.timer, 0, 0, 0, &oneMs);
    if (status == kStatusTimeout) {
      if (gMixed.ticking.load() == 0) return;
      gMixed.timedOut.fetch_add(1);
      continue;
    }
    if (status != kStatusSuccess) gMixed.failures.fetch_add(1);
    Exclusive(&gMixed.ticksTaken, &gMixed.inside[1]);
    NtSetEvent(gMixed.acknowledged, nullptr);
  }
}

TEST(KernelStress, SemaphoreTimerMutantAndEventsKeepExactCounts) {
  KernelReady();
  uint32_t overlaps = gStress.overlaps.load();  // Exclusive() counts them in the first test's record
  NtCreateEvent(&gMixed.go, nullptr, 0, 0);
  InitDispatcherHeader(&gMixed.semaphore.header, kSemaphoreObject, sizeof(KernelSemaphore) / 4);
  gMixed.semaphore.limit = 0x7FFFFFFF;
  NtCreateMutant(&gMixed.mutant, nullptr, 0);
  KeInitializeTimerEx(&gMixed.timer, 1);
  NtCreateEvent(&gMixed.acknowledged, nullptr, 1, 0);
  gMixed.unitsLeft.store(kProducers * kUnitsEach);
  gMixed.ticking.store(1);
  uint32_t threads[kMixedThreads];
  uint32_t n = 0;
  for (int i = 0; i < kProducers; i++) threads[n++] = StartTestThread(Produce, nullptr);
  for (int i = 0; i < kConsumers; i++) threads[n++] = StartTestThread(Consume, nullptr);
  threads[n++] = StartTestThread(Tick, nullptr);
  for (int i = 0; i < kTimerWaiters; i++) threads[n++] = StartTestThread(TakeTicks, nullptr);
  uint64_t start = HostClockNow();
  NtSetEvent(gMixed.go, nullptr);
  int64_t bound = RelativeMs(40000);
  ASSERT_EQ(NtWaitForMultipleObjectsEx(kMixedThreads, threads, 0, 0, 0, &bound), kStatusSuccess)
      << "a thread is stuck: consumed " << gMixed.consumed << " ticks taken " << gMixed.ticksTaken;
  printf("mixed stress: %.0f ms, %u timed-out waits\n", (HostClockNow() - start) / 10000.0, gMixed.timedOut.load());
  EXPECT_EQ(gMixed.consumed, (uint32_t)(kProducers * kUnitsEach));
  EXPECT_EQ(gMixed.semaphore.header.signalState, 0) << "every unit given was taken once";
  EXPECT_EQ(gMixed.ticksTaken, (uint32_t)kTicks);
  EXPECT_EQ(gMixed.timer.header.signalState, 0) << "each firing went to one waiter";
  EXPECT_EQ(gStress.overlaps.load(), overlaps);
  EXPECT_EQ(gMixed.failures.load(), 0u);
  const KernelMutant* mutant = (const KernelMutant*)LookupHandle(gMixed.mutant, 0);
  EXPECT_EQ(mutant->header.signalState, 1);
  EXPECT_EQ(mutant->owner, 0u);
}

// Round after round, two threads close the same handles at once, meeting before each one, while a
// third makes and closes handles of its own: each handle is closed exactly once, and no close takes
// away a slot that was given to another handle after it.
namespace {

enum { kCloseRounds = 10, kClosers = 2, kClosedHandles = 1000, kMakerHandles = 500 };

struct CloseRace {
  uint32_t go;
  uint32_t handles[kClosedHandles];
  std::atomic<uint32_t> arrived;  // closers at the start line of each handle, counted over the round
  std::atomic<uint32_t> closed;
  std::atomic<uint32_t> refused;
  std::atomic<uint32_t> otherStatus;
  std::atomic<uint32_t> makerClosed;
  std::atomic<uint32_t> makerFailures;
};

}  // namespace

static CloseRace gCloseRace;

static void CloseEveryHandle(void* context) {
  NtWaitForSingleObject(gCloseRace.go, 0, nullptr);
  for (uint32_t i = 0; i < kClosedHandles; i++) {
    gCloseRace.arrived.fetch_add(1);
    while (gCloseRace.arrived.load() < (i + 1) * kClosers) __builtin_ia32_pause();
    uint32_t status = NtClose(gCloseRace.handles[i]);
    if (status == kStatusSuccess) {
      gCloseRace.closed.fetch_add(1);
    } else if (status == kStatusInvalidHandle) {
      gCloseRace.refused.fetch_add(1);
    } else {
      gCloseRace.otherStatus.fetch_add(1);
    }
  }
}

static void MakeAndCloseOwnHandles(void* context) {
  NtWaitForSingleObject(gCloseRace.go, 0, nullptr);
  for (uint32_t i = 0; i < kMakerHandles; i++) {
    uint32_t handle = 0;
    NtCreateEvent(&handle, nullptr, 0, 0);
    if (NtClose(handle) == kStatusSuccess) {
      gCloseRace.makerClosed.fetch_add(1);
    } else {
      gCloseRace.makerFailures.fetch_add(1);
    }
  }
}

TEST(KernelStress, EachHandleIsClosedOnceWhenThreadsCloseItAtOnce) {
  KernelReady();
  for (uint32_t round = 0; round < kCloseRounds; round++) {
    NtCreateEvent(&gCloseRace.go, nullptr, 0, 0);
    for (uint32_t& handle : gCloseRace.handles) NtCreateEvent(&handle, nullptr, 0, 0);
    gCloseRace.arrived = 0;
    uint32_t threads[kClosers + 1];
    for (uint32_t i = 0; i < kClosers; i++) threads[i] = StartTestThread(CloseEveryHandle, nullptr);
    threads[kClosers] = StartTestThread(MakeAndCloseOwnHandles, nullptr);
    NtSetEvent(gCloseRace.go, nullptr);
    int64_t bound = RelativeMs(20000);
    ASSERT_EQ(NtWaitForMultipleObjectsEx(kClosers + 1, threads, 0, 0, 0, &bound), kStatusSuccess) << "round " << round;
    for (uint32_t handle : gCloseRace.handles) EXPECT_EQ(GetHandleKind(handle), 0u) << handle;
    for (uint32_t handle : threads) NtClose(handle);
    NtClose(gCloseRace.go);
  }
  // Handles take the lowest free slot, so the maker may be given a number one closer has just freed
  // and the other closer's late close then closes the maker's handle, as a stale handle does on any
  // system: that close succeeds and the maker's own close fails, one for one. What must hold is that
  // every handle made is closed exactly once (a double close adds a success, a close that frees a
  // slot already given to another thread loses one) and every other close is refused.
  EXPECT_EQ(gCloseRace.closed.load() + gCloseRace.makerClosed.load(),
            (uint32_t)(kCloseRounds * (kClosedHandles + kMakerHandles)));
  EXPECT_EQ(gCloseRace.refused.load() + gCloseRace.makerFailures.load(),
            (uint32_t)(kCloseRounds * (kClosers - 1) * kClosedHandles));
  EXPECT_EQ(gCloseRace.otherStatus.load(), 0u);
}

// Host threads without a guest thread (the host's own workers) hold a critical section and a mutant
// each for themselves, as guest threads do.
namespace {

enum { kHostThreads = 4, kHostSectionRounds = 20000, kHostMutantRounds = 1000 };

struct HostShare {
  std::atomic<uint32_t> go;
  GuestCriticalSection section;
  uint32_t mutant;
  volatile uint32_t sectionCount;
  volatile uint32_t mutantCount;
  std::atomic<uint32_t> inside[2];
  std::atomic<uint32_t> overlaps;
  std::atomic<uint32_t> failures;
  std::atomic<uint32_t> finished;
};

}  // namespace

static HostShare gHostShare;

static void HostHammer(void* context) {
  while (gHostShare.go.load() == 0) YieldThread();
  int64_t bound = RelativeMs(20000);
  for (uint32_t round = 0; round < kHostSectionRounds; round++) {
    RtlEnterCriticalSection(&gHostShare.section);
    Exclusive(&gHostShare.sectionCount, &gHostShare.inside[0]);
    RtlLeaveCriticalSection(&gHostShare.section);
    if (round % (kHostSectionRounds / kHostMutantRounds) != 0) continue;
    if (NtWaitForSingleObject(gHostShare.mutant, 0, &bound) != kStatusSuccess) {
      gHostShare.failures.fetch_add(1);
      continue;
    }
    Exclusive(&gHostShare.mutantCount, &gHostShare.inside[1]);
    if (NtReleaseMutant(gHostShare.mutant, nullptr) != kStatusSuccess) gHostShare.failures.fetch_add(1);
  }
  gHostShare.finished.fetch_add(1);
}

TEST(KernelStress, HostThreadsWithoutAGuestThreadEachOwnForThemselves) {
  KernelReady();
  RtlInitializeCriticalSection(&gHostShare.section);
  NtCreateMutant(&gHostShare.mutant, nullptr, 0);
  for (uint32_t i = 0; i < kHostThreads; i++) ASSERT_EQ(StartThread(HostHammer, nullptr, 65536), 1);
  gHostShare.go = 1;
  for (uint32_t waited = 0; waited < 40000 && gHostShare.finished.load() < kHostThreads; waited += 10) {
    HostSleep(100000);
  }
  ASSERT_EQ(gHostShare.finished.load(), (uint32_t)kHostThreads) << "a host thread is stuck";
  EXPECT_EQ(gHostShare.sectionCount, (uint32_t)(kHostThreads * kHostSectionRounds));
  EXPECT_EQ(gHostShare.mutantCount, (uint32_t)(kHostThreads * kHostMutantRounds));
  EXPECT_EQ(gHostShare.overlaps.load(), 0u);
  EXPECT_EQ(gHostShare.failures.load(), 0u);
  EXPECT_EQ(gHostShare.section.lockCount, -1);
  EXPECT_EQ(gHostShare.section.owner, 0u);
  EXPECT_EQ(((DispatcherHeader*)LookupHandle(gHostShare.mutant, 0))->signalState, 1);
}

// A mutant one host thread holds is not another host thread's to release, nor to take again.
namespace {

struct HostHolder {
  uint32_t mutant;
  std::atomic<uint32_t> step;  // 1 taken, 2 may let go, 3 let go
  uint32_t releaseStatus;
};

}  // namespace

static void HoldMutantOnAHostThread(void* context) {
  HostHolder* holder = (HostHolder*)context;
  int64_t bound = RelativeMs(5000);
  if (NtWaitForSingleObject(holder->mutant, 0, &bound) != kStatusSuccess) return;
  holder->step = 1;
  for (uint32_t i = 0; i < 5000 && holder->step.load() != 2; i++) HostSleep(10000);
  holder->releaseStatus = NtReleaseMutant(holder->mutant, nullptr);
  holder->step = 3;
}

static void TryMutantOnAHostThread(void* context) {
  HostHolder* holder = (HostHolder*)context;
  int64_t none = 0;
  holder->releaseStatus = NtReleaseMutant(holder->mutant, nullptr);
  holder->step = NtWaitForSingleObject(holder->mutant, 0, &none) == kStatusTimeout ? 10 : 11;
}

TEST(KernelStress, AHostThreadsMutantIsNotAnotherHostThreads) {
  KernelReady();
  static HostHolder holder;
  static HostHolder other;
  NtCreateMutant(&holder.mutant, nullptr, 0);
  other.mutant = holder.mutant;
  ASSERT_EQ(StartThread(HoldMutantOnAHostThread, &holder, 65536), 1);
  for (uint32_t i = 0; i < 5000 && holder.step.load() != 1; i++) HostSleep(10000);
  ASSERT_EQ(holder.step.load(), 1u);
  ASSERT_EQ(StartThread(TryMutantOnAHostThread, &other, 65536), 1);
  for (uint32_t i = 0; i < 5000 && other.step.load() < 10; i++) HostSleep(10000);
  EXPECT_EQ(other.releaseStatus, (uint32_t)kStatusMutantNotOwned);
  EXPECT_EQ(other.step.load(), 10u) << "the other host thread took the mutant as its own";
  holder.step = 2;
  for (uint32_t i = 0; i < 5000 && holder.step.load() != 3; i++) HostSleep(10000);
  EXPECT_EQ(holder.releaseStatus, (uint32_t)kStatusSuccess);
  EXPECT_EQ(((DispatcherHeader*)LookupHandle(holder.mutant, 0))->signalState, 1);
}

// While a kernel object's memory is being found (the page allocator waits and tries again when the
// system refuses), other threads keep the global lock for their own waits and events. The address
// space is taken up so that the allocator has to wait; a helper gives it back once the other thread
// has done its rounds, or after a while.
namespace {

enum : uint32_t { kLockRounds = 200, kHeldReservations = 40000, kGiveBackAfterMs = 300 };

struct AllocationWait {
  std::atomic<uint32_t> go;  // a plain flag: the helpers must not need the global lock to start
  std::atomic<uint32_t> started;
  uint32_t token;  // synchronization event, set and taken round after round
  std::atomic<uint32_t> rounds;
  std::atomic<uint32_t> givenBack;
  std::atomic<uint32_t> roundsWhenGivenBack;
  void* held[kHeldReservations];
  uint32_t heldCount;
};

}  // namespace

static AllocationWait gAllocationWait;

static void WaitForTheGo() {
  gAllocationWait.started.fetch_add(1);
  for (uint32_t i = 0; i < 20000 && gAllocationWait.go.load() == 0; i++) HostSleep(10000);
}

static void UseTheLockMeanwhile(void* context) {
  WaitForTheGo();
  HostSleep(500000);  // 50 ms: the allocator is waiting by now
  int64_t none = 0;
  for (uint32_t i = 0; i < kLockRounds; i++) {
    NtSetEvent(gAllocationWait.token, nullptr);
    if (NtWaitForSingleObject(gAllocationWait.token, 0, &none) == kStatusSuccess) gAllocationWait.rounds.fetch_add(1);
  }
}

static void GiveTheAddressSpaceBack(void* context) {
  WaitForTheGo();
  for (uint32_t waited = 0; waited < kGiveBackAfterMs && gAllocationWait.rounds.load() < kLockRounds; waited += 5) {
    HostSleep(50000);
  }
  gAllocationWait.roundsWhenGivenBack = gAllocationWait.rounds.load();
  // Marked first: the allocator may succeed as soon as the first range is free.
  gAllocationWait.givenBack = 1;
  for (uint32_t i = 0; i < gAllocationWait.heldCount; i++) VmRelease(gAllocationWait.held[i]);
}

TEST(KernelStress, OtherThreadsTakeTheGlobalLockWhileAKernelObjectWaitsForMemory) {
  KernelReady();
  NtCreateEvent(&gAllocationWait.token, nullptr, 1, 0);
  AllocKernelObject(16);  // the current block is in use: the next object of a whole block needs a new one
  uint32_t threads[2] = {StartTestThread(UseTheLockMeanwhile, nullptr),
                         StartTestThread(GiveTheAddressSpaceBack, nullptr)};
  // A thread frees its start block as it starts: a late start would leave a hole in the full address space.
  for (uint32_t i = 0; i < 2000 && gAllocationWait.started.load() < 2; i++) HostSleep(10000);
  ASSERT_EQ(gAllocationWait.started.load(), 2u);
  // Every free range of the address space, largest pieces first.
  for (uint32_t size = 0x40000000; size >= 0x10000; size /= 2) {
    while (gAllocationWait.heldCount < kHeldReservations) {
      void* range = VmReserve(nullptr, size, kVmNoAccess);
      if (range == nullptr) break;
      gAllocationWait.held[gAllocationWait.heldCount++] = range;
    }
  }
  gAllocationWait.go = 1;
  void* object = AllocKernelObject(65536);
  uint32_t givenBack = gAllocationWait.givenBack.load();
  int64_t bound = RelativeMs(20000);
  ASSERT_EQ(NtWaitForMultipleObjectsEx(2, threads, 0, 0, 0, &bound), kStatusSuccess);
  EXPECT_NE(object, nullptr);
  EXPECT_EQ(givenBack, 1u) << "the object came before the memory was given back: nothing had to wait";
  EXPECT_EQ(gAllocationWait.roundsWhenGivenBack.load(), kLockRounds)
      << "the other thread could not take the global lock while the object waited for memory";
  EXPECT_EQ(gAllocationWait.rounds.load(), kLockRounds);
  for (uint32_t handle : threads) NtClose(handle);
}

// Threads take kernel objects of mixed sizes at once, often needing a new block together: every
// object is its own zeroed memory, and none overlaps another.
namespace {

enum : uint32_t { kObjectThreads = 6, kObjectsEach = 3000 };

struct ObjectTake {
  uint32_t go;
  uint8_t* objects[kObjectThreads][kObjectsEach];
  uint32_t sizes[kObjectThreads][kObjectsEach];
  std::atomic<uint32_t> notZeroed;
};

}  // namespace

static ObjectTake gObjectTake;

static void TakeObjects(void* context) {
  uint32_t index = (uint32_t)(uintptr_t)context;
  NtWaitForSingleObject(gObjectTake.go, 0, nullptr);
  for (uint32_t i = 0; i < kObjectsEach; i++) {
    uint32_t size = 16u << ((i * 7 + index) % 10);  // 16 bytes to 8 KB
    uint8_t* object = (uint8_t*)AllocKernelObject(size);
    for (uint32_t b = 0; b < size; b++) {
      if (object[b] != 0) gObjectTake.notZeroed.fetch_add(1);
    }
    memset(object, (int)(index + 1), size);
    gObjectTake.objects[index][i] = object;
    gObjectTake.sizes[index][i] = size;
  }
}

TEST(KernelStress, KernelObjectsTakenAtOnceNeverOverlap) {
  KernelReady();
  NtCreateEvent(&gObjectTake.go, nullptr, 0, 0);
  uint32_t threads[kObjectThreads];
  for (uint32_t i = 0; i < kObjectThreads; i++) threads[i] = StartTestThread(TakeObjects, (void*)(uintptr_t)i);
  NtSetEvent(gObjectTake.go, nullptr);
  int64_t bound = RelativeMs(40000);
  ASSERT_EQ(NtWaitForMultipleObjectsEx(kObjectThreads, threads, 0, 0, 0, &bound), kStatusSuccess);
  EXPECT_EQ(gObjectTake.notZeroed.load(), 0u);
  std::vector<std::pair<uintptr_t, uint32_t>> all;
  for (uint32_t t = 0; t < kObjectThreads; t++) {
    for (uint32_t i = 0; i < kObjectsEach; i++) {
      uint8_t* object = gObjectTake.objects[t][i];
      ASSERT_NE(object, nullptr);
      EXPECT_EQ((uintptr_t)object % 16, 0u);
      uint32_t wrong = 0;
      for (uint32_t b = 0; b < gObjectTake.sizes[t][i]; b++) wrong += object[b] != (uint8_t)(t + 1);
      EXPECT_EQ(wrong, 0u) << "another thread's object lies over thread " << t << "'s object " << i;
      all.push_back({(uintptr_t)object, gObjectTake.sizes[t][i]});
    }
  }
  std::sort(all.begin(), all.end());
  uint32_t overlaps = 0;
  for (size_t i = 1; i < all.size(); i++) overlaps += all[i - 1].first + all[i - 1].second > all[i].first;
  EXPECT_EQ(all.size(), (size_t)kObjectThreads * kObjectsEach);
  EXPECT_EQ(overlaps, 0u);
  for (uint32_t handle : threads) NtClose(handle);
}
