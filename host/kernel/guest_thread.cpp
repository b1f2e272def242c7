// Guest threads, their records and control blocks, and the thread exports.
#include "guest_thread.h"

#include <atomic>

#include "kernel_object_exports.h"
#include "nt_status.h"
#include "runtime/log.h"
#include "runtime/platform.h"

static std::atomic<uint32_t> gThreadNumbers;

// The counter starts at 0, so the first caller gets 1. Only uniqueness matters, and relaxed
// ordering is enough for that.
static uint32_t NextThreadNumber() { return gThreadNumbers.fetch_add(1, std::memory_order_relaxed) + 1; }

static void InitControlBlock(ThreadControlBlock* block, GuestThread* thread, uint8_t* tlsBlock, uint32_t tlsSize) {
  block->exceptionList = 0xFFFFFFFF;
  uint8_t* base = (uint8_t*)block;
  // These two fields bound the TLS data block, not the thread's real stack. Without TLS both point
  // at the same spot, which makes the range empty.
  block->stackBase = tlsBlock != nullptr ? tlsBlock + tlsSize : base + kNoTlsOffset;
  block->stackLimit = tlsBlock != nullptr ? tlsBlock : base + kNoTlsOffset;
  block->userSelf = block;
  block->tibSelf = block;
  block->pcrSelf = block;
  // The first word behind prcb is currentThread, so the game finds the same record through this
  // pointer as by reading the field directly.
  block->prcb = base + offsetof(ThreadControlBlock, currentThread);
  block->irql = 0;
  block->currentThread = thread;
}

static void InitThreadRecord(GuestThread* thread, ThreadControlBlock* block) {
  // The size counts the kernel's thread object, the first 512 bytes.
  InitDispatcherHeader(&thread->header, kThreadObject, 128);
  thread->controlBlock = block;
  thread->threadNumber = NextThreadNumber();
}

GuestThread* CurrentGuestThread() {
  ThreadControlBlock* block = GetThreadControlBlock();
  return block != nullptr ? block->currentThread : nullptr;
}

uint32_t OwnerToken() {
  GuestThread* thread = CurrentGuestThread();
  // The shift binds before the OR: thread id 20 gives 41. Records sit at even addresses, so the
  // odd token cannot equal one.
  return thread != nullptr ? (uint32_t)(uintptr_t)thread : CurrentThreadId() << 1 | 1;
}

// The record and its control block share one page; the TLS data block has its own.
enum : uint32_t { kControlBlockOffset = 1024, kThreadPageBytes = kControlBlockOffset + sizeof(ThreadControlBlock) };
// Keeps the record from running into the control block placed behind it in the page.
static_assert(sizeof(GuestThread) <= kControlBlockOffset);

GuestThread* CreateGuestThread(uint32_t tlsSize, GuestSystemRoutine systemRoutine, void* startRoutine,
                               void* startContext, bool suspended) {
  uint8_t* page = (uint8_t*)PageAlloc(kThreadPageBytes);
  uint8_t* tlsBlock = nullptr;
  uint32_t tlsBlockSize = 0;
  if (tlsSize != 0) {
    // A size above 0x7FFFFFFF leaves the block size at 0, so nothing is allocated and the check
    // below stops the program. Adding 64 to a size near 2^32 would otherwise wrap to a tiny block.
    tlsBlockSize = tlsSize <= 0x7FFFFFFF ? tlsSize + 64 : 0;
    if (tlsBlockSize != 0) tlsBlock = (uint8_t*)PageAlloc(tlsBlockSize);
  }
  if (page == nullptr || (tlsSize != 0 && tlsBlock == nullptr)) FatalError("could not create host thread");
  GuestThread* thread = (GuestThread*)page;
  ThreadControlBlock* block = (ThreadControlBlock*)(page + kControlBlockOffset);
  InitThreadRecord(thread, block);
  thread->tlsData = tlsBlock;
  thread->tlsBlock = tlsBlock;
  thread->tlsBlockSize = tlsBlockSize;
  thread->systemRoutine = systemRoutine;
  thread->startRoutine = startRoutine;
  thread->startContext = startContext;
  thread->createSuspended = suspended ? 1 : 0;
  InitControlBlock(block, thread, tlsBlock, tlsBlockSize);
  return thread;
}

static void GuestThreadStart(void* argument) { GuestThreadEntry((GuestThread*)argument); }

void StartGuestThread(GuestThread* thread, uint32_t stackSize) {
  // A request of 65536 gets 0x50000, and one of 0x20000 gets 0x60000. Requests above 0x7FFF0000
  // all get 0xFFFF0000, which avoids an overflow in the addition.
  uint32_t hostStack = stackSize <= 65536 ? 0x50000 : stackSize <= 0x7FFF0000 ? stackSize + 0x40000 : 0xFFFF0000;
  if (!StartThread(GuestThreadStart, thread, hostStack)) FatalError("could not create host thread");
}

// Under the global lock: the thread has ended.
static void MarkEnded(GuestThread* thread) {
  // The state is set before the wake, so a woken waiter finds the thread already signalled.
  thread->header.signalState = 1;
  WakeObjectWaiters(thread);
}

void GuestThreadEntry(GuestThread* thread) {
  // Done first and on the new host thread itself, because the slot is thread-local and
  // CurrentGuestThread and the IRQL exports read it.
  SetThreadControlBlock(thread->controlBlock);
  // A suspended thread does have a running host thread, which parks here. The flag is tested under
  // the lock that NtResumeThread holds while clearing it, and tested again after each wake.
  GlobalLockEnter();
  while (thread->createSuspended) SleepOnObject(&thread->createSuspended, -1);
  GlobalLockLeave();
  LogMessage(kLogInfo,
             "thread %u starting: routine=%p ctx1=%p ctx2=%p",
             thread->threadNumber,
             (void*)thread->systemRoutine,
             thread->startRoutine,
             thread->startContext);
  thread->systemRoutine(thread->startRoutine, thread->startContext);
  LogMessage(kLogInfo, "thread %u returned from its system routine", thread->threadNumber);
  // Reached only when the system routine returns; PsTerminateSystemThread does its own marking and
  // exits from inside the routine. The thread must be marked before ExitCurrentThread, which does
  // not come back, or its waiters would not be woken.
  GlobalLockEnter();
  MarkEnded(thread);
  GlobalLockLeave();
  ExitCurrentThread();
}

static GuestThread gMainGuestThread;

// Must run before any CreateGuestThread for the main thread to get number 1. The record is static
// and only the control block is allocated. The thread is already running, so it does not pass
// through GuestThreadEntry and has no start routine or TLS block.
void InitMainGuestThread() {
  ThreadControlBlock* block = (ThreadControlBlock*)PageAlloc(sizeof(ThreadControlBlock));
  if (block == nullptr) FatalError("could not create host thread");
  InitThreadRecord(&gMainGuestThread, block);
  InitControlBlock(block, &gMainGuestThread, nullptr, 0);
  SetThreadControlBlock(block);
}

// ---- Exports ----

uint32_t KW_STDCALL PsCreateSystemThreadEx(uint32_t* handle, uint32_t extensionSize, uint32_t kernelStackSize,
                                           uint32_t tlsSize, uint32_t* threadId, void* startRoutine, void* startContext,
                                           uint32_t createSuspended, uint32_t debuggerThread,
                                           GuestSystemRoutine systemRoutine) {
  // Only the low byte counts as the flag: 0x100 means not suspended.
  bool suspended = (createSuspended & 0xFF) != 0;
  GuestThread* thread = CreateGuestThread(tlsSize, systemRoutine, startRoutine, startContext, suspended);
  // The handle and the thread number are filled in before the host thread starts, so the new
  // thread cannot run ahead of them.
  if (handle != nullptr) *handle = AllocHandle(kHandleThread, thread);
  if (threadId != nullptr) *threadId = thread->threadNumber;
  LogMessage(kLogInfo,
             "PsCreateSystemThreadEx: thread %u, start %p(%p), stack %u, tls %u%s",
             thread->threadNumber,
             startRoutine,
             startContext,
             kernelStackSize,
             tlsSize,
             suspended ? ", suspended" : "");
  StartGuestThread(thread, kernelStackSize);
  return kStatusSuccess;
}

// Does not return. A host thread without a record has nothing to mark and simply exits.
void KW_STDCALL PsTerminateSystemThread(uint32_t status) {
  GuestThread* thread = CurrentGuestThread();
  LogMessage(kLogInfo, "thread %u terminated (status %08x)", thread != nullptr ? thread->threadNumber : 0, status);
  if (thread != nullptr) {
    GlobalLockEnter();
    // Stored before the wake and under the same lock, so a waiter that wakes can already read the
    // status.
    thread->exitStatus = status;
    MarkEnded(thread);
    GlobalLockLeave();
  }
  ExitCurrentThread();
}

uint32_t KW_STDCALL NtResumeThread(uint32_t handle, uint32_t* previousSuspendCount) {
  GuestThread* thread = (GuestThread*)LookupHandle(handle, kHandleThread);
  if (thread == nullptr) return kStatusInvalidHandle;
  GlobalLockEnter();
  // Suspension is a flag and not a count, so the previous value is 0 or 1. Resuming a thread that
  // already runs reports 0 and succeeds.
  uint32_t previous = thread->createSuspended ? 1 : 0;
  thread->createSuspended = 0;
  // The address must be the one GuestThreadEntry sleeps on, the flag and not the thread record.
  WakeObjectWaiters(&thread->createSuspended);
  GlobalLockLeave();
  if (previousSuspendCount != nullptr) *previousSuspendCount = previous;
  return kStatusSuccess;
}

// The level is only noted in the calling thread's own block; no lock is taken and no other thread
// is held back. The old level is returned so that the caller can restore it with KfLowerIrql. A
// thread without a block gets 0.
uint32_t KW_STDCALL KeRaiseIrqlToDpcLevel() {
  ThreadControlBlock* block = GetThreadControlBlock();
  if (block == nullptr) return 0;
  uint32_t previous = block->irql;
  block->irql = 2;
  return previous;
}

uint32_t KW_FASTCALL KfRaiseIrql(uint32_t newIrql) {
  ThreadControlBlock* block = GetThreadControlBlock();
  if (block == nullptr) return 0;
  uint32_t previous = block->irql;
  // The field is one byte wide, so higher bits of the argument are dropped.
  block->irql = (uint8_t)newIrql;
  return previous;
}

// Stores the given level as it is, without comparing it with the current one, and does nothing on
// a thread without a block.
void KW_FASTCALL KfLowerIrql(uint32_t newIrql) {
  ThreadControlBlock* block = GetThreadControlBlock();
  if (block != nullptr) block->irql = (uint8_t)newIrql;
}
