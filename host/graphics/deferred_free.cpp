// Memory that the game or the host frees while a recorded frame may still read it waits here until
// the render thread has finished that frame.
#include "frame_recording.h"
#include "graphics/d3d9/gpu_device.h"
#include "host_address.h"
#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/string_routines.h"

struct DeferredFree {
  uint32_t address;
  uint32_t size;
  uint32_t frameNumber;  // freed once the renderer has finished this frame
};
static_assert(sizeof(DeferredFree) == 12);

enum : uint32_t { kDeferredFirstCapacity = 1024 };

// Guarded by the global lock.
static DeferredFree* gDeferred;
static uint32_t gDeferredCount;
static uint32_t gDeferredCapacity;

void FreeGuestMemory(void* pointer, uint32_t size) {
  if (pointer == nullptr) return;
  if (gGpuRendererActive != 0) {
    auto* payload =
        (CmdFreeGuestMemoryPayload*)AppendRenderCommand(kCmdFreeGuestMemory, sizeof(CmdFreeGuestMemoryPayload));
    payload->address = AddressOf(pointer);
  }
  if (gFrameHandOver.renderThreadStarted.load() == 0) {
    PageFree(pointer, size);
    return;
  }
  GlobalLockEnter();
  if (gDeferredCount == gDeferredCapacity) {
    uint32_t capacity = gDeferredCapacity == 0 ? kDeferredFirstCapacity : gDeferredCapacity * 2;
    auto* entries = (DeferredFree*)PageAlloc(capacity * sizeof(DeferredFree));
    if (entries == nullptr) {
      // Other threads must not wait on the global lock behind the error's message box.
      GlobalLockLeave();
      FatalError("out of memory for the list of memory to free (%u KB)",
                 (uint32_t)(capacity * sizeof(DeferredFree) / 1024));
    }
    if (gDeferredCount != 0) MemCopy(entries, gDeferred, gDeferredCount * sizeof(DeferredFree));
    PageFree(gDeferred, gDeferredCapacity * sizeof(DeferredFree));
    gDeferred = entries;
    gDeferredCapacity = capacity;
  }
  gDeferred[gDeferredCount++] = {AddressOf(pointer), size, gFrameHandOver.frameCounter + 1};
  GlobalLockLeave();
}

void SweepDeferredFrees() {
  GlobalLockEnter();
  uint32_t finished = gFrameHandOver.finishedFrameNumber;
  uint32_t kept = 0;
  for (uint32_t i = 0; i < gDeferredCount; i++) {
    DeferredFree entry = gDeferred[i];
    if (entry.frameNumber <= finished) {
      PageFree(AtAddress<void>(entry.address), entry.size);
    } else {
      gDeferred[kept++] = entry;
    }
  }
  gDeferredCount = kept;
  GlobalLockLeave();
}

uint32_t DeferredFreeCount() {
  GlobalLockEnter();
  uint32_t count = gDeferredCount;
  GlobalLockLeave();
  return count;
}
