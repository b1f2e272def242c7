// The console's hardware as the game asks it: audio-video, the HAL, the I/O manager's devices (no
// driver ever runs), the floating-point state and the non-volatile settings. stdcall, except
// IofCompleteRequest, which takes its arguments in ecx and edx.
#pragma once

#include <stdint.h>

#include "kernel_types.h"
#include "runtime/platform.h"

uint32_t KW_STDCALL AvGetSavedDataAddress();
void KW_STDCALL AvSendTVEncoderOption(void* registerBase, uint32_t option, uint32_t parameter, uint32_t* result);
uint32_t KW_STDCALL AvSetDisplayMode(void* registerBase, uint32_t step, uint32_t mode, uint32_t format, uint32_t pitch,
                                     uint32_t frameBuffer);
void KW_STDCALL AvSetSavedDataAddress(void* address);

uint32_t KW_STDCALL HalGetInterruptVector(uint32_t busInterruptLevel, uint8_t* irql);
void KW_STDCALL HalReadWritePCISpace(uint32_t bus, uint32_t slot, uint32_t registerNumber, void* buffer,
                                     uint32_t length, uint32_t write);
void KW_STDCALL HalRegisterShutdownNotification(void* registration, uint32_t add);
[[noreturn]] void KW_STDCALL HalReturnToFirmware(uint32_t mode);
uint32_t KW_STDCALL HalIsResetOrShutdownPending();
[[noreturn]] void KW_STDCALL HalInitiateShutdown();

uint32_t KW_STDCALL IoCreateDevice(void* driver, uint32_t extensionSize, const AnsiString* name, uint32_t type,
                                   uint32_t exclusive, void** device);
uint32_t KW_STDCALL IoInvalidDeviceRequest(void* device, void* irp);
void KW_STDCALL IoStartNextPacket(void* device);
void KW_STDCALL IoStartPacket(void* device, void* irp, uint32_t* key);
void KW_FASTCALL IofCompleteRequest(void* irp, uint32_t priorityBoost);
void KW_STDCALL IoMarkIrpMustComplete(void* irp);

uint32_t KW_STDCALL KeSaveFloatingPointState(void* state);
uint32_t KW_STDCALL KeRestoreFloatingPointState(void* state);

uint32_t KW_STDCALL ExQueryNonVolatileSetting(uint32_t index, uint32_t* type, void* value, uint32_t length,
                                              uint32_t* resultLength);

// The game asked to leave (to the dashboard, or to switch off): the run ends normally.
[[noreturn]] void ExitOnGameRequest(const char* what);
