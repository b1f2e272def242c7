/*
 * Answers the game's hardware calls with no device behind them: most entries return a fixed
 * result, do nothing, or just log. The two power entries share ExitOnGameRequest and never return
 * to the game. IoCreateDevice does hand out real memory, since the game goes on to use the object
 * and its extension. ExQueryNonVolatileSetting builds a whole settings image for each call and
 * copies out the one value asked for, so no state is kept here between calls.
 */
#include "hardware_exports.h"

#include "kernel_memory.h"
#include "nonvolatile_settings.h"
#include "nt_status.h"
#include "runtime/log.h"
#include "runtime/string_routines.h"

enum : uint32_t {
  kTvEncoderOptionVideoFlags = 6,
  kTvEncoderVideoFlags = 0x400101,
  kInterruptVectorBase = 48,
  kDeviceHeaderSize = 256,  // the device object; its extension follows
  kDeviceExtensionField = 24,
};

// ---- Audio-video ----

uint32_t KW_STDCALL AvGetSavedDataAddress() { return 0; }

void KW_STDCALL AvSendTVEncoderOption(void* registerBase, uint32_t option, uint32_t parameter, uint32_t* result) {
  if (Verbosity() > 2) LogMessage(kLogTrace, "AvSendTVEncoderOption(opt %u, param %x)", option, parameter);
  // Only option 6 gets the flags; any other option answers 0, so the caller still finds a defined
  // value in its result word.
  if (result != nullptr) *result = option == kTvEncoderOptionVideoFlags ? (uint32_t)kTvEncoderVideoFlags : 0u;
}

uint32_t KW_STDCALL AvSetDisplayMode(void* registerBase, uint32_t step, uint32_t mode, uint32_t format, uint32_t pitch,
                                     uint32_t frameBuffer) {
  if (Verbosity() > 2) LogMessage(kLogTrace, "AvSetDisplayMode(mode %x fmt %x)", mode, format);
  return 0;
}

void KW_STDCALL AvSetSavedDataAddress(void* address) {}

// ---- HAL ----

uint32_t KW_STDCALL HalGetInterruptVector(uint32_t busInterruptLevel, uint8_t* irql) {
  // Bus level 3, for example, gives vector 51.
  return busInterruptLevel + kInterruptVectorBase;
}

void KW_STDCALL HalReadWritePCISpace(uint32_t bus, uint32_t slot, uint32_t registerNumber, void* buffer,
                                     uint32_t length, uint32_t write) {
  // Only the low byte of write counts, here and below: the flag is one byte wide in a four-byte
  // stack slot, so 0x100 means a read. A write changes nothing.
  if (Verbosity() > 2) {
    LogMessage(kLogTrace,
               "HalReadWritePCISpace(bus %u slot %u reg %x len %u %s)",
               bus,
               slot,
               registerNumber,
               length,
               (uint8_t)write ? "write" : "read");
  }
  // No device answers: a read sees the bus's idle 0xFF bytes.
  if (!(uint8_t)write) MemFill(buffer, 0xFF, length);
}

void KW_STDCALL HalRegisterShutdownNotification(void* registration, uint32_t add) {}
uint32_t KW_STDCALL HalIsResetOrShutdownPending() { return 0; }

// Shared end of both power requests. The exit code 0 marks the run as finished normally, and
// nothing after a call to this function runs.
void ExitOnGameRequest(const char* what) {
  LogMessage(kLogInfo, "game requested %s - exiting", what);
  ExitHost(0);
}

void KW_STDCALL HalReturnToFirmware(uint32_t mode) {
  LogMessage(kLogInfo, "HalReturnToFirmware(%u)", mode);
  ExitOnGameRequest("return to dashboard");
}

void KW_STDCALL HalInitiateShutdown() { ExitOnGameRequest("shutdown"); }

// ---- Devices ----

uint32_t KW_STDCALL IoCreateDevice(void* driver, uint32_t extensionSize, const AnsiString* name, uint32_t type,
                                   uint32_t exclusive, void** device) {
  // The name is a counted string that need not end in a zero byte. At most 63 bytes are copied, so
  // the zero fill always leaves a terminator; a 100-byte name is logged as its first 63.
  char text[64] = {0};
  if (name != nullptr && name->buffer != nullptr) {
    uint32_t length = name->length < sizeof(text) - 1 ? name->length : sizeof(text) - 1;
    MemCopy(text, name->buffer, length);
  }
  LogMessage(kLogInfo, "IoCreateDevice(%s, type %u) - hardware drivers are not emulated", text, type);
  // The limit keeps the addition from wrapping: an extension of 0xFFFFFF00 bytes plus the 256-byte
  // header would come to 0 and yield a tiny block.
  uint8_t* block =
      extensionSize > 0x7FFFFFFF ? nullptr : (uint8_t*)AllocateRecordedBlock(extensionSize + kDeviceHeaderSize);
  if (block == nullptr) return kStatusNoMemory;
  *(uint32_t*)(block + kDeviceExtensionField) = (uint32_t)(uintptr_t)(block + kDeviceHeaderSize);
  // By now the word at offset 24 holds block + 256, where the extension begins. On failure *device
  // is left untouched.
  if (device != nullptr) *device = block;
  return kStatusSuccess;
}

uint32_t KW_STDCALL IoInvalidDeviceRequest(void* device, void* irp) { return kStatusInvalidDeviceRequest; }
void KW_STDCALL IoStartNextPacket(void* device) {}
void KW_STDCALL IoStartPacket(void* device, void* irp, uint32_t* key) {
  LogMessage(kLogWarning, "IoStartPacket ignored");
}
void KW_FASTCALL IofCompleteRequest(void* irp, uint32_t priorityBoost) {}
void KW_STDCALL IoMarkIrpMustComplete(void* irp) {}

// ---- Floating point: every host thread has its own state, which the system keeps ----

uint32_t KW_STDCALL KeSaveFloatingPointState(void* state) { return kStatusSuccess; }
uint32_t KW_STDCALL KeRestoreFloatingPointState(void* state) { return kStatusSuccess; }

// ---- Non-volatile settings ----

uint32_t KW_STDCALL ExQueryNonVolatileSetting(uint32_t index, uint32_t* type, void* value, uint32_t length,
                                              uint32_t* resultLength) {
  uint8_t image[kNonVolatileImageSize];
  uint8_t answer[kNonVolatileImageSize];
  // The image is rebuilt on each call, so the answer follows the host's time zone bias as it is
  // now.
  BuildNonVolatileImage(TimeZoneBiasMinutes(), image);
  uint32_t answerType = 0;
  uint32_t answerLength = AnswerNonVolatileSetting(index, image, &answerType, answer);
  if (Verbosity() > 2) LogMessage(kLogTrace, "ExQueryNonVolatileSetting(%x) -> %u bytes", index, answerLength);
  // Type and length are stored before the size check, so a caller whose buffer is too small, or
  // null, learns the length it needs.
  if (type != nullptr) *type = answerType;
  if (resultLength != nullptr) *resultLength = answerLength;
  if (length < answerLength || value == nullptr) return kStatusBufferTooSmall;
  MemCopy(value, answer, answerLength);
  return kStatusSuccess;
}
