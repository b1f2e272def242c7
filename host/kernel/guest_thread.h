// Guest threads: each is a host thread with a GuestThread record (the kernel's thread object) and a
// ThreadControlBlock laid out like the Xbox processor control region, kept in the thread-local slot.
// The game's fs: reads are redirected to the block (+0x04, +0x20, +0x24, +0x28 and +0x58).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "kernel_objects.h"
#include "runtime/platform.h"

struct ThreadControlBlock;

// The game's system routine: it runs the start routine with its context (stdcall).
typedef void(KW_STDCALL* GuestSystemRoutine)(void* startRoutine, void* startContext);

struct GuestThread {
  DispatcherHeader header;  // type 6, size 128; signalled once the thread has ended
  uint8_t reserved0[24];
  uint8_t* tlsData;  // +40, the start of the TLS data block
  uint8_t reserved1[468];
  ThreadControlBlock* controlBlock;
  uint8_t* tlsBlock;
  uint32_t tlsBlockSize;
  GuestSystemRoutine systemRoutine;
  void* startRoutine;
  void* startContext;
  uint8_t createSuspended;  // changed under the global lock
  uint8_t padding[3];
  uint32_t threadNumber;  // 1 for the main thread, then counting up
  uint32_t exitStatus;
};
static_assert(sizeof(GuestThread) == 548);
static_assert(offsetof(GuestThread, header) == 0);
static_assert(offsetof(GuestThread, tlsData) == 40);
static_assert(offsetof(GuestThread, controlBlock) == 512);
static_assert(offsetof(GuestThread, tlsBlock) == 516);
static_assert(offsetof(GuestThread, tlsBlockSize) == 520);
static_assert(offsetof(GuestThread, systemRoutine) == 524);
static_assert(offsetof(GuestThread, startRoutine) == 528);
static_assert(offsetof(GuestThread, startContext) == 532);
static_assert(offsetof(GuestThread, createSuspended) == 536);
static_assert(offsetof(GuestThread, threadNumber) == 540);
static_assert(offsetof(GuestThread, exitStatus) == 544);

struct ThreadControlBlock {
  uint32_t exceptionList;  // -1: the end of the chain
  uint8_t* stackBase;      // the end of the TLS data block (or the block's own offset 768)
  uint8_t* stackLimit;     // the start of the TLS data block (or the block's own offset 768)
  uint32_t subSystemTib;
  uint32_t fiberData;
  ThreadControlBlock* userSelf;
  ThreadControlBlock* tibSelf;
  ThreadControlBlock* pcrSelf;
  uint8_t* prcb;  // the block's own offset 40, where the processor block starts with the current thread
  uint8_t irql;
  uint8_t padding[3];
  GuestThread* currentThread;
  uint8_t reserved0[44];
  uint32_t dpcRoutineActive;  // read by the game; DPCs never run, so always 0
  uint8_t reserved1[932];
};
static_assert(sizeof(ThreadControlBlock) == 1024);
static_assert(offsetof(ThreadControlBlock, exceptionList) == 0);
static_assert(offsetof(ThreadControlBlock, stackBase) == 0x04);
static_assert(offsetof(ThreadControlBlock, stackLimit) == 0x08);
static_assert(offsetof(ThreadControlBlock, userSelf) == 20);
static_assert(offsetof(ThreadControlBlock, tibSelf) == 24);
static_assert(offsetof(ThreadControlBlock, pcrSelf) == 28);
static_assert(offsetof(ThreadControlBlock, prcb) == 0x20);
static_assert(offsetof(ThreadControlBlock, irql) == 0x24);
static_assert(offsetof(ThreadControlBlock, currentThread) == 0x28);
static_assert(offsetof(ThreadControlBlock, dpcRoutineActive) == 0x58);

enum : uint32_t { kNoTlsOffset = 768 };

// The calling thread's GuestThread, or null on host-only threads.
GuestThread* CurrentGuestThread();
// Who holds a critical section or a mutant: the calling thread's GuestThread, or for a host thread
// without one a token of its own, odd so that it is never a record's address, and never 0.
uint32_t OwnerToken();

// A new thread record with its TLS data block (tls size + 64 bytes, when tls size is not 0) and its
// control block; the thread number comes from the process-wide counter. Not started yet.
GuestThread* CreateGuestThread(uint32_t tlsSize, GuestSystemRoutine systemRoutine, void* startRoutine,
                               void* startContext, bool suspended);
// Starts the host thread: 0x50000 bytes of stack when at most 65536 were asked for, else the asked
// size + 0x40000. Stops the program with "could not create host thread" when the system refuses.
void StartGuestThread(GuestThread* thread, uint32_t stackSize);
[[noreturn]] void GuestThreadEntry(GuestThread* thread);

// Makes the calling thread (the process's main thread) the first guest thread, number 1.
void InitMainGuestThread();
