// Handles, events, mutants, timers and the waits, with real guest threads on the global lock.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "kernel/nt_status.h"
#include "kernel_test_support.h"
#include "runtime/log.h"
#include "runtime/platform.h"

// Byte and Word read an object at raw offsets, so the layout tests check the bytes the game would
// see, whatever the names of the host's struct fields.
static uint8_t Byte(const void* object, uint32_t offset) { return ((const uint8_t*)object)[offset]; }
static uint32_t Word(const void* object, uint32_t offset) {
  return *(const uint32_t*)((const uint8_t*)object + offset);
}
static uint32_t Address(const void* object, uint32_t offset = 0) { return (uint32_t)(uintptr_t)object + offset; }

// Eight lowercase digits with leading zeros, the form in which the log writes handles.
static std::string Hex(uint32_t value) {
  char text[16];
  snprintf(text, sizeof(text), "%08x", value);
  return text;
}

namespace {

class Kernel : public ::testing::Test {
 protected:
  void SetUp() override { KernelReady(); }
};

}  // namespace

// Type 0 makes a notification event, which stays set, and 1 a synchronization event, which a
// satisfied wait resets. If creation fails the expectation reports it and the handle returned is
// 0.
static uint32_t NewEvent(uint32_t type, uint32_t initial) {
  uint32_t handle = 0;
  EXPECT_EQ(NtCreateEvent(&handle, nullptr, type, initial), kStatusSuccess);
  return handle;
}

// With owned set, the thread that calls this is the owner and is the one that must release it.
static uint32_t NewMutant(bool owned) {
  uint32_t handle = 0;
  EXPECT_EQ(NtCreateMutant(&handle, nullptr, owned ? 1 : 0), kStatusSuccess);
  return handle;
}

// Kind 0 accepts a handle of whatever kind. A bad handle gives null, and State dereferences the
// result unchecked, so it needs a handle that is still open.
static DispatcherHeader* Object(uint32_t handle) { return (DispatcherHeader*)LookupHandle(handle, 0); }
// An event reads 1 when set and 0 when not. A mutant reads 1 when free, 0 when held once and -1
// when its owner has taken it twice.
static int32_t State(uint32_t handle) { return Object(handle)->signalState; }

// Polls a counter for up to five seconds; the wait on another thread is bounded, never a guess.
static bool Reaches(const std::atomic<int>& value, int wanted) {
  for (int i = 0; i < 5000 && value.load() < wanted; i++) Sleep(1);
  return value.load() >= wanted;
}

namespace {

// Several threads may share one Waiter. It lives on the test's stack, so the test must wait for
// its threads to end before it returns.
struct Waiter {
  uint32_t handle;
  std::atomic<int>* released;
};

}  // namespace

static void WaitThenCount(void* context) {
  Waiter* waiter = (Waiter*)context;
  // Only a successful wait counts, so released is the number of threads the object has let go.
  if (NtWaitForSingleObject(waiter->handle, 0, nullptr) == kStatusSuccess) waiter->released->fetch_add(1);
}

TEST_F(Kernel, ObjectsAreLaidOutAsTheGameReadsThem) {
  struct EventCase {
    uint32_t type, initial;
    uint8_t headerType;
    int32_t state;
  };
  // Any non-zero type is a synchronization event; only the low byte of the BOOLEAN counts.
  const EventCase events[] = {{0, 1, 0, 1}, {1, 0, 1, 0}, {7, 1, 1, 1}, {0, 0x100, 0, 0}, {1, 0xFF01, 1, 1}};
  for (const EventCase& c : events) {
    DispatcherHeader* event = Object(NewEvent(c.type, c.initial));
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(Byte(event, 0), c.headerType);
    EXPECT_EQ(Byte(event, 1), 0);
    EXPECT_EQ(Byte(event, 2), 4);  // 16 bytes
    EXPECT_EQ(Byte(event, 3), 0);
    EXPECT_EQ((int32_t)Word(event, 4), c.state) << c.type << " " << c.initial;
    EXPECT_EQ(Word(event, 8), Address(event, 8));  // an empty wait list points at itself
    EXPECT_EQ(Word(event, 12), Address(event, 8));
  }

  // A mutant keeps its state at offset 4, where 0 means held and 1 free, and the address of the
  // owning thread at offset 24, which is 0 when nobody holds it.
  DispatcherHeader* owned = Object(NewMutant(true));
  EXPECT_EQ(Byte(owned, 0), 2);
  EXPECT_EQ(Byte(owned, 2), 8);  // 32 bytes
  EXPECT_EQ((int32_t)Word(owned, 4), 0);
  EXPECT_EQ(Word(owned, 24), Address(CurrentGuestThread()));
  DispatcherHeader* free = Object(NewMutant(false));
  EXPECT_EQ((int32_t)Word(free, 4), 1);
  EXPECT_EQ(Word(free, 24), 0u);

  uint8_t timer[48];
  // The buffer is longer than the object and filled with CC, so that byte 40, the first one past a
  // timer of 40 bytes, shows whether the initializer wrote too far. The interrupt below is tested
  // in the same way.
  memset(timer, 0xCC, sizeof(timer));
  KeInitializeTimerEx((KernelTimer*)timer, 1);
  // The header's type is 8 plus the timer type asked for: 9 for type 1 here, and 8 when the same
  // memory is initialized again with type 0.
  EXPECT_EQ(Byte(timer, 0), 9);
  EXPECT_EQ(Byte(timer, 2), 10);  // 40 bytes
  EXPECT_EQ(Byte(timer, 3), 0);
  EXPECT_EQ(Word(timer, 4), 0u);
  EXPECT_EQ(Word(timer, 8), Address(timer, 8));
  EXPECT_EQ(Word(timer, 32), 0u);
  EXPECT_EQ(Byte(timer, 40), 0xCC);
  KeInitializeTimerEx((KernelTimer*)timer, 0);
  EXPECT_EQ(Byte(timer, 0), 8);

  uint8_t dpc[28];
  memset(dpc, 0xCC, sizeof(dpc));
  // The routine goes to offset 12 and its context to offset 16. The two values are only stored, so
  // they need not point at anything.
  KeInitializeDpc((KernelDpc*)dpc, (void*)0x1234, (void*)0x5678);
  EXPECT_EQ(*(uint16_t*)dpc, 19);
  EXPECT_EQ(Word(dpc, 12), 0x1234u);
  EXPECT_EQ(Word(dpc, 16), 0x5678u);

  uint8_t interrupt[44];
  memset(interrupt, 0xCC, sizeof(interrupt));
  KeInitializeInterrupt(interrupt, nullptr, nullptr, 3, 4, 0, 0);
  for (int i = 0; i < 40; i++) EXPECT_EQ(interrupt[i], 0) << i;
  EXPECT_EQ(interrupt[40], 0xCC);

  uint8_t section[28];
  memset(section, 0xCC, sizeof(section));
  // A critical section begins with an event header. Behind it come the lock count at 16, which is
  // -1 when free, the recursion count at 20 and the owner at 24.
  RtlInitializeCriticalSection((GuestCriticalSection*)section);
  EXPECT_EQ(Byte(section, 0), 1);
  EXPECT_EQ(Byte(section, 2), 4);
  EXPECT_EQ(Word(section, 4), 0u);
  EXPECT_EQ((int32_t)Word(section, 16), -1);
  EXPECT_EQ(Word(section, 20), 0u);
  EXPECT_EQ(Word(section, 24), 0u);
  RtlEnterCriticalSection((GuestCriticalSection*)section);
  RtlEnterCriticalSection((GuestCriticalSection*)section);
  // The lock count starts at -1, so two entries by one thread bring it to 1, while the recursion
  // count, which starts at 0, reaches 2.
  EXPECT_EQ((int32_t)Word(section, 16), 1);
  EXPECT_EQ(Word(section, 20), 2u);
  EXPECT_EQ(Word(section, 24), Address(CurrentGuestThread()));
  RtlLeaveCriticalSection((GuestCriticalSection*)section);
  // The first leave undoes only the inner entry, so this thread must still be the owner. The
  // second one frees the section and clears the owner.
  EXPECT_EQ(Word(section, 24), Address(CurrentGuestThread()));
  RtlLeaveCriticalSection((GuestCriticalSection*)section);
  EXPECT_EQ((int32_t)Word(section, 16), -1);
  EXPECT_EQ(Word(section, 20), 0u);
  EXPECT_EQ(Word(section, 24), 0u);
}

TEST_F(Kernel, HandlesAreTheLowestFreeSlotTimesFour) {
  // The table is only asked to hand back the addresses of these integers; no real kernel object
  // stands behind the handles in this test.
  int objects[4];
  uint32_t first = AllocHandle(kHandleEvent, &objects[0]);
  uint32_t second = AllocHandle(kHandleMutant, &objects[1]);
  EXPECT_NE(first, 0u);
  EXPECT_EQ(first % 4, 0u);
  // 16380 is 4 times 4095, the last slot. The first value past the table, 16384, is among the bad
  // handles below.
  EXPECT_LE(second, 16380u);
  EXPECT_GT(second, first);
  FreeHandle(first);
  EXPECT_EQ(GetHandleKind(first), (uint32_t)kHandleFree);
  EXPECT_EQ(LookupHandle(first, 0), nullptr);
  uint32_t again = AllocHandle(kHandleThread, &objects[2]);
  // The freed slot lies below the one still taken, so it is the lowest free slot again and must be
  // used first, now with another kind.
  EXPECT_EQ(again, first);

  // The kind asked for is 0 (any) or the slot's own.
  EXPECT_EQ(LookupHandle(second, 0), &objects[1]);
  EXPECT_EQ(LookupHandle(second, kHandleMutant), &objects[1]);
  EXPECT_EQ(LookupHandle(second, kHandleEvent), nullptr);
  EXPECT_EQ(GetHandleKind(second), (uint32_t)kHandleMutant);
  // Zero, two values that are not multiples of four, the first value past the table and a huge
  // one. A lookup must refuse them all and not round them to a slot.
  for (uint32_t bad : {0u, second + 1, second + 2, 16384u, 0xFFFFFFFEu}) {
    EXPECT_EQ(LookupHandle(bad, 0), nullptr) << bad;
    EXPECT_EQ(GetHandleKind(bad), 0u) << bad;
  }
  FreeHandle(again);
  FreeHandle(second);

  // Waitable: 1, 2, 3, 4 and 7, whatever the object behind them; files and links are not.
  for (uint32_t kind = 1; kind <= 7; kind++) {
    uint32_t handle = AllocHandle(kind, &objects[3]);
    EXPECT_EQ(LookupWaitableHandle(handle), IsWaitableKind(kind) ? &objects[3] : nullptr) << kind;
    FreeHandle(handle);
  }
}

TEST_F(Kernel, NtCloseFreesTheSlotOnceAndWarnsAfter) {
  uint32_t handle = NewEvent(0, 0);
  size_t mark = LogMark();
  EXPECT_EQ(NtClose(handle), kStatusSuccess);
  EXPECT_EQ(GetHandleKind(handle), 0u);
  // Nothing is created between the two calls, so the slot is still free. A handle created in
  // between could have been given the same number, and this call would then close that one.
  EXPECT_EQ(NtClose(handle), kStatusInvalidHandle);
  EXPECT_EQ(NtClose(6), kStatusInvalidHandle);
  std::string log = LogSince(mark);
  EXPECT_NE(log.find("WARN NtClose on invalid handle " + Hex(handle) + "\n"), std::string::npos) << log;
  EXPECT_NE(log.find("WARN NtClose on invalid handle 00000006\n"), std::string::npos) << log;
}

TEST_F(Kernel, SynchronizationEventSetOnceReleasesExactlyOneOfTwoWaiters) {
  uint32_t event = NewEvent(1, 0);
  std::atomic<int> released{0};
  Waiter waiter{event, &released};
  uint32_t threads[2] = {StartTestThread(WaitThenCount, &waiter), StartTestThread(WaitThenCount, &waiter)};
  Sleep(30);  // both are waiting, or will find the event unset when they come
  EXPECT_EQ(released.load(), 0);
  // A value no event state takes, so the 0 expected below proves that the previous state was
  // written.
  int32_t previous = -5;
  EXPECT_EQ(NtSetEvent(event, &previous), kStatusSuccess);
  EXPECT_EQ(previous, 0);
  ASSERT_TRUE(Reaches(released, 1));
  // Gives the second thread time to get through wrongly before the count is checked again.
  Sleep(50);
  EXPECT_EQ(released.load(), 1);
  EXPECT_EQ(State(event), 0) << "the waiter that woke took the event";
  // Sets the event through the object and not through its handle. The result is the previous
  // state, 0 because the first waiter reset it, and this set releases the second waiter.
  EXPECT_EQ(KeSetEvent((KernelEvent*)Object(event), 0, 0), 0);
  // A thread's handle is signalled when the thread ends, so this joins both threads before the
  // waiter and counter on this stack go away.
  for (uint32_t thread : threads) EXPECT_EQ(WaitHandle(thread, 5000), kStatusSuccess);
  EXPECT_EQ(released.load(), 2);
  EXPECT_EQ(State(event), 0);
}

TEST_F(Kernel, NotificationEventReleasesBothWaitersAndStaysSet) {
  uint32_t event = NewEvent(0, 0);
  std::atomic<int> released{0};
  Waiter waiter{event, &released};
  uint32_t threads[2] = {StartTestThread(WaitThenCount, &waiter), StartTestThread(WaitThenCount, &waiter)};
  Sleep(30);
  EXPECT_EQ(released.load(), 0);
  EXPECT_EQ(NtSetEvent(event, nullptr), kStatusSuccess);
  for (uint32_t thread : threads) EXPECT_EQ(WaitHandle(thread, 5000), kStatusSuccess);
  EXPECT_EQ(released.load(), 2);
  EXPECT_EQ(State(event), 1);
  // A timeout of zero only asks for the present state and does not block. It succeeds because the
  // waits before it did not reset a notification event.
  int64_t now = 0;
  EXPECT_EQ(NtWaitForSingleObject(event, 0, &now), kStatusSuccess);
  int32_t previous = 0;
  EXPECT_EQ(NtSetEvent(event, &previous), kStatusSuccess);
  EXPECT_EQ(previous, 1);
  // Only events are set.
  EXPECT_EQ(NtSetEvent(NewMutant(false), nullptr), kStatusInvalidHandle);
  EXPECT_EQ(NtSetEvent(0, nullptr), kStatusInvalidHandle);
}

TEST_F(Kernel, NamedEventsAreNotShared) {
  char name[100];
  memset(name, 'n', sizeof(name));
  memcpy(name, "LongName", 8);
  // The string is 80 characters long in a buffer of 100 and has no terminator, so the length must
  // be obeyed. The log line expected below cuts it to 63: the 8 of LongName and 55 more.
  AnsiString text{80, 100, name};
  ObjectAttributes attributes{0, &text, 0};
  size_t mark = LogMark();
  uint32_t first = 0, second = 0;
  EXPECT_EQ(NtCreateEvent(&first, &attributes, 0, 0), kStatusSuccess);
  EXPECT_EQ(NtCreateEvent(&second, &attributes, 0, 0), kStatusSuccess);
  EXPECT_NE(first, second);
  EXPECT_NE(Object(first), Object(second));
  NtSetEvent(first, nullptr);
  EXPECT_EQ(State(second), 0);
  std::string line = "INFO named event 'LongName" + std::string(55, 'n') + "' (names are not shared)\n";
  std::string log = LogSince(mark);
  size_t at = log.find(line);
  ASSERT_NE(at, std::string::npos) << log;
  // The search goes on one character past the first match, so one line cannot count for both
  // creations.
  EXPECT_NE(log.find(line, at + 1), std::string::npos) << "each creation logs";
}

namespace {

// got tells how far the thread has come: 0 while it does not own the mutant, 1 once it does, and 2
// after a release that found it held just once.
struct MutantRace {
  uint32_t mutant;
  std::atomic<int> got{0};
  uint32_t release;  // an event: let go of the mutant
};

}  // namespace

static void TakeMutantThenRelease(void* context) {
  MutantRace* race = (MutantRace*)context;
  if (NtWaitForSingleObject(race->mutant, 0, nullptr) != kStatusSuccess) return;
  race->got.store(1);
  NtWaitForSingleObject(race->release, 0, nullptr);
  int32_t previous = 5;
  // A previous state of 0 means held once. Had the mutant been handed over with the old owner's
  // count, this would be another value and got would stay 1.
  if (NtReleaseMutant(race->mutant, &previous) == kStatusSuccess && previous == 0) race->got.store(2);
}

TEST_F(Kernel, MutantTakenTwiceByItsOwnerNeedsTwoReleases) {
  MutantRace race;
  race.mutant = NewMutant(true);
  race.release = NewEvent(0, 0);
  EXPECT_EQ(WaitHandle(race.mutant, 0), kStatusSuccess) << "the owner takes it again at once";
  // Created owned the state is 0, and the second taking by the same thread lowers it to -1. Each
  // release raises it by one, and the mutant is free only at 1.
  EXPECT_EQ(State(race.mutant), -1);
  uint32_t thread = StartTestThread(TakeMutantThenRelease, &race);
  int32_t previous = 5;
  EXPECT_EQ(NtReleaseMutant(race.mutant, &previous), kStatusSuccess);
  // The release returns the state before it, -1. The state is then 0, so this thread still owns
  // the mutant and the other one goes on waiting.
  EXPECT_EQ(previous, -1);
  Sleep(50);
  EXPECT_EQ(race.got.load(), 0) << "still owned after one release";
  EXPECT_EQ(Word(Object(race.mutant), 24), Address(CurrentGuestThread()));
  EXPECT_EQ(NtReleaseMutant(race.mutant, &previous), kStatusSuccess);
  EXPECT_EQ(previous, 0);
  ASSERT_TRUE(Reaches(race.got, 1));
  // Now another thread owns it: the old owner's release is refused and changes nothing.
  previous = 5;
  EXPECT_EQ(NtReleaseMutant(race.mutant, &previous), kStatusMutantNotOwned);
  // A refused release leaves the caller's variable alone, so it still holds the 5 stored just
  // before.
  EXPECT_EQ(previous, 5);
  EXPECT_EQ(State(race.mutant), 0);
  EXPECT_EQ(WaitHandle(race.mutant, 10), kStatusTimeout);
  NtSetEvent(race.release, nullptr);
  EXPECT_EQ(WaitHandle(thread, 5000), kStatusSuccess);
  EXPECT_EQ(race.got.load(), 2);
  EXPECT_EQ(State(race.mutant), 1);
  EXPECT_EQ(Word(Object(race.mutant), 24), 0u);
  // An event's handle is valid, but it is not a mutant, so the release is refused as an invalid
  // handle.
  EXPECT_EQ(NtReleaseMutant(race.release, nullptr), kStatusInvalidHandle);
}

TEST_F(Kernel, TimeoutsRelativeAbsoluteAndNone) {
  uint32_t event = NewEvent(0, 0);
  uint64_t start = HostClockNow();
  // Times are in units of 100 ns and a negative one counts from now, so -10000 is one millisecond.
  // Positive values, used further down, are absolute system times.
  int64_t oneMs = -10000;
  EXPECT_EQ(NtWaitForSingleObject(event, 0, &oneMs), kStatusTimeout);
  EXPECT_GE(HostClockNow() - start, 10000u);

  // One second ago: an absolute time already past must time out and not be taken for a long wait.
  int64_t past = (int64_t)SystemTimeNow() - 10000000;
  EXPECT_EQ(NtWaitForSingleObjectEx(event, 0, 0, &past), kStatusTimeout);

  int64_t ahead = (int64_t)SystemTimeNow() + 200000;
  start = HostClockNow();
  EXPECT_EQ(NtWaitForSingleObjectEx(event, 0, 0, &ahead), kStatusTimeout);
  // The wait should last 20 ms, or 200000 units. One millisecond is allowed off because the end
  // was fixed before start was read, and from a different clock.
  EXPECT_GE(HostClockNow() - start, 190000u);

  // A signalled object ends even a wait of no time, and one without limit at once.
  NtSetEvent(event, nullptr);
  int64_t zero = 0;
  EXPECT_EQ(NtWaitForSingleObject(event, 0, &zero), kStatusSuccess);
  EXPECT_EQ(NtWaitForSingleObject(event, 0, nullptr), kStatusSuccess);
  EXPECT_EQ(KeWaitForSingleObject(Object(event), 0, 0, 0, nullptr), kStatusSuccess);
}

namespace {

struct HeldMutant {
  uint32_t mutant;
  uint32_t owned;    // event: the thread holds the mutant
  uint32_t release;  // event: let go
};

}  // namespace

// The event owned is set only after the mutant has been taken, so a test that has waited for it
// knows that the mutant is not free.
static void HoldMutant(void* context) {
  HeldMutant* held = (HeldMutant*)context;
  NtWaitForSingleObject(held->mutant, 0, nullptr);
  NtSetEvent(held->owned, nullptr);
  NtWaitForSingleObject(held->release, 0, nullptr);
  NtReleaseMutant(held->mutant, nullptr);
}

TEST_F(Kernel, WaitAllOnAnEventAndAMutantOwnedElsewhereDoesNotTakeTheEvent) {
  HeldMutant held{NewMutant(false), NewEvent(0, 0), NewEvent(0, 0)};
  uint32_t thread = StartTestThread(HoldMutant, &held);
  // Without this wait the thread might not have taken the mutant yet, and the wait for both below
  // could succeed at once.
  ASSERT_EQ(WaitHandle(held.owned, 5000), kStatusSuccess);
  uint32_t event = NewEvent(1, 1);
  uint32_t both[2] = {event, held.mutant};
  int64_t timeout = RelativeMs(20);
  // Wait type 0 asks for both objects together. The event is ready but the mutant is not, so the
  // wait must time out without resetting the event.
  EXPECT_EQ(NtWaitForMultipleObjectsEx(2, both, 0, 0, 0, &timeout), kStatusTimeout);
  EXPECT_EQ(State(event), 1) << "the event stays set for others";
  // Once the mutant is free the same wait takes both.
  NtSetEvent(held.release, nullptr);
  // The limit is long because the other thread must first wake up and release the mutant.
  timeout = RelativeMs(5000);
  EXPECT_EQ(NtWaitForMultipleObjectsEx(2, both, 0, 0, 0, &timeout), kStatusSuccess);
  EXPECT_EQ(State(event), 0);
  EXPECT_EQ(State(held.mutant), 0);
  // The wait made this thread the owner, so it must be the one to release the mutant afterwards.
  EXPECT_EQ(Word(Object(held.mutant), 24), Address(CurrentGuestThread()));
  EXPECT_EQ(NtReleaseMutant(held.mutant, nullptr), kStatusSuccess);
  EXPECT_EQ(WaitHandle(thread, 5000), kStatusSuccess);
}

TEST_F(Kernel, WaitAnyTakesTheFirstSignalledInTheOrderGiven) {
  uint32_t unset = NewEvent(0, 0), notification = NewEvent(0, 1), synchronization = NewEvent(1, 1);
  int64_t zero = 0;
  uint32_t three[3] = {unset, synchronization, notification};
  // The result is the index of the object taken. Indices 1 and 2 are both signalled and the lower
  // one wins, which resets the synchronization event; the next wait therefore gets 2.
  EXPECT_EQ(NtWaitForMultipleObjectsEx(3, three, 1, 0, 0, &zero), 1u);
  EXPECT_EQ(State(synchronization), 0);
  EXPECT_EQ(NtWaitForMultipleObjectsEx(3, three, 1, 0, 0, &zero), 2u);
  EXPECT_EQ(State(notification), 1);
  // The same three handles with wait type 0 need all of them. The first is not set, so nothing is
  // taken.
  EXPECT_EQ(NtWaitForMultipleObjectsEx(3, three, 0, 0, 0, &zero), kStatusTimeout);
  EXPECT_EQ(NtWaitForMultipleObjectsEx(1, three, 7, 0, 0, &zero), kStatusTimeout) << "any wait type but 0 is any";
}

TEST_F(Kernel, WaitsOnHandlesThatAreNotWaitable) {
  int fileObject = 0;
  uint32_t file = AllocHandle(kHandleFile, &fileObject);
  // The object is just the non-null value 1, so code that looks at a link's handle here must not
  // follow the pointer.
  uint32_t link = AllocHandle(kHandleSymbolicLink, (void*)1);
  uint32_t event = NewEvent(0, 1);
  size_t mark = LogMark();
  EXPECT_EQ(NtWaitForSingleObject(file, 0, nullptr), kStatusSuccess) << "file I/O has completed already";
  EXPECT_EQ(NtWaitForSingleObjectEx(file, 0, 0, nullptr), kStatusSuccess);
  EXPECT_EQ(NtWaitForSingleObject(link, 0, nullptr), kStatusInvalidHandle);
  EXPECT_EQ(NtWaitForSingleObjectEx(0x3FFC, 0, 0, nullptr), kStatusInvalidHandle);
  // A file alone counts as done, but among several handles it is refused, even though the event
  // beside it is set.
  uint32_t withFile[2] = {event, file};
  EXPECT_EQ(NtWaitForMultipleObjectsEx(2, withFile, 0, 0, 0, nullptr), kStatusInvalidHandle);
  void* referenced = nullptr;
  EXPECT_EQ(ObReferenceObjectByHandle(file, nullptr, &referenced), kStatusInvalidHandle);
  EXPECT_EQ(ObReferenceObjectByHandle(event, nullptr, &referenced), kStatusSuccess);
  EXPECT_EQ(referenced, Object(event));
  // 64 handles are the most one wait accepts, so 65 are refused. The same event 64 times over is
  // accepted below, so duplicates do not matter for these events.
  std::vector<uint32_t> many(65, event);
  EXPECT_EQ(NtWaitForMultipleObjectsEx(65, many.data(), 0, 0, 0, nullptr), kStatusInvalidParameter);
  EXPECT_EQ(NtWaitForMultipleObjectsEx(64, many.data(), 0, 0, 0, nullptr), kStatusSuccess);
  std::string log = LogSince(mark);
  EXPECT_NE(log.find("WARN wait on bad handle " + Hex(link) + "\n"), std::string::npos) << log;
  EXPECT_NE(log.find("WARN wait on bad handle 00003ffc\n"), std::string::npos) << log;
  EXPECT_NE(log.find("WARN multi-wait on bad handle " + Hex(file) + "\n"), std::string::npos) << log;
  EXPECT_NE(log.find("WARN ObReferenceObjectByHandle(" + Hex(file) + "): unsupported handle type 5\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find(Hex(event)), std::string::npos) << "no warning about the good handle";
  // The slots were filled by hand and have no real objects behind them, so they are given back
  // directly and not closed.
  FreeHandle(file);
  FreeHandle(link);
}

namespace {

struct EmptyWait {
  uint32_t waitType;
  const int64_t* timeout;
  uint32_t status;
};

}  // namespace

static void WaitOnNothing(void* context) {
  EmptyWait* wait = (EmptyWait*)context;
  wait->status = NtWaitForMultipleObjectsEx(0, nullptr, wait->waitType, 0, 0, wait->timeout);
}

TEST_F(Kernel, WaitsOnNoHandlesAtAll) {
  // Each on a thread of its own: a wait that never ends fails the bounded wait for the thread.
  int64_t oneMs = RelativeMs(1);
  struct Case {
    const char* what;
    uint32_t waitType;
    const int64_t* timeout;
    uint32_t status;
  };
  const Case cases[] = {
      {"any, without limit: nothing could ever end it", 1, nullptr, kStatusInvalidParameter},
      {"any, with a timeout: a delay", 1, &oneMs, kStatusTimeout},
      {"all, without limit: all of none are signalled", 0, nullptr, kStatusSuccess},
  };
  for (const Case& c : cases) {
    static EmptyWait wait;  // static: a thread that never ends keeps valid memory
    // The same memory serves all cases. That works because the assertion below proves one thread
    // has ended before the next starts. The status is preset to a value that none of the cases
    // expects.
    wait = {c.waitType, c.timeout, 0xFFFFFFFF};
    uint32_t thread = StartTestThread(WaitOnNothing, &wait);
    ASSERT_EQ(WaitHandle(thread, 5000), kStatusSuccess) << c.what;
    EXPECT_EQ(wait.status, c.status) << c.what;
  }
}

TEST_F(Kernel, WaitsAndDelaysAreCountedByLength) {
  uint32_t event = NewEvent(0, 1);
  // The counters run on for the whole process, so only the differences between two readings can be
  // checked.
  WaitStatistics before, after;
  ReadWaitStatistics(&before);
  int64_t zero = 0, fiveMs = RelativeMs(5), oneSecond = RelativeMs(1000);
  // The event is set, so these four waits end at once. They are counted by the limit asked for and
  // not by the time spent: none, 0, 5 ms and 1000 ms fall into four different classes.
  NtWaitForSingleObject(event, 0, nullptr);
  NtWaitForSingleObject(event, 0, &zero);
  NtWaitForSingleObject(event, 0, &fiveMs);
  NtWaitForSingleObject(event, 0, &oneSecond);
  // A delay of zero, and one until a time already past, count as yields. Only the 2 ms delay
  // further down counts as a sleep.
  KeDelayExecutionThread(0, 0, &zero);
  int64_t past = (int64_t)SystemTimeNow() - 10000;
  KeDelayExecutionThread(0, 0, &past);
  uint64_t start = HostClockNow();
  int64_t twoMs = RelativeMs(2);
  EXPECT_EQ(KeDelayExecutionThread(0, 0, &twoMs), kStatusSuccess);
  EXPECT_GE(HostClockNow() - start, 20000u);
  ReadWaitStatistics(&after);
  EXPECT_EQ(after.waits[kWaitWithoutLimit] - before.waits[kWaitWithoutLimit], 1u);
  EXPECT_EQ(after.waits[kWaitUnderOneMs] - before.waits[kWaitUnderOneMs], 1u);
  EXPECT_EQ(after.waits[kWaitOneToTenMs] - before.waits[kWaitOneToTenMs], 1u);
  EXPECT_EQ(after.waits[kWaitTenMsOrMore] - before.waits[kWaitTenMsOrMore], 1u);
  EXPECT_EQ(after.sleeps[kWaitOneToTenMs] - before.sleeps[kWaitOneToTenMs], 1u) << "the delay counts as a sleep";
  EXPECT_EQ(after.yields - before.yields, 2u);
}

namespace {

// Three setters, one event each, take turns in the order given; the last one notes what the two
// before it left.
struct OrderedSets {
  uint32_t events[3];
  uint32_t turns[3];  // synchronization events: the setter's turn has come
  uint32_t order[3];  // the setters' indices in the order they set
  std::atomic<int> sets{0};
  int32_t statesBeforeLast[3];
};

struct Setter {
  OrderedSets* sets;
  uint32_t index;
};

}  // namespace

static void SetInTurn(void* context) {
  Setter* setter = (Setter*)context;
  OrderedSets* sets = setter->sets;
  // All three threads block here until their turn event is set. The test sets the first, and each
  // setter but the last sets the next one.
  NtWaitForSingleObject(sets->turns[setter->index], 0, nullptr);
  Sleep(5);  // the waiter is asleep again before each set
  // The value before the addition is this setter's place, 0 to 2, and also the index of its entry
  // in order.
  int position = sets->sets.fetch_add(1);
  if (position == 2) {
    // Read before the last setter sets its own event: the two earlier events should still be set
    // and its own not. A wait that took events one by one would already have reset a
    // synchronization event.
    for (uint32_t i = 0; i < 3; i++) sets->statesBeforeLast[i] = State(sets->events[i]);
  }
  NtSetEvent(sets->events[setter->index], nullptr);
  // The turn passes on only after this thread's event is set, so the order of the sets is the
  // order asked for.
  if (position < 2) NtSetEvent(sets->turns[sets->order[position + 1]], nullptr);
}

TEST_F(Kernel, WaitAllOnThreeEventsSetFromThreeThreadsInEveryOrder) {
  // Must start sorted: next_permutation goes on to the next larger order and stops after the
  // largest, so from 0, 1, 2 the loop sees all six.
  uint32_t order[3] = {0, 1, 2};
  int orders = 0;
  do {
    SCOPED_TRACE(testing::Message() << "order " << order[0] << order[1] << order[2]);
    static OrderedSets sets;  // static: should a thread be stuck, it keeps valid memory
    // The static object outlives a round, so its counter must go back to 0; otherwise the
    // positions would start at 3 and no setter would be the last.
    sets.sets.store(0);
    // Two synchronization events and a notification event between them.
    const uint32_t types[3] = {1, 0, 1};
    for (uint32_t i = 0; i < 3; i++) {
      sets.events[i] = NewEvent(types[i], 0);
      sets.turns[i] = NewEvent(1, 0);
      sets.order[i] = order[i];
    }
    static Setter setters[3];
    uint32_t threads[3];
    for (uint32_t i = 0; i < 3; i++) {
      setters[i] = {&sets, i};
      threads[i] = StartTestThread(SetInTurn, &setters[i]);
    }
    NtSetEvent(sets.turns[order[0]], nullptr);
    int64_t bound = RelativeMs(5000);
    ASSERT_EQ(NtWaitForMultipleObjectsEx(3, sets.events, 0, 0, 0, &bound), kStatusSuccess);
    EXPECT_EQ(sets.sets.load(), 3) << "the wait ended only after the last set";
    // Nothing was taken while some were still unset.
    EXPECT_EQ(sets.statesBeforeLast[order[0]], 1);
    EXPECT_EQ(sets.statesBeforeLast[order[1]], 1);
    EXPECT_EQ(sets.statesBeforeLast[order[2]], 0);
    EXPECT_EQ(State(sets.events[0]), 0) << "taken";
    EXPECT_EQ(State(sets.events[1]), 1) << "a notification event stays set";
    EXPECT_EQ(State(sets.events[2]), 0) << "taken";
    // All three threads must have ended before the next round writes to the static objects they
    // use.
    for (uint32_t thread : threads) EXPECT_EQ(WaitHandle(thread, 5000), kStatusSuccess);
    orders++;
  } while (std::next_permutation(order, order + 3));
  EXPECT_EQ(orders, 6);
}

// A thread that does nothing: only its ending matters, which signals the thread's own object.
static void EndAtOnce(void*) {}

TEST_F(Kernel, AChangeWakesOnlyTheThreadsWaitingOnItsObject) {
  // Nothing else waits in this process now, so every wake-up counted is the waiter's on A.
  uint32_t a = NewEvent(1, 0), b = NewEvent(1, 0), mutant = NewMutant(true);
  std::atomic<int> released{0};
  Waiter waiter{a, &released};
  uint32_t thread = StartTestThread(WaitThenCount, &waiter);
  Sleep(50);  // asleep on A
  WaitStatistics before, after;
  ReadWaitStatistics(&before);
  // These sets are changes to an object nobody waits on. A wake-up shared by all objects would
  // stir the waiter on a each time and raise the count.
  for (int i = 0; i < 20; i++) {
    NtSetEvent(b, nullptr);
    Sleep(1);
  }
  EXPECT_EQ(NtWaitForSingleObject(mutant, 0, nullptr), kStatusSuccess);  // taken again at once: no sleep
  EXPECT_EQ(NtReleaseMutant(mutant, nullptr), kStatusSuccess);
  // The mutant was created owned and taken once more, so it takes this second release to free it.
  // That is another change on a different object.
  EXPECT_EQ(NtReleaseMutant(mutant, nullptr), kStatusSuccess);
  uint32_t other = StartTestThread(EndAtOnce, nullptr);
  for (int i = 0; i < 5000 && State(other) == 0; i++) Sleep(1);  // not a wait: that would count
  EXPECT_EQ(State(other), 1);
  Sleep(20);
  ReadWaitStatistics(&after);
  EXPECT_EQ(after.wakeUps - before.wakeUps, 0u) << "the waiter on A looked again at changes of other objects";
  EXPECT_EQ(released.load(), 0);
  // A's own set wakes it once, and it takes A.
  NtSetEvent(a, nullptr);
  // Reaches polls the counter with Sleep and makes no kernel wait, so it adds nothing to the
  // statistics read next.
  ASSERT_TRUE(Reaches(released, 1));
  ReadWaitStatistics(&after);
  EXPECT_EQ(after.wakeUps - before.wakeUps, 1u);
  EXPECT_EQ(State(a), 0);
  EXPECT_EQ(WaitHandle(thread, 5000), kStatusSuccess);
}

static std::atomic<int> gDpcRan;
static void KW_STDCALL MarkDpcRan(void*, void*, void*, void*) { gDpcRan.store(1); }
// The result depends on the context, so 42 from 21 shows both that the context is passed in and
// that the routine's result is handed back.
static uint32_t KW_STDCALL DoubleContext(void* context) { return (uint32_t)(uintptr_t)context * 2; }

TEST_F(Kernel, TimersNeverFireAndDpcsNeverRun) {
  KernelTimer timer;
  KernelDpc dpc;
  KeInitializeTimerEx(&timer, 1);
  KeInitializeDpc(&dpc, (void*)MarkDpcRan, nullptr);
  // The result tells whether the timer was set before: 0 now and 1 for the second call. The due
  // time of -1 is 100 ns from now, so a timer that fired would do so well within the 20 ms wait
  // below.
  EXPECT_EQ(KeSetTimer(&timer, -1, &dpc), 0u);
  EXPECT_EQ(timer.dpc, &dpc);
  EXPECT_EQ(KeSetTimer(&timer, -1, &dpc), 1u) << "already set";
  // Queueing reports success although the routine does not run, and removing it further down
  // returns 0, as nothing is in a queue.
  EXPECT_EQ(KeInsertQueueDpc(&dpc, nullptr, nullptr), 1u);
  int64_t timeout = RelativeMs(20);
  EXPECT_EQ(KeWaitForSingleObject(&timer, 0, 0, 0, &timeout), kStatusTimeout);
  EXPECT_EQ(gDpcRan.load(), 0);
  EXPECT_EQ(KeRemoveQueueDpc(&dpc), 0u);
  EXPECT_EQ(KeCancelTimer(&timer), 1u);
  // The first cancel found the timer set and cleared it, so a second one has nothing to cancel.
  EXPECT_EQ(KeCancelTimer(&timer), 0u);
  EXPECT_EQ(KeConnectInterrupt(nullptr), 1u);
  EXPECT_EQ(KeDisconnectInterrupt(nullptr), 1u);
  EXPECT_EQ(KeSynchronizeExecution(nullptr, DoubleContext, (void*)21), 42u);
}

namespace {

struct SectionRace {
  GuestCriticalSection section;
  std::atomic<int> entered{0};
};

}  // namespace

// entered changes only once the section has really been obtained, so it shows whether the thread
// got in.
static void EnterAndLeave(void* context) {
  SectionRace* race = (SectionRace*)context;
  RtlEnterCriticalSection(&race->section);
  race->entered.store(1);
  RtlLeaveCriticalSection(&race->section);
}

TEST_F(Kernel, CriticalSectionJustTakenIsNotTakenAgainBeforeItsOwnerIsWritten) {
  // The moment between a free section's interlocked increment and the taker's write of the owner:
  // the owner field is still empty, yet the section is taken.
  SectionRace race;
  RtlInitializeCriticalSection(&race.section);
  // A count of 0 is what one entry leaves behind. The owner stays 0, so the thread started next
  // must go by the count; going by the empty owner would let it in.
  race.section.lockCount = 0;
  uint32_t thread = StartTestThread(EnterAndLeave, &race);
  Sleep(30);
  WaitStatistics before, after;
  ReadWaitStatistics(&before);
  // The test calls the wake-up directly, so it has to hold the global lock itself around it.
  GlobalLockEnter();
  WakeObjectWaiters(&race.section.event);  // a wake-up with nothing handed over: the waiter looks again
  GlobalLockLeave();
  Sleep(30);
  ReadWaitStatistics(&after);
  EXPECT_EQ(after.wakeUps - before.wakeUps, 1u) << "the waiter looked again";
  EXPECT_EQ(race.entered.load(), 0);
  // Completes the entry by hand as the taker would have done. The leave below then finds this
  // thread as owner with one entry, and hands the section to the waiter.
  race.section.owner = (uint32_t)(uintptr_t)CurrentGuestThread();
  race.section.recursionCount = 1;
  RtlLeaveCriticalSection(&race.section);
  EXPECT_EQ(WaitHandle(thread, 5000), kStatusSuccess);
  EXPECT_EQ(race.entered.load(), 1);
  // The hand-set count of 0 and the waiter's entry made 1. The two leaves bring it back to -1,
  // which is free.
  EXPECT_EQ(race.section.lockCount, -1);
  EXPECT_EQ(race.section.owner, 0u);
  EXPECT_EQ(race.section.event.signalState, 0) << "the waiter took the hand-over";
}
