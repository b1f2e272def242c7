// The export table, sorted by ordinal. Imports without a row are bound to stubs that stop the run
// when the game calls them.
#include "debug_exports.h"
#include "guest_clock.h"
#include "hardware_exports.h"
#include "kernel/files/file_exports.h"
#include "kernel_exceptions.h"
#include "kernel_exports.h"
#include "kernel_memory.h"
#include "kernel_object_exports.h"
#include "kernel_strings.h"
#include "kernel_variables.h"
#include "xbox_exports.h"

// Builds one row from a host symbol that has the export's own name. #name turns that name into the
// row's text and &name takes its address, so the two cannot drift apart. The cast to const void*
// lets functions of different signatures and plain variables share one column; whoever uses the
// target has to know which it is.
#define EXPORT(ordinal, name) \
  { ordinal, #name, (const void*)&name }
// For an export whose host symbol is called something else. The row still shows the export's name,
// while the address comes from target: row 312 reads "RtlUnwind" but points at SystemUnwind, which
// is declared with the link name of the system's own function.
#define EXPORT_AS(ordinal, name, target) \
  { ordinal, #name, (const void*)&target }

// Each ordinal has one row, and the numbers have gaps where the host provides nothing, such as 5
// to 7 between AvSetSavedDataAddress and DbgPrint. A new row belongs at its place in ordinal
// order, because KernelExportRows promises callers a sorted table and nothing here sorts or checks
// it. Of two rows with the same ordinal, FindKernelExport would return the first.
static const KernelExportRow kKernelExportRows[] = {
    EXPORT(1, AvGetSavedDataAddress),
    EXPORT(2, AvSendTVEncoderOption),
    EXPORT(3, AvSetDisplayMode),
    EXPORT(4, AvSetSavedDataAddress),
    EXPORT(8, DbgPrint),
    EXPORT(14, ExAllocatePool),
    EXPORT(15, ExAllocatePoolWithTag),
    EXPORT(16, ExEventObjectType),
    EXPORT(17, ExFreePool),
    EXPORT(23, ExQueryPoolBlockSize),
    EXPORT(24, ExQueryNonVolatileSetting),
    EXPORT(40, HalDiskCachePartitionCount),
    EXPORT(44, HalGetInterruptVector),
    EXPORT(46, HalReadWritePCISpace),
    EXPORT(47, HalRegisterShutdownNotification),
    EXPORT(49, HalReturnToFirmware),
    EXPORT(65, IoCreateDevice),
    EXPORT(67, IoCreateSymbolicLink),
    EXPORT(69, IoDeleteSymbolicLink),
    EXPORT(74, IoInvalidDeviceRequest),
    EXPORT(81, IoStartNextPacket),
    EXPORT(83, IoStartPacket),
    EXPORT(87, IofCompleteRequest),
    EXPORT(91, IoDismountVolumeByName),
    EXPORT(95, KeBugCheck),
    EXPORT(97, KeCancelTimer),
    EXPORT(98, KeConnectInterrupt),
    EXPORT(99, KeDelayExecutionThread),
    EXPORT(100, KeDisconnectInterrupt),
    EXPORT(107, KeInitializeDpc),
    EXPORT(109, KeInitializeInterrupt),
    EXPORT(113, KeInitializeTimerEx),
    EXPORT(119, KeInsertQueueDpc),
    EXPORT(125, KeQueryInterruptTime),
    EXPORT(126, KeQueryPerformanceCounter),
    EXPORT(127, KeQueryPerformanceFrequency),
    EXPORT(128, KeQuerySystemTime),
    EXPORT(129, KeRaiseIrqlToDpcLevel),
    EXPORT(137, KeRemoveQueueDpc),
    EXPORT(139, KeRestoreFloatingPointState),
    EXPORT(142, KeSaveFloatingPointState),
    EXPORT(145, KeSetEvent),
    EXPORT(149, KeSetTimer),
    EXPORT(151, KeStallExecutionProcessor),
    EXPORT(153, KeSynchronizeExecution),
    EXPORT(156, KeTickCount),
    EXPORT(159, KeWaitForSingleObject),
    EXPORT(160, KfRaiseIrql),
    EXPORT(161, KfLowerIrql),
    EXPORT(164, LaunchDataPage),
    EXPORT(165, MmAllocateContiguousMemory),
    EXPORT(166, MmAllocateContiguousMemoryEx),
    EXPORT(167, MmAllocateSystemMemory),
    EXPORT(168, MmClaimGpuInstanceMemory),
    EXPORT(171, MmFreeContiguousMemory),
    EXPORT(172, MmFreeSystemMemory),
    EXPORT(173, MmGetPhysicalAddress),
    EXPORT(175, MmLockUnlockBufferPages),
    EXPORT(176, MmLockUnlockPhysicalPage),
    EXPORT(178, MmPersistContiguousMemory),
    EXPORT(179, MmQueryAddressProtect),
    EXPORT(180, MmQueryAllocationSize),
    EXPORT(181, MmQueryStatistics),
    EXPORT(182, MmSetAddressProtect),
    EXPORT(184, NtAllocateVirtualMemory),
    EXPORT(187, NtClose),
    EXPORT(189, NtCreateEvent),
    EXPORT(190, NtCreateFile),
    EXPORT(192, NtCreateMutant),
    EXPORT(196, NtDeviceIoControlFile),
    EXPORT(198, NtFlushBuffersFile),
    EXPORT(199, NtFreeVirtualMemory),
    EXPORT(200, NtFsControlFile),
    EXPORT(202, NtOpenFile),
    EXPORT(203, NtOpenSymbolicLinkObject),
    EXPORT(207, NtQueryDirectoryFile),
    EXPORT(210, NtQueryFullAttributesFile),
    EXPORT(211, NtQueryInformationFile),
    EXPORT(215, NtQuerySymbolicLinkObject),
    EXPORT(217, NtQueryVirtualMemory),
    EXPORT(218, NtQueryVolumeInformationFile),
    EXPORT(219, NtReadFile),
    EXPORT(221, NtReleaseMutant),
    EXPORT(224, NtResumeThread),
    EXPORT(225, NtSetEvent),
    EXPORT(226, NtSetInformationFile),
    EXPORT(233, NtWaitForSingleObject),
    EXPORT(234, NtWaitForSingleObjectEx),
    EXPORT(235, NtWaitForMultipleObjectsEx),
    EXPORT(236, NtWriteFile),
    EXPORT(246, ObReferenceObjectByHandle),
    EXPORT(250, ObfDereferenceObject),
    EXPORT(255, PsCreateSystemThreadEx),
    EXPORT(258, PsTerminateSystemThread),
    EXPORT(260, RtlAnsiStringToUnicodeString),
    EXPORT(269, RtlCompareMemoryUlong),
    EXPORT(277, RtlEnterCriticalSection),
    EXPORT(279, RtlEqualString),
    EXPORT(289, RtlInitAnsiString),
    EXPORT(291, RtlInitializeCriticalSection),
    EXPORT(294, RtlLeaveCriticalSection),
    EXPORT(301, RtlNtStatusToDosError),
    EXPORT_AS(302, RtlRaiseException, SystemRaiseException),
    EXPORT(304, RtlTimeFieldsToTime),
    EXPORT(305, RtlTimeToTimeFields),
    EXPORT(308, RtlUnicodeStringToAnsiString),
    EXPORT_AS(312, RtlUnwind, SystemUnwind),
    EXPORT(322, XboxHardwareInfo),
    EXPORT(323, XboxHDKey),
    EXPORT(325, XboxSignatureKey),
    EXPORT(327, XeLoadSection),
    EXPORT(328, XeUnloadSection),
    EXPORT(335, XcSHAInit),
    EXPORT(336, XcSHAUpdate),
    EXPORT(337, XcSHAFinal),
    EXPORT(354, XboxAlternateSignatureKeys),
    EXPORT(356, HalBootSMCVideoMode),
    EXPORT(358, HalIsResetOrShutdownPending),
    EXPORT(359, IoMarkIrpMustComplete),
    EXPORT(360, HalInitiateShutdown),
};

// Gives callers the table itself, not a copy. It is constant and lives for the whole run, so the
// pointer may be kept and must not be freed. count must not be null, as it is written
// unconditionally; it comes from the array's size, so it follows when rows are added or removed.
const KernelExportRow* KernelExportRows(uint32_t* count) {
  *count = sizeof(kKernelExportRows) / sizeof(kKernelExportRows[0]);
  return kKernelExportRows;
}

// Scans from the first row, so a lookup does not depend on the sorting. Ordinal 100 gives the
// KeDisconnectInterrupt row; 101 has none, so the scan runs to the end and returns null.
const KernelExportRow* FindKernelExport(uint32_t ordinal) {
  // row has to be a reference: the function returns its address, and the address of a copy would
  // be dead after the return.
  for (const KernelExportRow& row : kKernelExportRows) {
    if (row.ordinal == ordinal) return &row;
  }
  // An expected answer for any ordinal in a gap, so callers must test for it before reading
  // target.
  return nullptr;
}
