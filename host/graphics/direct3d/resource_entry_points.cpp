// Making, describing, locking and releasing resources. Records and storage come from PageAlloc and
// go back through FreeGuestMemory, since a frame still being drawn may read them.
#include "resource_entry_points.h"

#include "graphics/d3d9/gpu_device.h"
#include "graphics/device_state.h"
#include "graphics/frame_recording.h"
#include "graphics/host_address.h"
#include "runtime/log.h"
#include "runtime/platform.h"

ResourceWarnings gResourceWarnings;

// Without the null test, a null resource would match a device surface that is not set.
bool IsDeviceSurface(const HostResource* resource) {
  return resource != nullptr && (resource == gDevice.backBuffer || resource == gDevice.depthSurface);
}

// Halving by shifts can reach zero while the level still has a pixel: 4 >> 3 is 0 and becomes 1.
// Level and face counts of 0 are read as 1 in the same way.
static uint32_t AtLeastOne(uint32_t value) { return value == 0 ? 1 : value; }

static void GiveOut(HostResource** out, HostResource* resource) {
  if (out != nullptr) *out = resource;
}

static HostResource* MakeTexture(uint32_t kind, uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                                 uint32_t format, uint32_t faces) {
  HostResource* texture = AllocResource(kind, kind == kResourceSurface ? kTypeBitsSurface : kTypeBitsTexture);
  LayoutTexture(texture, width, height, depth, levels, format, faces);
  return texture;
}

uint32_t KW_STDCALL CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                                  uint32_t pool, HostResource** out) {
  HostResource* texture = MakeTexture(kResourceTexture, width, height, 1, levels, format, 1);
  if (Verbosity() > 2) {
    LogMessage(kLogTrace,
               "d3d: CreateTexture %ux%u fmt %x levels %u -> %p",
               width,
               height,
               format,
               texture->levels,
               (void*)texture);
  }
  GiveOut(out, texture);
  return 0;
}

uint32_t KW_STDCALL CreateVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                                        uint32_t usage, uint32_t format, uint32_t pool, HostResource** out) {
  GiveOut(out, MakeTexture(kResourceVolumeTexture, width, height, depth, levels, format, 1));
  return 0;
}

uint32_t KW_STDCALL CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, uint32_t format, uint32_t pool,
                                      HostResource** out) {
  GiveOut(out, MakeTexture(kResourceCubeTexture, edge, edge, 1, levels, format, 6));
  return 0;
}

uint32_t KW_STDCALL CreateImageSurface(uint32_t width, uint32_t height, uint32_t format, HostResource** out) {
  GiveOut(out, MakeTexture(kResourceSurface, width, height, 1, 1, format, 1));
  return 0;
}

// Shared by vertex buffers, index buffers and palettes; a failed allocation goes to FatalError, so
// the callers do not test for null. A length of 0 still gets 16 bytes, which gives the buffer an
// address, but storageSize stays 0 and D3DResource_Release puts 4096 in its place.
static HostResource* MakeBuffer(uint32_t kind, uint32_t typeBits, uint32_t length) {
  HostResource* buffer = AllocResource(kind, typeBits);
  void* storage = PageAlloc(length == 0 ? 16 : length);
  if (storage == nullptr) FatalError("d3d: out of memory for a buffer of %u KB", length / 1024);
  buffer->storage = AddressOf(storage);
  buffer->dataAddress = buffer->storage;
  buffer->storageSize = length;
  return buffer;
}

uint32_t KW_STDCALL CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t vertexFormat, uint32_t pool,
                                       HostResource** out) {
  GiveOut(out, MakeBuffer(kResourceVertexBuffer, kTypeBitsVertexBuffer, length));
  return 0;
}

uint32_t KW_STDCALL CreateIndexBuffer(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool,
                                      HostResource** out) {
  GiveOut(out, MakeBuffer(kResourceIndexBuffer, kTypeBitsIndexBuffer, length));
  return 0;
}

uint32_t KW_STDCALL CreatePalette(uint32_t sizeCode, HostResource** out) {
  if (sizeCode > 3) {
    GiveOut(out, nullptr);
    return kD3DErrInvalidCall;
  }
  // Codes 0 to 3 give 256, 128, 64 and 32 entries of four bytes, so code 2 makes 64 * 4 = 256
  // bytes. The code also goes into the top two bits of the type bits, where a code above 3 would
  // not fit.
  HostResource* palette = MakeBuffer(kResourcePalette, kTypeBitsPalette | sizeCode << 30, (256u >> sizeCode) * 4);
  GiveOut(out, palette);
  return 0;
}

uint32_t KW_STDCALL D3DResource_AddRef(HostResource* resource) {
  uint32_t count = (ResourceCount(resource) + 1) & kResourceCountMask;
  SetResourceCount(resource, count);
  return count;
}

// A resource about to go leaves no device slot holding it.
static void ForgetDeviceSlots(HostResource* resource) {
  // The slots are plain pointers and would dangle once the record is freed. A matching slot
  // becomes null, except the render target, which falls back to the back buffer.
  for (HostResource*& slot : gDevice.textureSlots) {
    if (slot == resource) slot = nullptr;
  }
  for (HostResource*& slot : gDevice.paletteSlots) {
    if (slot == resource) slot = nullptr;
  }
  for (DeviceStream& stream : gDevice.streams) {
    if (stream.buffer == resource) stream.buffer = nullptr;
  }
  if (gDevice.indexBuffer == resource) gDevice.indexBuffer = nullptr;
  if (gDevice.renderTargetSlot == resource) gDevice.renderTargetSlot = gDevice.backBuffer;
  if (gDevice.depthSurfaceSlot == resource) gDevice.depthSurfaceSlot = nullptr;
}

// The tag is cleared before the memory goes back, so that a stale pointer fails the tag tests in
// CopyRects and D3DResource_Release while the memory still holds the old record.
static void FreeRecord(HostResource* resource) {
  resource->tag = 0;
  FreeGuestMemory(resource, sizeof(HostResource));
}

// Drops one reference and returns what is left. Count 2 returns 1; count 1 goes on to the freeing
// steps; count 0 returns at once, so an extra release does not wrap the count. A device surface,
// or a record without the tag, stays in place with count 0.
uint32_t KW_STDCALL D3DResource_Release(HostResource* resource) {
  uint32_t count = ResourceCount(resource);
  if (count == 0) return 0;
  SetResourceCount(resource, count - 1);
  if (count > 1) return count - 1;
  if (resource->tag != kResourceTag || IsDeviceSurface(resource)) return 0;

  ForgetDeviceSlots(resource);
  // Read before FreeRecord, which gives away the record that leads to the parent. Releasing the
  // parent afterwards may free it in turn, if the view held its last reference.
  HostResource* parent = ResourceParent(resource);
  if (resource->kind == kResourceSurface && parent != nullptr) {
    // The view's storage is its parent's: only the record goes, and the reference it held.
    FreeRecord(resource);
    D3DResource_Release(parent);
    return 0;
  }
  FreeGuestMemory(AtAddress<void>(resource->storage), resource->storageSize == 0 ? 4096 : resource->storageSize);
  FreeGuestMemory(AtAddress<void>(resource->decodedPicture), resource->decodedSize);
  for (uint32_t picture : resource->preparedPictures) FreeGuestMemory(AtAddress<void>(picture), resource->decodedSize);
  // Must come before FreeRecord, so that the list lets go of the record while it is still valid.
  if (resource->kind == kResourceTexture || resource->kind == kResourceCubeTexture) RemoveFromTextureList(resource);
  FreeRecord(resource);
  return 0;
}

// The table is indexed by kind minus one, so kind 3 answers 11. The range test guards the table,
// and a kind outside 1 to 7 answers 3.
uint32_t KW_STDCALL D3DResource_GetType(HostResource* resource) {
  static constexpr uint8_t kTypes[] = {6, 7, 11, 3, 5, 4, 1};  // kinds 1 to 7
  uint32_t kind = resource->kind;
  return kind >= 1 && kind <= 7 ? kTypes[kind - 1] : 3;
}

// The fixed limit bounds the index into the pitch, row and offset arrays whatever levels says. A
// record with levels 0 still has level 0.
static bool HasLevel(const HostResource* resource, uint32_t level) {
  return level < kResourceLevelLimit && level < AtLeastOne(resource->levels);
}

// Expects a level that passed HasLevel, or 0. Size is stored rows times pitch, not width times
// height. A 256x64 texture is described at level 7 as 2x1.
static void DescribeLevel(const HostResource* resource, uint32_t level, SurfaceDesc* out) {
  out->format = resource->format;
  out->type = resource->kind == kResourceSurface ? 1 : 3;
  out->usage = 0;
  out->size = resource->rows[level] * resource->pitches[level];
  out->multisample = 0;
  out->width = AtLeastOne(resource->width >> level);
  out->height = AtLeastOne(resource->height >> level);
}

uint32_t KW_STDCALL D3DSurface_GetDesc(HostResource* surface, SurfaceDesc* out) {
  DescribeLevel(surface, 0, out);
  return 0;
}

uint32_t KW_STDCALL D3DTexture_GetLevelDesc(HostResource* texture, uint32_t level, SurfaceDesc* out) {
  if (texture->kind == kResourceSurface) level = 0;
  if (!HasLevel(texture, level)) return kD3DErrInvalidCall;
  DescribeLevel(texture, level, out);
  return 0;
}

uint32_t KW_STDCALL D3DVolumeTexture_GetLevelDesc(HostResource* volume, uint32_t level, VolumeDesc* out) {
  if (!HasLevel(volume, level)) return kD3DErrInvalidCall;
  // Depth halves with the level like width and height: 8 slices become 2 at level 2, and size
  // covers both.
  uint32_t depth = AtLeastOne(volume->depth >> level);
  out->format = volume->format;
  out->type = 2;
  out->usage = 0;
  out->size = depth * volume->pitches[level] * volume->rows[level];
  out->width = AtLeastOne(volume->width >> level);
  out->height = AtLeastOne(volume->height >> level);
  out->depth = depth;
  return 0;
}

uint32_t KW_STDCALL D3DTexture_GetSurfaceLevel(HostResource* texture, uint32_t level, HostResource** out) {
  if (!HasLevel(texture, level)) {
    GiveOut(out, nullptr);
    return kD3DErrInvalidCall;
  }
  // The view uses the texture's storage and holds a reference to it, which D3DResource_Release
  // gives back when the view goes.
  GiveOut(out, MakeSurfaceView(0, texture, level));
  return 0;
}

uint32_t KW_STDCALL D3DCubeTexture_GetCubeMapSurface(HostResource* cube, uint32_t face, uint32_t level,
                                                     HostResource** out) {
  if (face >= AtLeastOne(cube->faces) || !HasLevel(cube, level)) {
    GiveOut(out, nullptr);
    return kD3DErrInvalidCall;
  }
  GiveOut(out, MakeSurfaceView(face, cube, level));
  return 0;
}

// A view and its texture have separate flags, and either one counts. The relaxed loads order no
// other memory, so waiting for the pixels is left to the calls in D3DSurface_LockRect.
static bool WasDrawnTo(const HostResource* resource) {
  if (resource->drawnTo.load(std::memory_order_relaxed) != 0) return true;
  const HostResource* parent = ResourceParent(resource);
  return parent != nullptr && parent->drawnTo.load(std::memory_order_relaxed) != 0;
}

uint32_t KW_STDCALL D3DSurface_LockRect(HostResource* surface, LockedRect* out, const GuestRect* rectangle,
                                        uint32_t flags) {
  // The game reads what the renderer drew: it must have finished.
  if (WasDrawnTo(surface)) {
    if (gGpuRendererActive != 0) {
      RecordReadBack(surface);
    } else {
      SyncHandOverFrame();
    }
  }
  uint32_t pitch = surface->pitches[0];
  uint32_t bits = surface->storage;
  if (rectangle != nullptr) {
    // Multiplying before dividing by 8 keeps formats smaller than a byte right: at 4 bits, left 6
    // is byte 3. At 32 bits with pitch 256, top 2 and left 10 give 512 + 40 = 552.
    bits += pitch * (uint32_t)rectangle->top +
            GetTextureFormatInfo(surface->format).bitsPerPixel * (uint32_t)rectangle->left / 8;
  }
  out->pitch = (int32_t)pitch;
  out->bits = bits;
  // The version moves at the lock, before the game has written anything, and a lock that only
  // reads moves it too.
  BumpResourceVersion(surface);
  return 0;
}

uint32_t KW_STDCALL D3DTexture_LockRect(HostResource* texture, uint32_t level, LockedRect* out,
                                        const GuestRect* rectangle, uint32_t flags) {
  if (!HasLevel(texture, level)) return kD3DErrInvalidCall;
  if (texture->drawnTo.load(std::memory_order_relaxed) != 0) {
    // Only level 0 takes the read-back; a lock of another level goes through SyncHandOverFrame
    // even with the card's renderer.
    if (level == 0 && gGpuRendererActive != 0) {
      RecordReadBack(texture);
    } else {
      SyncHandOverFrame();
    }
  }
  out->pitch = (int32_t)texture->pitches[level];
  out->bits = texture->storage + texture->levelOffsets[level];
  BumpResourceVersion(texture);
  return 0;
}

uint32_t KW_STDCALL D3DCubeTexture_LockRect(HostResource* cube, uint32_t face, uint32_t level, LockedRect* out,
                                            const GuestRect* rectangle, uint32_t flags) {
  if (face >= 6 || !HasLevel(cube, level)) return kD3DErrInvalidCall;
  out->pitch = (int32_t)cube->pitches[level];
  // Each face takes a sixth of the storage, and the level offset counts from the start of the
  // face: with 393216 bytes, face 2 begins at 131072.
  out->bits = cube->storage + cube->levelOffsets[level] + face * (cube->storageSize / 6);
  BumpResourceVersion(cube);
  return 0;
}

uint32_t KW_STDCALL D3DVolumeTexture_LockBox(HostResource* volume, uint32_t level, LockedBox* out, const void* box,
                                             uint32_t flags) {
  if (!HasLevel(volume, level)) return kD3DErrInvalidCall;
  uint32_t pitch = volume->pitches[level];
  out->rowPitch = (int32_t)pitch;
  out->slicePitch = (int32_t)(pitch * volume->rows[level]);
  out->bits = volume->storage + volume->levelOffsets[level];
  BumpResourceVersion(volume);
  return 0;
}

// Hands out an address inside the live storage, so the game's writes land there without a copy.
// The offset is added as given and has to lie within the buffer.
uint32_t KW_STDCALL D3DVertexBuffer_Lock(HostResource* buffer, uint32_t offset, uint32_t size, uint32_t* out,
                                         uint32_t flags) {
  *out = buffer->storage + offset;
  return 0;
}

uint32_t KW_STDCALL D3DPalette_Lock(HostResource* palette, uint32_t* out, uint32_t flags) {
  *out = palette->storage;
  // One generation serves the whole device, so a lock of one palette counts as a possible change
  // to any of them.
  gDevice.paletteGeneration++;
  return 0;
}
