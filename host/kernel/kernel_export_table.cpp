// The export table, sorted by ordinal. Imports without a row are bound to stubs that stop the run
// when the game calls them.
#include "file_exports.h"
#include "kernel_exports.h"
#include "kernel_object_exports.h"

static const KernelExportRow kKernelExportRows[] = {
    {67, "IoCreateSymbolicLink", (const void*)IoCreateSymbolicLink},
    {69, "IoDeleteSymbolicLink", (const void*)IoDeleteSymbolicLink},
    {91, "IoDismountVolumeByName", (const void*)IoDismountVolumeByName},
    {97, "KeCancelTimer", (const void*)KeCancelTimer},
    {98, "KeConnectInterrupt", (const void*)KeConnectInterrupt},
    {99, "KeDelayExecutionThread", (const void*)KeDelayExecutionThread},
    {100, "KeDisconnectInterrupt", (const void*)KeDisconnectInterrupt},
    {107, "KeInitializeDpc", (const void*)KeInitializeDpc},
    {109, "KeInitializeInterrupt", (const void*)KeInitializeInterrupt},
    {113, "KeInitializeTimerEx", (const void*)KeInitializeTimerEx},
    {119, "KeInsertQueueDpc", (const void*)KeInsertQueueDpc},
    {129, "KeRaiseIrqlToDpcLevel", (const void*)KeRaiseIrqlToDpcLevel},
    {137, "KeRemoveQueueDpc", (const void*)KeRemoveQueueDpc},
    {145, "KeSetEvent", (const void*)KeSetEvent},
    {149, "KeSetTimer", (const void*)KeSetTimer},
    {153, "KeSynchronizeExecution", (const void*)KeSynchronizeExecution},
    {159, "KeWaitForSingleObject", (const void*)KeWaitForSingleObject},
    {160, "KfRaiseIrql", (const void*)KfRaiseIrql},
    {161, "KfLowerIrql", (const void*)KfLowerIrql},
    {187, "NtClose", (const void*)NtClose},
    {189, "NtCreateEvent", (const void*)NtCreateEvent},
    {190, "NtCreateFile", (const void*)NtCreateFile},
    {192, "NtCreateMutant", (const void*)NtCreateMutant},
    {196, "NtDeviceIoControlFile", (const void*)NtDeviceIoControlFile},
    {198, "NtFlushBuffersFile", (const void*)NtFlushBuffersFile},
    {200, "NtFsControlFile", (const void*)NtFsControlFile},
    {202, "NtOpenFile", (const void*)NtOpenFile},
    {203, "NtOpenSymbolicLinkObject", (const void*)NtOpenSymbolicLinkObject},
    {207, "NtQueryDirectoryFile", (const void*)NtQueryDirectoryFile},
    {210, "NtQueryFullAttributesFile", (const void*)NtQueryFullAttributesFile},
    {211, "NtQueryInformationFile", (const void*)NtQueryInformationFile},
    {215, "NtQuerySymbolicLinkObject", (const void*)NtQuerySymbolicLinkObject},
    {218, "NtQueryVolumeInformationFile", (const void*)NtQueryVolumeInformationFile},
    {219, "NtReadFile", (const void*)NtReadFile},
    {221, "NtReleaseMutant", (const void*)NtReleaseMutant},
    {224, "NtResumeThread", (const void*)NtResumeThread},
    {225, "NtSetEvent", (const void*)NtSetEvent},
    {226, "NtSetInformationFile", (const void*)NtSetInformationFile},
    {233, "NtWaitForSingleObject", (const void*)NtWaitForSingleObject},
    {234, "NtWaitForSingleObjectEx", (const void*)NtWaitForSingleObjectEx},
    {235, "NtWaitForMultipleObjectsEx", (const void*)NtWaitForMultipleObjectsEx},
    {236, "NtWriteFile", (const void*)NtWriteFile},
    {246, "ObReferenceObjectByHandle", (const void*)ObReferenceObjectByHandle},
    {250, "ObfDereferenceObject", (const void*)ObfDereferenceObject},
    {255, "PsCreateSystemThreadEx", (const void*)PsCreateSystemThreadEx},
    {258, "PsTerminateSystemThread", (const void*)PsTerminateSystemThread},
    {277, "RtlEnterCriticalSection", (const void*)RtlEnterCriticalSection},
    {291, "RtlInitializeCriticalSection", (const void*)RtlInitializeCriticalSection},
    {294, "RtlLeaveCriticalSection", (const void*)RtlLeaveCriticalSection},
    {0, nullptr, nullptr},  // the end; no export has ordinal 0
};

const KernelExportRow* FindKernelExport(uint32_t ordinal) {
  for (const KernelExportRow* row = kKernelExportRows; row->ordinal != 0; row++) {
    if (row->ordinal == ordinal) return row;
  }
  return nullptr;
}
