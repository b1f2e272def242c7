// The game's critical sections. The lock count is changed with interlocked operations; the owner is
// written by the thread that takes the section and read outside the lock. A release that finds
// waiters sets the section's own event under the global lock, and exactly one waiter takes it.
#include <atomic>

#include "kernel_object_exports.h"

void KW_STDCALL RtlInitializeCriticalSection(GuestCriticalSection* section) {
  InitDispatcherHeader(&section->event, kSynchronizationEventObject, sizeof(DispatcherHeader) / 4);
  section->lockCount = -1;
  section->recursionCount = 0;
  section->owner = 0;
}

void KW_STDCALL RtlEnterCriticalSection(GuestCriticalSection* section) {
  uint32_t token = OwnerToken();
  std::atomic_ref<int32_t> lockCount(section->lockCount);
  std::atomic_ref<uint32_t> owner(section->owner);
  if (lockCount.fetch_add(1, std::memory_order_acq_rel) == -1) {
    owner.store(token, std::memory_order_relaxed);
    section->recursionCount = 1;
    return;
  }
  if (owner.load(std::memory_order_relaxed) == token) {
    section->recursionCount++;
    return;
  }
  // The owner field cannot tell a released section from one just taken whose owner is not written
  // yet; the event can: only a release sets it.
  GlobalLockEnter();
  while (section->event.signalState == 0) SleepOnObject(&section->event, -1);
  section->event.signalState = 0;
  GlobalLockLeave();
  owner.store(token, std::memory_order_relaxed);
  section->recursionCount = 1;
}

void KW_STDCALL RtlLeaveCriticalSection(GuestCriticalSection* section) {
  std::atomic_ref<int32_t> lockCount(section->lockCount);
  if (--section->recursionCount > 0) {
    lockCount.fetch_sub(1, std::memory_order_release);
    return;
  }
  std::atomic_ref<uint32_t>(section->owner).store(0, std::memory_order_relaxed);
  if (lockCount.fetch_sub(1, std::memory_order_acq_rel) - 1 >= 0) {
    GlobalLockEnter();
    section->event.signalState = 1;
    WakeObjectWaiters(&section->event);
    GlobalLockLeave();
  }
}
