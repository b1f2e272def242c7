// Timers, DPCs and interrupts as far as the game needs them: the records are kept, timers never
// fire and DPCs never run.
#include "kernel_object_exports.h"
#include "runtime/log.h"
#include "runtime/string_routines.h"

void KW_STDCALL KeInitializeDpc(KernelDpc* dpc, void* routine, void* context) {
  dpc->type = kDpcObject;
  dpc->inserted = 0;
  dpc->routine = routine;
  dpc->context = context;
}

void KW_STDCALL KeInitializeTimerEx(KernelTimer* timer, uint32_t type) {
  // The timer type is added to the notification timer's object type, so type 0 gives a
  // notification timer. The header size is counted in 4-byte words.
  InitDispatcherHeader(&timer->header, (uint8_t)(kNotificationTimerObject + type), sizeof(KernelTimer) / 4);
  timer->dueTimeLow = 0;
  timer->dueTimeHigh = 0;
  timer->timerListEntry.flink = nullptr;
  timer->timerListEntry.blink = nullptr;
  timer->dpc = nullptr;
  timer->period = 0;
}

void KW_STDCALL KeInitializeInterrupt(void* interrupt, void* serviceRoutine, void* serviceContext, uint32_t vector,
                                      uint32_t irql, uint32_t mode, uint32_t shareVector) {
  // The routine, its context and the other settings are not stored; the record is just cleared.
  MemFill(interrupt, 0, kKernelInterruptBytes);
}

// Returns whether the timer was set, so a second cancel in a row gives 0.
uint32_t KW_STDCALL KeCancelTimer(KernelTimer* timer) {
  uint32_t inserted = timer->header.inserted;
  timer->header.inserted = 0;
  return inserted;
}

uint32_t KW_STDCALL KeSetTimer(KernelTimer* timer, int64_t dueTime, KernelDpc* dpc) {
  // Read before the flag is raised, because the caller is told the earlier state: the first
  // KeSetTimer after initialisation returns 0, a repeat returns 1.
  uint32_t inserted = timer->header.inserted;
  timer->header.inserted = 1;
  timer->dpc = dpc;
  // dueTime is in 100-ns units, so -500000 is logged as -50 ms.
  LogMessage(kLogTrace, "KeSetTimer(%p, %d ms, dpc %p) ignored", (void*)timer, (int32_t)(dueTime / 10000), (void*)dpc);
  return inserted;
}

// Reports the DPC as newly queued although nothing is recorded, which is why KeRemoveQueueDpc can
// answer that none was waiting.
uint32_t KW_STDCALL KeInsertQueueDpc(KernelDpc* dpc, void* argument1, void* argument2) { return 1; }
uint32_t KW_STDCALL KeRemoveQueueDpc(KernelDpc* dpc) { return 0; }
uint32_t KW_STDCALL KeConnectInterrupt(void* interrupt) { return 1; }
uint32_t KW_STDCALL KeDisconnectInterrupt(void* interrupt) { return 1; }

// Runs the routine at once on the calling thread and passes its result back; no lock is taken
// here.
uint32_t KW_STDCALL KeSynchronizeExecution(void* interrupt, SynchronizeRoutine routine, void* context) {
  return routine(context);
}
