/* What the title's checks share: its kernel imports, the checks and the checked call. */
#ifndef KW_TITLE_CALLS_H
#define KW_TITLE_CALLS_H

#include <stdint.h>

/* The kernel imports, by slot and ordinal. The table's words are rewritten by the host when it binds them. */
#define KW_TITLE_IMPORTS(X)                                                             \
  X(DbgPrint, 8)                                                                        \
  X(NotExported, 7) /* DbgLoadImageSymbols: no host export answers it */                \
  X(KeCancelTimer, 97)                                                                  \
  X(KeDelayExecutionThread, 99)                                                         \
  X(KeInitializeDpc, 107)                                                               \
  X(KeInitializeTimerEx, 113)                                                           \
  X(KeRaiseIrqlToDpcLevel, 129)                                                         \
  X(KeSetEvent, 145)                                                                    \
  X(KeSetTimer, 149)                                                                    \
  X(KeSynchronizeExecution, 153)                                                        \
  X(KeWaitForSingleObject, 159)                                                         \
  X(KfRaiseIrql, 160)                                                                   \
  X(KfLowerIrql, 161)                                                                   \
  X(NtClose, 187)                                                                       \
  X(NtCreateEvent, 189)                                                                 \
  X(NtCreateMutant, 192)                                                                \
  X(NtReleaseMutant, 221)                                                               \
  X(NtResumeThread, 224)                                                                \
  X(NtSetEvent, 225)                                                                    \
  X(NtWaitForSingleObject, 233)                                                         \
  X(NtWaitForSingleObjectEx, 234)                                                       \
  X(NtWaitForMultipleObjectsEx, 235)                                                    \
  X(ObReferenceObjectByHandle, 246)                                                     \
  X(ObfDereferenceObject, 250)                                                          \
  X(PsCreateSystemThreadEx, 255)                                                        \
  X(PsTerminateSystemThread, 258)                                                       \
  X(RtlEnterCriticalSection, 277)                                                       \
  X(RtlInitializeCriticalSection, 291)                                                  \
  X(RtlLeaveCriticalSection, 294)

#define KW_TITLE_IMPORT_SLOT(name, ordinal) kImport##name,
enum { KW_TITLE_IMPORTS(KW_TITLE_IMPORT_SLOT) kImportCount };

extern uint32_t KernelThunkTable[kImportCount + 1];

void RecordCheck(const char* name, int passed, uint32_t got, uint32_t expected);
void CheckEqual(const char* name, uint32_t got, uint32_t expected);

/* A call of function with count (at most 10) 32-bit arguments; calleePops is what its convention
   removes. A broken convention fails the check named what; the callee's eax is returned. */
uint32_t Call(const char* what, uint32_t function, uint32_t calleePops, uint32_t ecx, uint32_t count, ...);

/* The kernel's objects, threads and waits, as the game uses them. */
void CheckKernelObjects(void);
/* Creates events until the host's handle table is full, which stops the run. */
void FillHandleTable(void);

#endif
