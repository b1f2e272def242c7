// Reads and writes: synchronous, at an offset the game gives or at the object's position.
#include "file_io.h"

#include <atomic>

#include "audio/voices.h"
#include "file_objects.h"
#include "kernel/guest_thread.h"
#include "kernel/kernel_object_exports.h"
#include "kernel/nt_status.h"
#include "runtime/log.h"
#include "runtime/string_routines.h"

// Failed host reads and writes are warned about a few times each, not on every call of a game that
// keeps trying.
enum : uint32_t { kFailuresLogged = 3 };
static std::atomic<uint32_t> gReadFailures;
static std::atomic<uint32_t> gWriteFailures;

// Dialogue and front-end streams are dialogue to the voices, music is music, any other sound an effect.
static uint8_t SoundClassOfRead(ReadClass readClass) {
  return readClass == kReadClassStream ? kSoundDialogue : readClass == kReadClassMusic ? kSoundMusic : kSoundEffect;
}

void SetIoStatus(IoStatusBlock* io, uint32_t status, uint32_t information) {
  if (io == nullptr) return;
  io->status = status;
  io->information = information;
}

void CompleteFileCall(uint32_t event, IoCompletionRoutine apc, void* apcContext, IoStatusBlock* io, uint32_t status,
                      uint32_t information) {
  SetIoStatus(io, status, information);
  if (event != 0) NtSetEvent(event, nullptr);
  if (apc != nullptr) {
    if (Verbosity() > 2) LogMessage(kLogTrace, "io completion APC %p called synchronously", (void*)apc);
    apc(apcContext, io, 0);
  }
}

// The offset as two 32-bit halves, low first: none or {0xFFFFFFFE, 0xFFFFFFFF} is the current
// position, {0xFFFFFFFF, 0xFFFFFFFF} the end of the file.
static uint64_t OffsetOf(const FileObject* object, const int64_t* offset, bool* given) {
  *given = offset != nullptr && *offset != -2;
  if (!*given) return object->position;
  if (*offset == -1) return object->patchedCopy != nullptr ? object->patchedSize : FileSize(object->hostFile);
  return (uint64_t)*offset;
}

uint32_t KW_STDCALL NtReadFile(uint32_t handle, uint32_t event, IoCompletionRoutine apc, void* apcContext,
                               IoStatusBlock* io, void* buffer, uint32_t length, const int64_t* offset) {
  FileObject* object = LookupFileObject(handle);
  if (object == nullptr) return kStatusInvalidHandle;
  if (object->hostFile == nullptr && object->patchedCopy == nullptr) {
    CompleteFileCall(event, apc, apcContext, io, kStatusInvalidDeviceRequest, 0);
    return kStatusInvalidDeviceRequest;
  }
  bool given = false;
  uint64_t at = OffsetOf(object, offset, &given);
  uint32_t bytes = 0;
  FileResult result = kFileOk;
  if (object->patchedCopy != nullptr) {
    if (at < object->patchedSize) {
      uint64_t left = object->patchedSize - at;
      bytes = left < length ? (uint32_t)left : length;
      MemCopy(buffer, object->patchedCopy + at, bytes);
    }
  } else {
    result = FileReadAt(object->hostFile, buffer, length, at, &bytes);
    // A partition image reads as a whole disk: what the image does not hold yet is zeros.
    if (result == kFileOk && object->rawVolume && bytes < length) {
      MemFill((uint8_t*)buffer + bytes, 0, length - bytes);
      bytes = length;
    }
  }
  uint32_t status = length > 0 && bytes == 0 ? kStatusEndOfFile : kStatusSuccess;
  if (result != kFileOk) {
    // Not the end of the file: the game would take a damaged read for a short file.
    status = kStatusIoDeviceError;
    if (gReadFailures.fetch_add(1, std::memory_order_relaxed) < kFailuresLogged) {
      LogMessage(
          kLogWarning, "NtReadFile %s: the host read failed (%u); answered as a device error", object->ntPath, result);
    }
  } else {
    object->position = at + bytes;
  }
  if (object->readClass == kReadClassUnknown) object->readClass = ReadClassOfPath(object->ntPath);
  if (object->readClass >= kReadClassSound && status == kStatusSuccess && bytes > 0) {
    VoicesMarkRefill(buffer, bytes, SoundClassOfRead(object->readClass));
  }
  if (Verbosity() > 2) {
    GuestThread* thread = CurrentGuestThread();
    LogMessage(kLogTrace,
               "read %p off %u len %u -> %u (thread %u, event %p, apc %p, offset %s)",
               (void*)(uintptr_t)handle,
               (uint32_t)at,
               length,
               bytes,
               thread != nullptr ? thread->threadNumber : 0,
               (void*)(uintptr_t)event,
               (void*)apc,
               given ? "given" : "current");
  }
  CompleteFileCall(event, apc, apcContext, io, status, bytes);
  return status;
}

// What a failed write tells the game: a full disk as such, so that it can tell it from a fault, a
// refusal as a refusal, anything else as a device error.
static uint32_t StatusOfFailedWrite(const FileObject* object, FileResult result) {
  uint32_t status = result == kFileDiskFull       ? kStatusDiskFull
                    : result == kFileAccessDenied ? kStatusAccessDenied
                                                  : kStatusIoDeviceError;
  if (gWriteFailures.fetch_add(1, std::memory_order_relaxed) < kFailuresLogged) {
    if (status == kStatusDiskFull) {
      LogMessage(kLogWarning, "NtWriteFile %s: the disk is full", object->ntPath);
    } else {
      LogMessage(kLogWarning, "NtWriteFile %s: the host write failed (%u)", object->ntPath, result);
    }
  }
  return status;
}

uint32_t KW_STDCALL NtWriteFile(uint32_t handle, uint32_t event, IoCompletionRoutine apc, void* apcContext,
                                IoStatusBlock* io, const void* buffer, uint32_t length, const int64_t* offset) {
  FileObject* object = LookupFileObject(handle);
  if (object == nullptr) return kStatusInvalidHandle;
  uint32_t status = kStatusSuccess;
  uint32_t bytes = 0;
  if (object->readOnly) {
    status = kStatusAccessDenied;
  } else if (object->hostFile == nullptr) {
    status = kStatusInvalidDeviceRequest;
  } else {
    bool given = false;
    uint64_t at = OffsetOf(object, offset, &given);
    FileResult result = FileWriteAt(object->hostFile, buffer, length, at, &bytes);
    if (result == kFileOk) {
      object->position = at + bytes;
    } else {
      status = StatusOfFailedWrite(object, result);
    }
  }
  CompleteFileCall(event, apc, apcContext, io, status, bytes);
  return status;
}

uint32_t KW_STDCALL NtFlushBuffersFile(uint32_t handle, IoStatusBlock* io) {
  SetIoStatus(io, kStatusSuccess, 0);
  return kStatusSuccess;
}
