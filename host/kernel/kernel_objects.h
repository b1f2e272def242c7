// The kernel objects in the layouts the game's own code reads, the handle table and the one wait
// routine. Every object state and the table change under the global lock. A sleeping waiter is
// registered on each object it waits for, and a change wakes the threads registered on that object
// only, each of which re-checks its own condition.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "wait_rules.h"

struct GuestThread;

struct ListEntry {
  ListEntry* flink;
  ListEntry* blink;
};

// The first 16 bytes of every object the game can wait on.
struct DispatcherHeader {
  uint8_t type;
  uint8_t absolute;
  uint8_t size;  // in 32-bit words
  uint8_t inserted;
  int32_t signalState;
  ListEntry waitListHead;  // points at itself: the host keeps its waiters in a table of its own
};
static_assert(sizeof(DispatcherHeader) == 16);
static_assert(offsetof(DispatcherHeader, type) == 0);
static_assert(offsetof(DispatcherHeader, absolute) == 1);
static_assert(offsetof(DispatcherHeader, size) == 2);
static_assert(offsetof(DispatcherHeader, inserted) == 3);
static_assert(offsetof(DispatcherHeader, signalState) == 4);
static_assert(offsetof(DispatcherHeader, waitListHead) == 8);

struct KernelEvent {
  DispatcherHeader header;
};
static_assert(sizeof(KernelEvent) == 16);

// Signal state 1 when free, 0 or less when owned: each further acquisition by the owner lowers it by one.
struct KernelMutant {
  DispatcherHeader header;
  ListEntry mutantListEntry;
  uint32_t owner;  // the owner's OwnerToken, 0 when free
  uint8_t abandoned;
  uint8_t padding[3];
};
static_assert(sizeof(KernelMutant) == 32);
static_assert(offsetof(KernelMutant, owner) == 24);

struct KernelDpc {
  int16_t type;
  uint8_t inserted;
  uint8_t padding;
  ListEntry dpcListEntry;
  void* routine;
  void* context;
  void* systemArgument1;
  void* systemArgument2;
};
static_assert(sizeof(KernelDpc) == 28);
static_assert(offsetof(KernelDpc, routine) == 12);
static_assert(offsetof(KernelDpc, context) == 16);

struct KernelTimer {
  DispatcherHeader header;
  uint32_t dueTimeLow;
  uint32_t dueTimeHigh;
  ListEntry timerListEntry;
  KernelDpc* dpc;
  int32_t period;
};
static_assert(sizeof(KernelTimer) == 40);
static_assert(offsetof(KernelTimer, dpc) == 32);

enum : uint32_t { kKernelInterruptBytes = 40 };

// The game's own critical sections, in its own memory. The header is a synchronization event that
// hands the section to one waiter at each release.
struct GuestCriticalSection {
  DispatcherHeader event;
  int32_t lockCount;  // -1 when free
  int32_t recursionCount;
  uint32_t owner;  // the owner's OwnerToken, 0 when free
};
static_assert(sizeof(GuestCriticalSection) == 28);
static_assert(offsetof(GuestCriticalSection, lockCount) == 16);
static_assert(offsetof(GuestCriticalSection, recursionCount) == 20);
static_assert(offsetof(GuestCriticalSection, owner) == 24);

// A header of the given type and size in words, unsignalled, with its wait list empty.
void InitDispatcherHeader(DispatcherHeader* header, uint8_t type, uint8_t size);

// Zeroed memory for an object that lives as long as the process; stops the program when none is left.
void* AllocKernelObject(uint32_t size);

// ---- Handles ----

struct HandleTableSlot {
  uint32_t kind;
  void* object;
};
static_assert(sizeof(HandleTableSlot) == 8);

// The lowest free slot from 1, as slot * 4; stops the program with "out of handles" when none is free.
uint32_t AllocHandle(uint32_t kind, void* object);
// The object of a valid, used handle when kind is 0 or the slot's kind; else null.
void* LookupHandle(uint32_t handle, uint32_t kind);
// The slot's kind, 0 for an invalid handle.
uint32_t GetHandleKind(uint32_t handle);
void FreeHandle(uint32_t handle);
// Takes a used handle out of the table in one step: its kind (0 for a handle not in use, which is
// left alone) and its object. From then on no lookup finds it, so only one caller closes the object.
uint32_t TakeHandle(uint32_t handle, void** object);
// The object of a waitable handle, for a wait or a reference; else null.
void* LookupWaitableHandle(uint32_t handle);

// ---- Waits ----

// How long a wait on this timeout may last (kNoTimeLimit for none), against the wall clock.
uint64_t TimeoutRemaining(const int64_t* timeout);

enum : uint32_t { kMaximumWaitObjects = 64 };

// Returns 0 (all satisfied, or the first object), the index of the satisfied object, or 258 (timed out);
// 0xC000000D for more than kMaximumWaitObjects objects.
uint32_t WaitForObjects(uint32_t count, DispatcherHeader* const* objects, bool waitAll, const int64_t* timeout);

struct WaitStatistics {
  uint32_t waits[kWaitLengthCount];   // by WaitLength
  uint32_t sleeps[kWaitLengthCount];  // delays, by WaitLength
  uint32_t yields;
  uint32_t wakeUps;  // a sleeping wait or delay woke (or its time ran out) and looked again
};
void ReadWaitStatistics(WaitStatistics* out);
// Counts a wait or a delay of this length, a yield of the processor, and a sleeping wait's look again.
void CountWait(uint64_t remaining);
void CountSleep(uint64_t remaining);
void CountYield();
void CountWakeUp();

// Under the global lock: the object at this address changed, so the threads waiting on it look again.
void WakeObjectWaiters(const void* object);
// Under the global lock: sleeps until WakeObjectWaiters names this address or the time (100-ns units,
// negative for none) runs out, for a wait on something that is not a dispatcher object of its own (a
// critical section's hand-over, a suspended start). The caller looks at its condition again.
void SleepOnObject(const void* object, int64_t timeout);
