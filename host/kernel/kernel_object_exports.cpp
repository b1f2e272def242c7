// Events, mutants, the waits, handle references and NtClose.
#include "kernel_object_exports.h"

#include "kernel/files/file_objects.h"
#include "nt_status.h"
#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/string_routines.h"

// Serves the game's event, mutant, wait and close calls on top of the handle table and the shared
// wait routine. A creating call fills in its object completely and only then puts it in the table;
// calls that take a handle look it up first and fail on an unknown one. Signal states change under
// the global lock, and a change only wakes the registered waiters: each of them takes the object
// itself inside WaitForObjects. Events and mutants outlive their handles, so a pointer already
// looked up stays usable when another thread closes the handle.
static bool Flag(uint32_t word) { return (word & 0xFF) != 0; }

// Widened through uintptr_t so that log calls can print a handle with %p.
static void* HandleWord(uint32_t handle) { return (void*)(uintptr_t)handle; }

// Names are not shared between calls: a named event is a new event all the same.
static void NoteEventName(const ObjectAttributes* attributes) {
  if (attributes == nullptr || attributes->objectName == nullptr) return;
  const AnsiString* name = attributes->objectName;
  if (name->buffer == nullptr || name->length == 0) return;
  char text[64];
  // The name is copied by its counted length, with no terminator expected, and cut to leave room
  // for one: a 100-byte name logs its first 63 bytes, and the zero goes in text[63].
  uint32_t length = name->length < sizeof(text) - 1 ? name->length : sizeof(text) - 1;
  MemCopy(text, name->buffer, length);
  text[length] = 0;
  LogMessage(kLogInfo, "named event '%s' (names are not shared)", text);
}

// Under the global lock.
static int32_t SetEventLocked(KernelEvent* event) {
  // The state is set to 1, not counted up, so setting an event twice before anyone waits still
  // leaves a single signal; the second call returns 1.
  int32_t previous = event->header.signalState;
  event->header.signalState = 1;
  WakeObjectWaiters(event);
  return previous;
}

// Success is the only status, because running out of object memory or handles stops the program.
uint32_t KW_STDCALL NtCreateEvent(uint32_t* handle, const ObjectAttributes* attributes, uint32_t type,
                                  uint32_t initialState) {
  KernelEvent* event = (KernelEvent*)AllocKernelObject(sizeof(KernelEvent));
  InitDispatcherHeader(
      &event->header, type != 0 ? kSynchronizationEventObject : kNotificationEventObject, sizeof(KernelEvent) / 4);
  // Must follow InitDispatcherHeader, which clears the signal state.
  event->header.signalState = Flag(initialState) ? 1 : 0;
  NoteEventName(attributes);
  uint32_t result = AllocHandle(kHandleEvent, event);
  if (handle != nullptr) *handle = result;
  LogMessage(kLogTrace,
             "NtCreateEvent type %u initial %u -> %p",
             type,
             (uint32_t)event->header.signalState,
             HandleWord(result));
  return kStatusSuccess;
}

uint32_t KW_STDCALL NtSetEvent(uint32_t handle, int32_t* previousState) {
  KernelEvent* event = (KernelEvent*)LookupHandle(handle, kHandleEvent);
  if (event == nullptr) return kStatusInvalidHandle;
  GlobalLockEnter();
  int32_t previous = SetEventLocked(event);
  GlobalLockLeave();
  if (previousState != nullptr) *previousState = previous;
  return kStatusSuccess;
}

// Takes the object itself instead of a handle; increment and wait have no effect.
int32_t KW_STDCALL KeSetEvent(KernelEvent* event, int32_t increment, uint32_t wait) {
  GlobalLockEnter();
  int32_t previous = SetEventLocked(event);
  GlobalLockLeave();
  return previous;
}

uint32_t KW_STDCALL NtCreateMutant(uint32_t* handle, const ObjectAttributes* attributes, uint32_t initialOwner) {
  KernelMutant* mutant = (KernelMutant*)AllocKernelObject(sizeof(KernelMutant));
  InitDispatcherHeader(&mutant->header, kMutantObject, sizeof(KernelMutant) / 4);
  mutant->mutantListEntry.flink = &mutant->mutantListEntry;
  mutant->mutantListEntry.blink = &mutant->mutantListEntry;
  if (Flag(initialOwner)) {
    // State and owner change together: 0 with an owner means held once, 1 with owner 0 means free.
    mutant->header.signalState = 0;
    mutant->owner = OwnerToken();
  } else {
    mutant->header.signalState = 1;
    mutant->owner = 0;
  }
  uint32_t result = AllocHandle(kHandleMutant, mutant);
  if (handle != nullptr) *handle = result;
  return kStatusSuccess;
}

uint32_t KW_STDCALL NtReleaseMutant(uint32_t handle, int32_t* previousCount) {
  KernelMutant* mutant = (KernelMutant*)LookupHandle(handle, kHandleMutant);
  if (mutant == nullptr) return kStatusInvalidHandle;
  // The same token that a satisfied wait stores as owner, so only the thread that took the mutant
  // gets past the check below.
  uint32_t caller = OwnerToken();
  GlobalLockEnter();
  if (mutant->owner != caller) {
    GlobalLockLeave();
    return kStatusMutantNotOwned;
  }
  int32_t previous = mutant->header.signalState;
  mutant->header.signalState = previous + 1;
  // Ownership ends only with the last release. Taken twice, the state is -1: the first release
  // makes it 0 and keeps the owner, the second finds 0, makes it 1 and clears the owner.
  if (previous >= 0) mutant->owner = 0;
  WakeObjectWaiters(mutant);
  GlobalLockLeave();
  if (previousCount != nullptr) *previousCount = previous;
  return kStatusSuccess;
}

static uint32_t WaitForHandle(uint32_t handle, const int64_t* timeout) {
  uint32_t kind = GetHandleKind(handle);
  if (kind == kHandleFile) return kStatusSuccess;  // file I/O completes at once
  DispatcherHeader* object = (DispatcherHeader*)LookupWaitableHandle(handle);
  if (object == nullptr) {
    LogMessage(kLogWarning, "wait on bad handle %p", HandleWord(handle));
    return kStatusInvalidHandle;
  }
  // With one object the satisfied index is 0, which doubles as the success status; a timeout gives
  // 258.
  return WaitForObjects(1, &object, false, timeout);
}

uint32_t KW_STDCALL NtWaitForSingleObject(uint32_t handle, uint32_t alertable, const int64_t* timeout) {
  return WaitForHandle(handle, timeout);
}

uint32_t KW_STDCALL NtWaitForSingleObjectEx(uint32_t handle, uint32_t mode, uint32_t alertable,
                                            const int64_t* timeout) {
  return WaitForHandle(handle, timeout);
}

uint32_t KW_STDCALL NtWaitForMultipleObjectsEx(uint32_t count, const uint32_t* handles, uint32_t waitType,
                                               uint32_t mode, uint32_t alertable, const int64_t* timeout) {
  // Keeps the loop below within the objects array on the stack.
  if (count > kMaximumWaitObjects) return kStatusInvalidParameter;
  // Nothing could ever end a wait for any of no objects without a time limit.
  if (count == 0 && waitType != 0 && timeout == nullptr) return kStatusInvalidParameter;
  DispatcherHeader* objects[kMaximumWaitObjects];
  for (uint32_t i = 0; i < count; i++) {
    // All handles are resolved before waiting, so one bad handle fails the call with no object
    // taken.
    objects[i] = (DispatcherHeader*)LookupWaitableHandle(handles[i]);
    if (objects[i] == nullptr) {
      LogMessage(kLogWarning, "multi-wait on bad handle %p", HandleWord(handles[i]));
      return kStatusInvalidHandle;
    }
  }
  // Wait type 0 means all, anything else means any; for any, the third handle being satisfied
  // returns 2.
  return WaitForObjects(count, objects, waitType == 0, timeout);
}

uint32_t KW_STDCALL KeWaitForSingleObject(void* object, uint32_t reason, uint32_t mode, uint32_t alertable,
                                          const int64_t* timeout) {
  DispatcherHeader* header = (DispatcherHeader*)object;
  return WaitForObjects(1, &header, false, timeout);
}

uint32_t KW_STDCALL KeDelayExecutionThread(uint32_t mode, uint32_t alertable, const int64_t* interval) {
  // A null interval counts as zero here, whereas TimeoutRemaining would read null as no time
  // limit.
  uint64_t remaining = interval != nullptr ? TimeoutRemaining(interval) : 0;
  if (remaining == 0) {
    CountYield();
    HostSleep(0);
    return kStatusSuccess;
  }
  CountSleep(remaining);
  // Fixed once, so an early wake does not lengthen the delay: of 100000 units, a wake after 60000
  // leaves 40000 to sleep.
  uint64_t deadline = DeadlineAfter(HostClockNow(), remaining);
  GlobalWake wake = {};  // nothing wakes a delay: it sleeps until its deadline
  GlobalLockEnter();
  for (;;) {
    uint64_t now = HostClockNow();
    if (now >= deadline) break;
    GlobalWakeWait(&wake, deadline == kNoTimeLimit ? -1 : (int64_t)(deadline - now));
    CountWakeUp();
  }
  GlobalLockLeave();
  return kStatusSuccess;
}

// Takes no reference count and ignores objectType; on failure the caller's pointer is left
// unwritten.
uint32_t KW_STDCALL ObReferenceObjectByHandle(uint32_t handle, void* objectType, void** object) {
  void* found = LookupWaitableHandle(handle);
  if (found == nullptr) {
    LogMessage(kLogWarning,
               "ObReferenceObjectByHandle(%p): unsupported handle type %d",
               HandleWord(handle),
               (int32_t)GetHandleKind(handle));
    return kStatusInvalidHandle;
  }
  if (object != nullptr) *object = found;
  return kStatusSuccess;
}

// Objects are never freed, so there is no reference to drop.
void KW_FASTCALL ObfDereferenceObject(void* object) {}

uint32_t KW_STDCALL NtClose(uint32_t handle) {
  // Out of the table first: a second close, or a lookup, of this handle finds nothing from here on.
  void* object = nullptr;
  uint32_t kind = TakeHandle(handle, &object);
  if (kind == kHandleFree) {
    LogMessage(kLogWarning, "NtClose on invalid handle %p", HandleWord(handle));
    return kStatusInvalidHandle;
  }
  // Only files need closing; other objects just lose their handle, and threads already waiting on
  // them keep waiting.
  if (kind == kHandleFile) CloseFileObject((FileObject*)object);
  return kStatusSuccess;
}
