/*
 * Builds by hand what the graphics code works on, so that tests can run it alone: resources, a
 * frame's draw records and guest memory reached through a global view. Resources and records come
 * from PageAlloc, and a resource keeps the sizes needed to free it. New draw records also enter a
 * locked set, so whoever frees a record can ask whether it came from here.
 */
#include "graphics_fixture.h"

#include <string.h>

#include <mutex>
#include <set>
#include <vector>

#include "game/game_addresses.h"
#include "graphics/device_state.h"
#include "graphics/guest_memory.h"
#include "graphics/host_address.h"
#include "runtime/platform.h"

HostResource* MakeTestResource(uint32_t kind, uint32_t width, uint32_t height, uint32_t format) {
  auto* resource = (HostResource*)PageAlloc(sizeof(HostResource));
  resource->tag = kResourceTag;
  resource->kind = kind;
  resource->width = width;
  resource->height = height;
  resource->depth = 1;
  resource->levels = 1;
  resource->format = format;
  resource->faces = kind == kResourceCubeTexture ? 6 : 1;
  // Four bytes a pixel whatever the format: 64 x 64 takes 16,384 bytes, or 98,304 with a cube's
  // six faces.
  resource->storageSize = width * height * 4 * resource->faces;
  resource->storage = AddressOf(PageAlloc(resource->storageSize));
  resource->dataAddress = resource->storage;
  resource->pitches[0] = width * 4;
  resource->rows[0] = height;
  return resource;
}

void FreeTestResource(HostResource* resource) {
  if (resource == nullptr) return;
  PageFree(AtAddress<void>(resource->storage), resource->storageSize);
  if (resource->decodedPicture != 0) PageFree(AtAddress<void>(resource->decodedPicture), resource->decodedSize);
  // These are freed with the decoded picture's size, so each must have been allocated at that
  // size.
  for (uint32_t picture : resource->preparedPictures) {
    if (picture != 0) PageFree(AtAddress<void>(picture), resource->decodedSize);
  }
  PageFree(resource, sizeof(HostResource));
}

static std::mutex gTestDrawsLock;
static std::set<DrawRecord*> gTestDraws;

bool ForgetTestDraw(DrawRecord* record) {
  std::lock_guard<std::mutex> guard(gTestDrawsLock);
  // Erasing makes a second call for the same record return false.
  return gTestDraws.erase(record) != 0;
}

DrawRecord* AddTestDraw(RecordedFrame* frame, uint32_t claim) {
  if (frame->drawCount == frame->drawCapacity) {
    uint32_t capacity = frame->drawCapacity == 0 ? 16 : frame->drawCapacity * 2;
    auto** draws = (DrawRecord**)PageAlloc(capacity * sizeof(DrawRecord*));
    if (frame->drawCount != 0) memcpy(draws, frame->draws, frame->drawCount * sizeof(DrawRecord*));
    PageFree(frame->draws, frame->drawCapacity * sizeof(DrawRecord*));
    frame->draws = draws;
    frame->drawCapacity = capacity;
  }
  DrawRecord*& slot = frame->draws[frame->drawCount++];
  // A slot may still hold a record if drawCount was set back, and is then reused; the test needs a
  // grown array's new slots to read as zero.
  if (slot == nullptr) {
    slot = (DrawRecord*)PageAlloc(sizeof(DrawRecord));
    std::lock_guard<std::mutex> guard(gTestDrawsLock);
    gTestDraws.insert(slot);
  }
  slot->claim.store(claim);
  return slot;
}

namespace {

enum : uint32_t { kFakeGuestStart = 0x178000, kFakeGuestEnd = 0x2FC000 };

}  // namespace

FakeGuestMemory::FakeGuestMemory() : block_(new uint8_t[kFakeGuestEnd - kFakeGuestStart]()) {
  // The first guest address is taken off, so guest 0x178010 falls on byte 0x10 of the block.
  gGuestMemoryView = (uintptr_t)block_ - kFakeGuestStart;
}

FakeGuestMemory::~FakeGuestMemory() {
  gGuestMemoryView = 0;
  delete[] block_;
}

uint32_t& FakeGuestMemory::Word(uint32_t guestAddress) { return *GuestWordPointer(guestAddress); }
uint32_t& FakeGuestMemory::RenderState(uint32_t n) { return Word(GAME_D3D_RENDER_STATES + 4 * n); }
// A stage takes 128 bytes, or 32 words: state 12 of stage 1 lies 176 bytes in.
uint32_t& FakeGuestMemory::StageState(uint32_t stage, uint32_t state) {
  return Word(GAME_D3D_STAGE_STATES + 128 * stage + 4 * state);
}

std::vector<uint32_t> CommandKinds(const RecordedFrame* frame) {
  std::vector<uint32_t> kinds;
  for (uint32_t offset = 0; offset < frame->used;) {
    const RenderCommand* entry = (const RenderCommand*)(frame->commands + offset);
    kinds.push_back(entry->kind);
    offset += entry->size;
  }
  return kinds;
}
