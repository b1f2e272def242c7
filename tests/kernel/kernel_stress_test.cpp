// Several guest threads hammer one critical section, a mutant and a ring of events at once, for a
// fixed number of rounds. The counts must come out exact and no wake-up may be lost: a lost one stops
// the ring, and the bounded wait for the threads' ends then fails.
#include <gtest/gtest.h>

#include <atomic>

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
  EXPECT_EQ(mutant->owner, nullptr);
}
