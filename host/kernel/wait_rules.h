// Rules of handles, objects and timeouts that need no system service, kept apart so they test natively.
#pragma once

#include <stdint.h>

enum HandleKind : uint32_t {
  kHandleFree = 0,
  kHandleEvent = 1,
  kHandleMutant = 2,
  kHandleThread = 4,
  kHandleFile = 5,
  kHandleSymbolicLink = 6,
};

enum : uint32_t { kHandleSlotCount = 4096 };

// The slot of a valid handle (non-zero, a multiple of 4, at most 16380), else 0: slot 0 is never used.
uint32_t HandleSlot(uint32_t handle);
// Kinds 3 and 7 are never created but count as waitable all the same.
bool IsWaitableKind(uint32_t kind);

// Dispatcher object types as the Xbox kernel numbers them.
enum DispatcherType : uint8_t {
  kNotificationEventObject = 0,
  kSynchronizationEventObject = 1,
  kMutantObject = 2,
  kSemaphoreObject = 5,
  kThreadObject = 6,
  kNotificationTimerObject = 8,
  kSynchronizationTimerObject = 9,
  kDpcObject = 19,
};

// A mutant is signalled for its owner whatever its state; everything else when its state is above 0.
bool IsSignalled(uint8_t type, int32_t signalState, bool callerOwns);
// The state an object is left in once a wait has taken it.
int32_t SignalStateAfterSatisfying(uint8_t type, int32_t signalState);

// Time in 100-ns units. kNoTimeLimit stands for a wait without limit.
constexpr uint64_t kNoTimeLimit = ~0ull;
// How long a wait may last: no limit for a null timeout, the magnitude of a negative (relative) one,
// the time from systemNow to a positive (absolute) one, 0 once that has passed.
uint64_t TimeoutRemainingAt(const int64_t* timeout, uint64_t systemNow);
// now + remaining on the host clock; no limit when remaining is none or the sum would overflow.
uint64_t DeadlineAfter(uint64_t now, uint64_t remaining);

enum WaitLength : uint32_t {
  kWaitWithoutLimit,
  kWaitUnderOneMs,
  kWaitOneToTenMs,
  kWaitTenMsOrMore,
  kWaitLengthCount,
};
WaitLength WaitLengthOf(uint64_t remaining);
