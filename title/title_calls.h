/* What the title's checks share: its kernel imports, the checks and the checked call. */
#ifndef KW_TITLE_CALLS_H
#define KW_TITLE_CALLS_H

#include <stdint.h>

/* The kernel imports, by slot and ordinal. The table's words are rewritten by the host when it binds them. */
#define KW_TITLE_IMPORTS(X)                                                                      \
  X(DbgPrint, 8)                                                                                 \
  X(NotExported, 7) /* DbgLoadImageSymbols: no host export answers it */                         \
  X(IoCreateSymbolicLink, 67)                                                                    \
  X(IoDeleteSymbolicLink, 69)                                                                    \
  X(IoDismountVolumeByName, 91)                                                                  \
  X(KeCancelTimer, 97)                                                                           \
  X(KeDelayExecutionThread, 99)                                                                  \
  X(KeInitializeDpc, 107)                                                                        \
  X(KeInitializeTimerEx, 113)                                                                    \
  X(KeRaiseIrqlToDpcLevel, 129)                                                                  \
  X(KeSetEvent, 145)                                                                             \
  X(KeSetTimer, 149)                                                                             \
  X(KeSynchronizeExecution, 153)                                                                 \
  X(KeWaitForSingleObject, 159)                                                                  \
  X(KfRaiseIrql, 160)                                                                            \
  X(KfLowerIrql, 161)                                                                            \
  X(NtClose, 187)                                                                                \
  X(NtCreateEvent, 189)                                                                          \
  X(NtCreateFile, 190)                                                                           \
  X(NtCreateMutant, 192)                                                                         \
  X(NtDeviceIoControlFile, 196)                                                                  \
  X(NtFlushBuffersFile, 198)                                                                     \
  X(NtFsControlFile, 200)                                                                        \
  X(NtOpenFile, 202)                                                                             \
  X(NtOpenSymbolicLinkObject, 203)                                                               \
  X(NtQueryDirectoryFile, 207)                                                                   \
  X(NtQueryFullAttributesFile, 210)                                                              \
  X(NtQueryInformationFile, 211)                                                                 \
  X(NtQuerySymbolicLinkObject, 215)                                                              \
  X(NtQueryVolumeInformationFile, 218)                                                           \
  X(NtReadFile, 219)                                                                             \
  X(NtReleaseMutant, 221)                                                                        \
  X(NtResumeThread, 224)                                                                         \
  X(NtSetEvent, 225)                                                                             \
  X(NtSetInformationFile, 226)                                                                   \
  X(NtWaitForSingleObject, 233)                                                                  \
  X(NtWaitForSingleObjectEx, 234)                                                                \
  X(NtWaitForMultipleObjectsEx, 235)                                                             \
  X(NtWriteFile, 236)                                                                            \
  X(ObReferenceObjectByHandle, 246)                                                              \
  X(ObfDereferenceObject, 250)                                                                   \
  X(PsCreateSystemThreadEx, 255)                                                                 \
  X(PsTerminateSystemThread, 258)                                                                \
  X(RtlEnterCriticalSection, 277)                                                                \
  X(RtlInitializeCriticalSection, 291)                                                           \
  X(RtlLeaveCriticalSection, 294)                                                                \
  /* The rest of the kernel's exports, each called by the export self-test (title_exports.c). */ \
  X(AvGetSavedDataAddress, 1)                                                                    \
  X(AvSendTVEncoderOption, 2)                                                                    \
  X(AvSetDisplayMode, 3)                                                                         \
  X(AvSetSavedDataAddress, 4)                                                                    \
  X(ExAllocatePool, 14)                                                                          \
  X(ExAllocatePoolWithTag, 15)                                                                   \
  X(ExEventObjectType, 16)                                                                       \
  X(ExFreePool, 17)                                                                              \
  X(ExQueryPoolBlockSize, 23)                                                                    \
  X(ExQueryNonVolatileSetting, 24)                                                               \
  X(HalDiskCachePartitionCount, 40)                                                              \
  X(HalGetInterruptVector, 44)                                                                   \
  X(HalReadWritePCISpace, 46)                                                                    \
  X(HalRegisterShutdownNotification, 47)                                                         \
  X(HalReturnToFirmware, 49)                                                                     \
  X(IoCreateDevice, 65)                                                                          \
  X(IoInvalidDeviceRequest, 74)                                                                  \
  X(IoStartNextPacket, 81)                                                                       \
  X(IoStartPacket, 83)                                                                           \
  X(IofCompleteRequest, 87)                                                                      \
  X(KeBugCheck, 95)                                                                              \
  X(KeConnectInterrupt, 98)                                                                      \
  X(KeDisconnectInterrupt, 100)                                                                  \
  X(KeInitializeInterrupt, 109)                                                                  \
  X(KeInsertQueueDpc, 119)                                                                       \
  X(KeQueryInterruptTime, 125)                                                                   \
  X(KeQueryPerformanceCounter, 126)                                                              \
  X(KeQueryPerformanceFrequency, 127)                                                            \
  X(KeQuerySystemTime, 128)                                                                      \
  X(KeRemoveQueueDpc, 137)                                                                       \
  X(KeRestoreFloatingPointState, 139)                                                            \
  X(KeSaveFloatingPointState, 142)                                                               \
  X(KeStallExecutionProcessor, 151)                                                              \
  X(KeTickCount, 156)                                                                            \
  X(LaunchDataPage, 164)                                                                         \
  X(MmAllocateContiguousMemory, 165)                                                             \
  X(MmAllocateContiguousMemoryEx, 166)                                                           \
  X(MmAllocateSystemMemory, 167)                                                                 \
  X(MmClaimGpuInstanceMemory, 168)                                                               \
  X(MmFreeContiguousMemory, 171)                                                                 \
  X(MmFreeSystemMemory, 172)                                                                     \
  X(MmGetPhysicalAddress, 173)                                                                   \
  X(MmLockUnlockBufferPages, 175)                                                                \
  X(MmLockUnlockPhysicalPage, 176)                                                               \
  X(MmPersistContiguousMemory, 178)                                                              \
  X(MmQueryAddressProtect, 179)                                                                  \
  X(MmQueryAllocationSize, 180)                                                                  \
  X(MmQueryStatistics, 181)                                                                      \
  X(MmSetAddressProtect, 182)                                                                    \
  X(NtAllocateVirtualMemory, 184)                                                                \
  X(NtFreeVirtualMemory, 199)                                                                    \
  X(NtQueryVirtualMemory, 217)                                                                   \
  X(RtlAnsiStringToUnicodeString, 260)                                                           \
  X(RtlCompareMemoryUlong, 269)                                                                  \
  X(RtlEqualString, 279)                                                                         \
  X(RtlInitAnsiString, 289)                                                                      \
  X(RtlNtStatusToDosError, 301)                                                                  \
  X(RtlRaiseException, 302)                                                                      \
  X(RtlTimeFieldsToTime, 304)                                                                    \
  X(RtlTimeToTimeFields, 305)                                                                    \
  X(RtlUnicodeStringToAnsiString, 308)                                                           \
  X(RtlUnwind, 312)                                                                              \
  X(XboxHardwareInfo, 322)                                                                       \
  X(XboxHDKey, 323)                                                                              \
  X(XboxSignatureKey, 325)                                                                       \
  X(XeLoadSection, 327)                                                                          \
  X(XeUnloadSection, 328)                                                                        \
  X(XcSHAInit, 335)                                                                              \
  X(XcSHAUpdate, 336)                                                                            \
  X(XcSHAFinal, 337)                                                                             \
  X(XboxAlternateSignatureKeys, 354)                                                             \
  X(HalBootSMCVideoMode, 356)                                                                    \
  X(HalIsResetOrShutdownPending, 358)                                                            \
  X(IoMarkIrpMustComplete, 359)                                                                  \
  X(HalInitiateShutdown, 360)

/* Turns one entry of the import list into an enumerator, so X(NtClose, 187) becomes
   kImportNtClose. The ordinal is dropped here: a slot is the entry's place in the list, which for
   NtClose is 16, the seventeenth entry counted from 0. An ordinal must therefore not be used to
   index the table. */
#define KW_TITLE_IMPORT_SLOT(name, ordinal) kImport##name,
/* The enumerators number themselves from 0 in list order, and kImportCount, coming last, equals
   the number of entries. An entry put in the middle moves the slots after it, so code that indexes
   the table has to be built with the same list. Adding at the end leaves the earlier slots as they
   are. */
enum { KW_TITLE_IMPORTS(KW_TITLE_IMPORT_SLOT) kImportCount };

/* Indexed by the kImport names. Once bound, a function's word is its guest address, which the
   checks hand directly to Call, as in KernelThunkTable[kImportNtClose]. It has to be read at the
   time of the call, not kept from before the binding. Some imports, such as KeTickCount and
   XboxHardwareInfo, are data: their word is the address of a variable and must not be called. The
   one word beyond kImportCount is for the zero that ends a kernel thunk table. */
extern uint32_t KernelThunkTable[kImportCount + 1];

/* For checks that are more than one comparison. The verdict comes in as passed, while got and
   expected are there for the reader of the report, so a failed check may show two equal words.
   CheckRefused in title_audio.c, for instance, passes the combined answers against 0 but also
   demands that an output word is untouched; if just the latter fails, the report shows 0 and 0. */
void RecordCheck(const char* name, int passed, uint32_t got, uint32_t expected);
/* Takes plain 32-bit words, so signed values are cast and floats go through FloatBits first.
   Passing 4.5f itself would convert it to 4 and lose the fraction. A negative number such as -600
   appears in the report as 0xFFFFFDA8. A condition can be checked by passing it as got with 1
   expected; the report then shows whether it held, but not the values behind it. */
void CheckEqual(const char* name, uint32_t got, uint32_t expected);

/* A call of function with count (at most 10) 32-bit arguments; calleePops is what its convention
   removes. A broken convention fails the check named what; the callee's eax is returned. */
uint32_t Call(const char* what, uint32_t function, uint32_t calleePops, uint32_t ecx, uint32_t count, ...);

/* The kernel's objects, threads and waits, as the game uses them. */
void CheckKernelObjects(void);
/* Creates events until the host's handle table is full, which stops the run. */
void FillHandleTable(void);
/* The kernel's files, folders and drive links, as the game uses them. */
void CheckFiles(void);
/* The sound rows (title_audio.c), in the KW_SCENARIO_AUDIO image. */
void CheckAudio(void);
/* Blocks its caller for as long as the plan lasts, waiting in short delays between steps. It
   leaves the game state word as the last game state step set it, unlike the dialogue checks, which
   put the old value back. Progress is printed for each step, since the sound itself is judged from
   outside. */
void RunSoundPlan(void);
/* Reads a file of the game folder (the DVD) as the game does; the bytes read. */
uint32_t ReadSoundFile(const char* name, uint8_t* buffer, uint32_t bytes);

/* The kernel exports' scenarios (address_map.h): the self-test of every export, and the exports that
   end the run. Does nothing for the other scenarios. */
void RunKernelExportScenario(uint32_t scenario);
/* The Direct3D self-test (address_map.h): every row but the resources'. Nothing for other scenarios. */
void RunDirect3DScenario(uint32_t scenario);
/* The frames of draws: title_draws.c. */
void RunDrawScenario(uint32_t scenario);
/* The frames of vertex programs: title_programs.c. */
void RunProgramScenario(uint32_t scenario);
/* The frames for the widescreen rules: title_wide.c. */
void RunWideScenario(uint32_t scenario);

/* The frame end's scenario: title_frames.c. */
void RunFrameScenario(uint32_t scenario);
void RunRenderScenario(uint32_t scenario); /* title_render.c */
void RunMeshScenario(uint32_t scenario);   /* title_meshes.c */
void RunSceneScenario(uint32_t scenario);  /* title_scenes.c */

/* The textured scenario: title_textured.c. */
void RunTexturedScenario(uint32_t scenario);
void RunTitleScreenScenario(uint32_t scenario); /* title_title_screen.c */

/* Reads the pads for a while and reports each change (title_pads.c). */
void RunPadScenario(void);

/* A float's bits, as the game passes floats in its words and arguments. */
static inline uint32_t FloatBits(float value) {
  /* A cast to uint32_t would convert the number, making 1.0f into 1, while the union keeps its bit
     pattern, 0x3F800000. The initializer fills the first member, so f has to stay ahead of u: with
     the two swapped, the value would be converted on its way in. */
  union {
    float f;
    uint32_t u;
  } bits = {value};
  /* Reading the member that was not written is allowed in C and gives the same bytes seen as an
     integer. A float pointer cast to an integer pointer would break the language's aliasing rules.
     The bits are exact, so 0.0f and -0.0f give different words, 0 and 0x80000000, though they
     compare equal as floats. */
  return bits.u;
}

/* A word or a float little-endian into bytes the game reads, such as a vertex in a locked buffer. */
static inline void PutWord(uint8_t* at, uint32_t value) {
  /* Each round shifts the next higher byte down and the cast keeps its low 8 bits: 0x12345678 is
     stored as 78 56 34 12. Writing single bytes means that the place needs no alignment, which
     suits packed vertex data. Exactly four bytes are written and the pointer is not advanced for
     the caller, who has to step to the next field. */
  for (uint32_t k = 0; k < 4; k++) at[k] = (uint8_t)(value >> (8 * k));
}

/* Stores the float's exact bits, without rounding or conversion: 1.0f is 0x3F800000 and lands as
   00 00 80 3F. It takes four bytes like PutWord, so a vertex that mixes floats and words can be
   filled with a steady step of 4. */
static inline void PutFloat(uint8_t* at, float value) { PutWord(at, FloatBits(value)); }

#endif
