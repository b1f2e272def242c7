// The kernel exports for objects, threads and waits, with the game's conventions: stdcall, except
// ObfDereferenceObject, KfRaiseIrql and KfLowerIrql, which take their argument in ecx (the level in cl).
// BOOLEAN arguments are read from their low byte only: the game leaves the rest of the word as it is.
#pragma once

#include <stdint.h>

#include "guest_thread.h"
#include "kernel_objects.h"
#include "kernel_types.h"
#include "runtime/platform.h"

// Events and mutants.
uint32_t KW_STDCALL NtCreateEvent(uint32_t* handle, const ObjectAttributes* attributes, uint32_t type,
                                  uint32_t initialState);
uint32_t KW_STDCALL NtSetEvent(uint32_t handle, int32_t* previousState);
int32_t KW_STDCALL KeSetEvent(KernelEvent* event, int32_t increment, uint32_t wait);
uint32_t KW_STDCALL NtCreateMutant(uint32_t* handle, const ObjectAttributes* attributes, uint32_t initialOwner);
uint32_t KW_STDCALL NtReleaseMutant(uint32_t handle, int32_t* previousCount);

// Waits.
uint32_t KW_STDCALL NtWaitForSingleObject(uint32_t handle, uint32_t alertable, const int64_t* timeout);
uint32_t KW_STDCALL NtWaitForSingleObjectEx(uint32_t handle, uint32_t mode, uint32_t alertable, const int64_t* timeout);
uint32_t KW_STDCALL NtWaitForMultipleObjectsEx(uint32_t count, const uint32_t* handles, uint32_t waitType,
                                               uint32_t mode, uint32_t alertable, const int64_t* timeout);
uint32_t KW_STDCALL KeWaitForSingleObject(void* object, uint32_t reason, uint32_t mode, uint32_t alertable,
                                          const int64_t* timeout);
uint32_t KW_STDCALL KeDelayExecutionThread(uint32_t mode, uint32_t alertable, const int64_t* interval);

// Handles.
uint32_t KW_STDCALL ObReferenceObjectByHandle(uint32_t handle, void* objectType, void** object);
void KW_FASTCALL ObfDereferenceObject(void* object);
uint32_t KW_STDCALL NtClose(uint32_t handle);

// Threads.
uint32_t KW_STDCALL PsCreateSystemThreadEx(uint32_t* handle, uint32_t extensionSize, uint32_t kernelStackSize,
                                           uint32_t tlsSize, uint32_t* threadId, void* startRoutine, void* startContext,
                                           uint32_t createSuspended, uint32_t debuggerThread,
                                           GuestSystemRoutine systemRoutine);
[[noreturn]] void KW_STDCALL PsTerminateSystemThread(uint32_t status);
uint32_t KW_STDCALL NtResumeThread(uint32_t handle, uint32_t* previousSuspendCount);

// Timers, DPCs and interrupts: timers never fire and DPCs never run.
void KW_STDCALL KeInitializeDpc(KernelDpc* dpc, void* routine, void* context);
void KW_STDCALL KeInitializeTimerEx(KernelTimer* timer, uint32_t type);
void KW_STDCALL KeInitializeInterrupt(void* interrupt, void* serviceRoutine, void* serviceContext, uint32_t vector,
                                      uint32_t irql, uint32_t mode, uint32_t shareVector);
uint32_t KW_STDCALL KeCancelTimer(KernelTimer* timer);
uint32_t KW_STDCALL KeSetTimer(KernelTimer* timer, int64_t dueTime, KernelDpc* dpc);
uint32_t KW_STDCALL KeInsertQueueDpc(KernelDpc* dpc, void* argument1, void* argument2);
uint32_t KW_STDCALL KeRemoveQueueDpc(KernelDpc* dpc);
uint32_t KW_STDCALL KeConnectInterrupt(void* interrupt);
uint32_t KW_STDCALL KeDisconnectInterrupt(void* interrupt);
typedef uint32_t(KW_STDCALL* SynchronizeRoutine)(void* context);
uint32_t KW_STDCALL KeSynchronizeExecution(void* interrupt, SynchronizeRoutine routine, void* context);

// The interrupt level: only a byte of the calling thread's control block.
uint32_t KW_STDCALL KeRaiseIrqlToDpcLevel();
uint32_t KW_FASTCALL KfRaiseIrql(uint32_t newIrql);
void KW_FASTCALL KfLowerIrql(uint32_t newIrql);

// The game's critical sections.
void KW_STDCALL RtlInitializeCriticalSection(GuestCriticalSection* section);
void KW_STDCALL RtlEnterCriticalSection(GuestCriticalSection* section);
void KW_STDCALL RtlLeaveCriticalSection(GuestCriticalSection* section);
