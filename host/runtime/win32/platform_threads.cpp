// Clocks, threads, the global lock and condition variable, the thread-local slot and semaphores.
#include <windows.h>

#include <atomic>

#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/platform_rules.h"

// ---- Clocks ----

static std::atomic<uint64_t> gCounterFrequency;

uint64_t HostClockNow() {
  uint64_t frequency = gCounterFrequency.load(std::memory_order_relaxed);
  if (frequency == 0) {
    LARGE_INTEGER value;
    QueryPerformanceFrequency(&value);
    frequency = value.QuadPart > 0 ? (uint64_t)value.QuadPart : 1;
    gCounterFrequency.store(frequency, std::memory_order_relaxed);
  }
  LARGE_INTEGER count;
  QueryPerformanceCounter(&count);
  return CounterTo100ns((uint64_t)count.QuadPart, frequency);
}

uint64_t SystemTimeNow() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return ((uint64_t)now.dwHighDateTime << 32) | now.dwLowDateTime;
}

void HostSleep(uint64_t duration) { Sleep(DurationToMilliseconds(duration)); }

// ---- Threads ----

uint32_t KW_STDCALL ThreadTrampoline(void* startBlock) {
  ThreadStartBlock block = *(ThreadStartBlock*)startBlock;
  PageFree(startBlock, sizeof(ThreadStartBlock));
  block.routine(block.argument);
  return 0;
}

// The system's signature for a thread routine; the host code itself never assumes more than 4-byte stack alignment.
static DWORD WINAPI ThreadStart(void* startBlock) { return ThreadTrampoline(startBlock); }

int StartThread(ThreadRoutine routine, void* argument, uint32_t stackSize) {
  ThreadStartBlock* block = (ThreadStartBlock*)PageAlloc(sizeof(ThreadStartBlock));
  if (block == nullptr) {
    LogMessage(kLogError, "CreateThread failed, Windows error %u", (uint32_t)ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  block->routine = routine;
  block->argument = argument;
  HANDLE thread = CreateThread(nullptr, stackSize, ThreadStart, block, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == nullptr) {
    LogMessage(kLogError, "CreateThread failed, Windows error %u", (uint32_t)GetLastError());
    PageFree(block, sizeof(ThreadStartBlock));
    return 0;
  }
  CloseHandle(thread);  // threads are never joined
  return 1;
}

void ExitCurrentThread() { ExitThread(0); }

void YieldThread() { SwitchToThread(); }

uint32_t CurrentThreadId() { return GetCurrentThreadId(); }

uint32_t CurrentStackTop() {
  uint32_t stackBase;
  asm volatile("movl %%fs:4, %0" : "=r"(stackBase));  // the thread block's StackBase
  return stackBase;
}

// ---- The global lock ----

static CRITICAL_SECTION gGlobalLock;
static CONDITION_VARIABLE gGlobalCondition;

void GlobalLockInit() {
  InitializeCriticalSection(&gGlobalLock);
  InitializeConditionVariable(&gGlobalCondition);
}

void GlobalLockEnter() { EnterCriticalSection(&gGlobalLock); }
void GlobalLockLeave() { LeaveCriticalSection(&gGlobalLock); }

int GlobalCondWait(int64_t timeout) {
  DWORD milliseconds = timeout < 0 ? INFINITE : DurationToMilliseconds((uint64_t)timeout);
  return SleepConditionVariableCS(&gGlobalCondition, &gGlobalLock, milliseconds) != 0;
}

void GlobalCondWakeAll() { WakeAllConditionVariable(&gGlobalCondition); }

static_assert(sizeof(GlobalWake) == sizeof(CONDITION_VARIABLE), "a GlobalWake is a condition variable");

int GlobalWakeWait(GlobalWake* wake, int64_t timeout) {
  DWORD milliseconds = timeout < 0 ? INFINITE : DurationToMilliseconds((uint64_t)timeout);
  return SleepConditionVariableCS((CONDITION_VARIABLE*)wake, &gGlobalLock, milliseconds) != 0;
}

void GlobalWakeSignal(GlobalWake* wake) { WakeConditionVariable((CONDITION_VARIABLE*)wake); }

static_assert(sizeof(HostLock) == sizeof(SRWLOCK), "a HostLock is a slim reader/writer lock");

void HostLockEnter(HostLock* lock) { AcquireSRWLockExclusive((SRWLOCK*)lock); }
int HostLockTryEnter(HostLock* lock) { return TryAcquireSRWLockExclusive((SRWLOCK*)lock) != 0; }
void HostLockLeave(HostLock* lock) { ReleaseSRWLockExclusive((SRWLOCK*)lock); }

// ---- Thread-local storage ----

static std::atomic<uint32_t> gTlsSlot{TLS_OUT_OF_INDEXES};

uint32_t TlsSlotAllocate() {
  uint32_t slot = TlsAlloc();
  gTlsSlot.store(slot);
  return slot;
}

uint32_t TlsSlotIndex() { return gTlsSlot.load(std::memory_order_relaxed); }

void SetThreadControlBlock(ThreadControlBlock* block) { TlsSetValue(TlsSlotIndex(), block); }

ThreadControlBlock* GetThreadControlBlock() { return (ThreadControlBlock*)TlsGetValue(TlsSlotIndex()); }

uint32_t EmitTlsLoad(uint8_t* destination) { return EncodeTlsLoad(destination, TlsSlotIndex()); }

// ---- Semaphores ----

// A count under a slim lock, its waiters asleep on a condition variable. Under Wine both stay in the
// process (a futex), where a kernel semaphore costs a round trip to the server for every release and
// every wait; and kernel32 has had both since Vista, so the program imports nothing new for them.
struct HostSemaphore {
  SRWLOCK lock;
  CONDITION_VARIABLE released;
  uint32_t count;  // only under the lock
};

HostSemaphore* SemaphoreCreate() {
  HostSemaphore* semaphore = (HostSemaphore*)PageAlloc(sizeof(HostSemaphore));
  if (semaphore == nullptr) FatalError("could not make a semaphore");
  InitializeSRWLock(&semaphore->lock);
  InitializeConditionVariable(&semaphore->released);
  semaphore->count = 0;
  return semaphore;
}

void SemaphoreRelease(HostSemaphore* semaphore, uint32_t count) {
  AcquireSRWLockExclusive(&semaphore->lock);
  semaphore->count += count;
  ReleaseSRWLockExclusive(&semaphore->lock);
  if (count == 1) {
    WakeConditionVariable(&semaphore->released);
  } else {
    WakeAllConditionVariable(&semaphore->released);
  }
}

void SemaphoreWait(HostSemaphore* semaphore) {
  AcquireSRWLockExclusive(&semaphore->lock);
  while (semaphore->count == 0) SleepConditionVariableSRW(&semaphore->released, &semaphore->lock, INFINITE, 0);
  semaphore->count--;
  ReleaseSRWLockExclusive(&semaphore->lock);
}
