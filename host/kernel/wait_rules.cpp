/*
 * Holds the decisions behind waits as plain functions without state: whether an object is
 * signalled, what a satisfied wait does to it, and how long a wait may last. Times are in 100-ns
 * units.
 */
#include "wait_rules.h"

uint32_t HandleSlot(uint32_t handle) {
  // Slot 0 doubles as the invalid answer: handle 12 gives slot 3, handle 13 gives 0.
  if (handle == 0 || handle % 4 != 0 || handle / 4 >= kHandleSlotCount) return 0;
  return handle / 4;
}

bool IsWaitableKind(uint32_t kind) { return kind == 1 || kind == 2 || kind == 3 || kind == 4 || kind == 7; }

bool IsSignalled(uint8_t type, int32_t signalState, bool callerOwns) {
  // The owner of a mutant may take it again even though its state is no longer above 0.
  if (type == kMutantObject && callerOwns) return true;
  return signalState > 0;
}

int32_t SignalStateAfterSatisfying(uint8_t type, int32_t signalState) {
  switch (type) {
    case kSynchronizationEventObject:
    case kSynchronizationTimerObject: return 0;
    case kMutantObject:
    case kSemaphoreObject: return signalState - 1;
    default: return signalState;
  }
}

uint64_t TimeoutRemainingAt(const int64_t* timeout, uint64_t systemNow) {
  if (timeout == nullptr) return kNoTimeLimit;
  // Negative values are relative, others are absolute system times; one already past leaves 0.
  int64_t value = *timeout;
  if (value < 0) return 0 - (uint64_t)value;  // no overflow for the most negative value
  if ((uint64_t)value <= systemNow) return 0;
  return (uint64_t)value - systemNow;
}

uint64_t DeadlineAfter(uint64_t now, uint64_t remaining) {
  // Tested by subtraction so that the sum below cannot pass kNoTimeLimit.
  if (remaining == kNoTimeLimit || remaining >= kNoTimeLimit - now) return kNoTimeLimit;
  return now + remaining;
}

WaitLength WaitLengthOf(uint64_t remaining) {
  if (remaining == kNoTimeLimit) return kWaitWithoutLimit;
  if (remaining < 10000) return kWaitUnderOneMs;
  if (remaining < 100000) return kWaitOneToTenMs;
  return kWaitTenMsOrMore;
}
