// The handle table, the memory of kernel objects and the one wait routine.
#include "kernel_objects.h"

#include <atomic>

#include "guest_thread.h"
#include "nt_status.h"
#include "runtime/log.h"
#include "runtime/platform.h"

void InitDispatcherHeader(DispatcherHeader* header, uint8_t type, uint8_t size) {
  header->type = type;
  header->absolute = 0;
  header->size = size;
  header->inserted = 0;
  header->signalState = 0;
  header->waitListHead.flink = &header->waitListHead;
  header->waitListHead.blink = &header->waitListHead;
}

// ---- Object memory ----

// Objects other than files are never freed, so they are carved from larger blocks instead of a page each.
enum : uint32_t { kObjectChunkBytes = 65536, kObjectAlignment = 16 };
static uint8_t* gObjectChunk;      // under the global lock
static uint32_t gObjectChunkLeft;  // under the global lock

void* AllocKernelObject(uint32_t size) {
  uint32_t rounded = (size + kObjectAlignment - 1) & ~(kObjectAlignment - 1);
  if (rounded == 0 || rounded > kObjectChunkBytes) FatalError("no memory for a kernel object of %u bytes", size);
  uint8_t* fresh = nullptr;
  for (;;) {
    GlobalLockEnter();
    if (gObjectChunkLeft < rounded && fresh != nullptr) {
      gObjectChunk = fresh;
      gObjectChunkLeft = kObjectChunkBytes;
      fresh = nullptr;
    }
    if (gObjectChunkLeft >= rounded) {
      uint8_t* object = gObjectChunk;
      gObjectChunk += rounded;
      gObjectChunkLeft -= rounded;
      GlobalLockLeave();
      // Another thread put in a block first.
      if (fresh != nullptr) PageFree(fresh, kObjectChunkBytes);
      return object;
    }
    GlobalLockLeave();
    // Taken outside the lock: the page allocator may wait and retry for half a second.
    fresh = (uint8_t*)PageAlloc(kObjectChunkBytes);
    if (fresh == nullptr) FatalError("no memory for a kernel object of %u bytes", size);
  }
}

// ---- Handles ----

static HandleTableSlot gHandles[kHandleSlotCount];  // under the global lock

uint32_t AllocHandle(uint32_t kind, void* object) {
  GlobalLockEnter();
  for (uint32_t slot = 1; slot < kHandleSlotCount; slot++) {
    if (gHandles[slot].kind != kHandleFree) continue;
    gHandles[slot].kind = kind;
    gHandles[slot].object = object;
    GlobalLockLeave();
    return slot * 4;
  }
  GlobalLockLeave();
  FatalError("out of handles");
}

void* LookupHandle(uint32_t handle, uint32_t kind) {
  uint32_t slot = HandleSlot(handle);
  if (slot == 0) return nullptr;
  GlobalLockEnter();
  HandleTableSlot entry = gHandles[slot];
  GlobalLockLeave();
  if (entry.kind == kHandleFree || (kind != 0 && kind != entry.kind)) return nullptr;
  return entry.object;
}

uint32_t GetHandleKind(uint32_t handle) {
  uint32_t slot = HandleSlot(handle);
  if (slot == 0) return kHandleFree;
  GlobalLockEnter();
  uint32_t kind = gHandles[slot].kind;
  GlobalLockLeave();
  return kind;
}

void FreeHandle(uint32_t handle) {
  uint32_t slot = HandleSlot(handle);
  if (slot == 0) return;
  GlobalLockEnter();
  gHandles[slot].kind = kHandleFree;
  gHandles[slot].object = nullptr;
  GlobalLockLeave();
}

uint32_t TakeHandle(uint32_t handle, void** object) {
  *object = nullptr;
  uint32_t slot = HandleSlot(handle);
  if (slot == 0) return kHandleFree;
  GlobalLockEnter();
  HandleTableSlot entry = gHandles[slot];
  gHandles[slot].kind = kHandleFree;
  gHandles[slot].object = nullptr;
  GlobalLockLeave();
  *object = entry.object;
  return entry.kind;
}

void* LookupWaitableHandle(uint32_t handle) {
  uint32_t kind = GetHandleKind(handle);
  if (!IsWaitableKind(kind)) return nullptr;
  // Only threads are looked up by their exact kind; any other waitable kind is taken as it is.
  return LookupHandle(handle, kind == kHandleThread ? (uint32_t)kHandleThread : 0);
}

// ---- Wait statistics ----

static std::atomic<uint32_t> gWaitCounts[kWaitLengthCount];
static std::atomic<uint32_t> gSleepCounts[kWaitLengthCount];
static std::atomic<uint32_t> gYieldCount;
static std::atomic<uint32_t> gWakeUpCount;

void CountWait(uint64_t remaining) { gWaitCounts[WaitLengthOf(remaining)].fetch_add(1, std::memory_order_relaxed); }
void CountSleep(uint64_t remaining) { gSleepCounts[WaitLengthOf(remaining)].fetch_add(1, std::memory_order_relaxed); }
void CountYield() { gYieldCount.fetch_add(1, std::memory_order_relaxed); }
void CountWakeUp() { gWakeUpCount.fetch_add(1, std::memory_order_relaxed); }

void ReadWaitStatistics(WaitStatistics* out) {
  for (uint32_t i = 0; i < kWaitLengthCount; i++) {
    out->waits[i] = gWaitCounts[i].load(std::memory_order_relaxed);
    out->sleeps[i] = gSleepCounts[i].load(std::memory_order_relaxed);
  }
  out->yields = gYieldCount.load(std::memory_order_relaxed);
  out->wakeUps = gWakeUpCount.load(std::memory_order_relaxed);
}

// ---- Waiters ----

// A sleeping thread's registration on one object: a block in the bucket of the object's address,
// on the sleeper's own stack, linked in and out under the global lock.
struct WaitBlock {
  const void* object;
  GlobalWake* wake;
  WaitBlock* next;
  WaitBlock* previous;
};

enum : uint32_t { kWaitBucketBits = 6 };
static WaitBlock* gWaitBuckets[1u << kWaitBucketBits];  // under the global lock

static WaitBlock** BucketOf(const void* object) {
  uint32_t address = (uint32_t)(uintptr_t)object;
  return &gWaitBuckets[(address * 2654435761u) >> (32 - kWaitBucketBits)];
}

static void Register(WaitBlock* block, const void* object, GlobalWake* wake) {
  WaitBlock** bucket = BucketOf(object);
  block->object = object;
  block->wake = wake;
  block->previous = nullptr;
  block->next = *bucket;
  if (*bucket != nullptr) (*bucket)->previous = block;
  *bucket = block;
}

static void Unregister(WaitBlock* block) {
  if (block->previous != nullptr) {
    block->previous->next = block->next;
  } else {
    *BucketOf(block->object) = block->next;
  }
  if (block->next != nullptr) block->next->previous = block->previous;
}

void WakeObjectWaiters(const void* object) {
  for (WaitBlock* block = *BucketOf(object); block != nullptr; block = block->next) {
    if (block->object == object) GlobalWakeSignal(block->wake);
  }
}

void SleepOnObject(const void* object, int64_t timeout) {
  GlobalWake wake = {};
  WaitBlock block;
  Register(&block, object, &wake);
  GlobalWakeWait(&wake, timeout);
  Unregister(&block);
  CountWakeUp();
}

// ---- Waits ----

uint64_t TimeoutRemaining(const int64_t* timeout) {
  // Only an absolute time needs the wall clock.
  return TimeoutRemainingAt(timeout, timeout != nullptr && *timeout > 0 ? SystemTimeNow() : 0);
}

static bool CallerOwns(const DispatcherHeader* object, uint32_t caller) {
  return object->type == kMutantObject && ((const KernelMutant*)object)->owner == caller;
}

static void Satisfy(DispatcherHeader* object, uint32_t caller) {
  object->signalState = SignalStateAfterSatisfying(object->type, object->signalState);
  if (object->type == kMutantObject) ((KernelMutant*)object)->owner = caller;
}

// Under the global lock: the status of a wait that can be satisfied now (after taking what it takes), or -1.
static int32_t TrySatisfy(uint32_t count, DispatcherHeader* const* objects, bool waitAll, uint32_t caller) {
  if (waitAll) {
    for (uint32_t i = 0; i < count; i++) {
      if (!IsSignalled(objects[i]->type, objects[i]->signalState, CallerOwns(objects[i], caller))) return -1;
    }
    for (uint32_t i = 0; i < count; i++) Satisfy(objects[i], caller);
    return 0;
  }
  for (uint32_t i = 0; i < count; i++) {
    if (IsSignalled(objects[i]->type, objects[i]->signalState, CallerOwns(objects[i], caller))) {
      Satisfy(objects[i], caller);
      return (int32_t)i;
    }
  }
  return -1;
}

// Under the global lock, after a first look found nothing to take: sleeps registered on every object
// until the wait is satisfied (its status) or the deadline passes (-1).
static int32_t SleepUntilSatisfied(uint32_t count, DispatcherHeader* const* objects, bool waitAll, uint32_t caller,
                                   uint64_t deadline) {
  GlobalWake wake = {};
  WaitBlock blocks[kMaximumWaitObjects];
  for (uint32_t i = 0; i < count; i++) Register(&blocks[i], objects[i], &wake);
  int32_t satisfied = -1;
  for (;;) {
    int64_t timeLeft = -1;
    if (deadline != kNoTimeLimit) {
      uint64_t now = HostClockNow();
      if (now >= deadline) break;
      timeLeft = (int64_t)(deadline - now);
    }
    GlobalWakeWait(&wake, timeLeft);
    CountWakeUp();
    satisfied = TrySatisfy(count, objects, waitAll, caller);
    if (satisfied >= 0) break;
  }
  for (uint32_t i = 0; i < count; i++) Unregister(&blocks[i]);
  return satisfied;
}

uint32_t WaitForObjects(uint32_t count, DispatcherHeader* const* objects, bool waitAll, const int64_t* timeout) {
  if (count > kMaximumWaitObjects) return kStatusInvalidParameter;
  uint64_t remaining = TimeoutRemaining(timeout);
  CountWait(remaining);
  uint64_t deadline = DeadlineAfter(HostClockNow(), remaining);
  uint32_t caller = OwnerToken();
  GlobalLockEnter();
  int32_t satisfied = TrySatisfy(count, objects, waitAll, caller);
  if (satisfied < 0) satisfied = SleepUntilSatisfied(count, objects, waitAll, caller, deadline);
  GlobalLockLeave();
  return satisfied >= 0 ? (uint32_t)satisfied : kStatusTimeout;
}
