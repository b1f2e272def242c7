// The kernel exports for files, folders and drive links, stdcall as the game calls them. Every call
// completes before it returns: the event is set and the completion routine called at once.
// BOOLEAN arguments are read from their low byte only.
#pragma once

#include <stdint.h>

#include "file_records.h"
#include "kernel/kernel_types.h"
#include "runtime/platform.h"

// Declares the calls through which the game opens, reads, writes, lists and queries files.
// NtCreateFile and NtOpenFile turn a name into a handle, and the later calls find their file
// object by that handle, while NtQueryFullAttributesFile works from a name alone. The calls that
// take an event and a completion routine fill the io status first, then set the event, then run
// the routine, so the routine can already read the result. A handle that names no file object is
// generally refused before any of that happens.
typedef void(KW_STDCALL* IoCompletionRoutine)(void* context, IoStatusBlock* io, uint32_t reserved);

// The handle is written only on success. A failed open leaves it untouched and reports through the
// return value and io.
uint32_t KW_STDCALL NtCreateFile(uint32_t* handle, uint32_t access, const ObjectAttributes* attributes,
                                 IoStatusBlock* io, const int64_t* allocationSize, uint32_t fileAttributes,
                                 uint32_t share, uint32_t disposition, uint32_t options);
uint32_t KW_STDCALL NtOpenFile(uint32_t* handle, uint32_t access, const ObjectAttributes* attributes, IoStatusBlock* io,
                               uint32_t share, uint32_t options);
// A short read still succeeds. With 100 bytes served from memory, 20 asked at 90 give 10, and the
// next read at the current position gives end of file.
uint32_t KW_STDCALL NtReadFile(uint32_t handle, uint32_t event, IoCompletionRoutine apc, void* apcContext,
                               IoStatusBlock* io, void* buffer, uint32_t length, const int64_t* offset);
// A handle opened without write access gets access denied, yet the event and routine still fire.
uint32_t KW_STDCALL NtWriteFile(uint32_t handle, uint32_t event, IoCompletionRoutine apc, void* apcContext,
                                IoStatusBlock* io, const void* buffer, uint32_t length, const int64_t* offset);
uint32_t KW_STDCALL NtFlushBuffersFile(uint32_t handle, IoStatusBlock* io);
uint32_t KW_STDCALL NtQueryInformationFile(uint32_t handle, IoStatusBlock* io, void* buffer, uint32_t length,
                                           uint32_t infoClass);
uint32_t KW_STDCALL NtSetInformationFile(uint32_t handle, IoStatusBlock* io, const void* buffer, uint32_t length,
                                         uint32_t infoClass);
uint32_t KW_STDCALL NtQueryVolumeInformationFile(uint32_t handle, IoStatusBlock* io, void* buffer, uint32_t length,
                                                 uint32_t infoClass);
// Hands out one entry per call. A non-null name or a non-zero restart byte lists the folder
// afresh.
uint32_t KW_STDCALL NtQueryDirectoryFile(uint32_t handle, uint32_t event, IoCompletionRoutine apc, void* apcContext,
                                         IoStatusBlock* io, void* buffer, uint32_t length, uint32_t infoClass,
                                         const AnsiString* name, uint32_t restart);
uint32_t KW_STDCALL NtQueryFullAttributesFile(const ObjectAttributes* attributes, FileNetworkOpenRecord* out);
uint32_t KW_STDCALL NtDeviceIoControlFile(uint32_t handle, uint32_t event, IoCompletionRoutine apc, void* apcContext,
                                          IoStatusBlock* io, uint32_t code, const void* input, uint32_t inputLength,
                                          void* output, uint32_t outputLength);
uint32_t KW_STDCALL NtFsControlFile(uint32_t handle, uint32_t event, IoCompletionRoutine apc, void* apcContext,
                                    IoStatusBlock* io, uint32_t code, const void* input, uint32_t inputLength,
                                    void* output, uint32_t outputLength);

// Drive links.
uint32_t KW_STDCALL IoCreateSymbolicLink(const AnsiString* linkName, const AnsiString* deviceName);
uint32_t KW_STDCALL IoDeleteSymbolicLink(const AnsiString* linkName);
uint32_t KW_STDCALL IoDismountVolumeByName(const AnsiString* name);
uint32_t KW_STDCALL NtOpenSymbolicLinkObject(uint32_t* handle, const ObjectAttributes* attributes);
uint32_t KW_STDCALL NtQuerySymbolicLinkObject(uint32_t handle, AnsiString* target, uint32_t* length);
