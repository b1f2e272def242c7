// The game's Direct3D calls that make, lock, describe, copy and release resources: the host
// functions of the resource rows of the Direct3D table, each stdcall with the row's stack bytes.
// Usage, pool and flags arguments are accepted and not used. Game thread only.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <atomic>

#include "graphics/host_resource.h"
#include "runtime/platform.h"

// What the game's calls fill in, laid out as the game reads them (addresses as 32-bit words).
struct LockedRect {
  int32_t pitch;
  uint32_t bits;
};
static_assert(sizeof(LockedRect) == 8);

struct LockedBox {
  int32_t rowPitch;
  int32_t slicePitch;
  uint32_t bits;
};
static_assert(sizeof(LockedBox) == 12);

struct SurfaceDesc {
  uint32_t format, type, usage, size, multisample, width, height;
};
static_assert(sizeof(SurfaceDesc) == 28);
static_assert(offsetof(SurfaceDesc, size) == 12 && offsetof(SurfaceDesc, width) == 20);

struct VolumeDesc {
  uint32_t format, type, usage, size, width, height, depth;
};
static_assert(sizeof(VolumeDesc) == 28);
static_assert(offsetof(VolumeDesc, width) == 16 && offsetof(VolumeDesc, depth) == 24);

struct GuestRect {
  int32_t left, top, right, bottom;
};
static_assert(sizeof(GuestRect) == 16);

struct GuestPoint {
  int32_t x, y;
};
static_assert(sizeof(GuestPoint) == 8);

// Direct3D's answer to a call it cannot make sense of (a level or face the resource does not have).
enum : uint32_t { kD3DErrInvalidCall = 0x8876086C };

// The back buffer and depth surface that the device made: never freed by a release.
bool IsDeviceSurface(const HostResource* resource);

// Warnings limited to their first few occurrences in a run.
struct ResourceWarnings {
  uint32_t copyFormats;  // "CopyRects: format %02x -> %02x not supported"
};
extern ResourceWarnings gResourceWarnings;

// Rows 39 to 42: textures and the image surface.
uint32_t KW_STDCALL CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                                  uint32_t pool, HostResource** out);
uint32_t KW_STDCALL CreateVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                                        uint32_t usage, uint32_t format, uint32_t pool, HostResource** out);
uint32_t KW_STDCALL CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, uint32_t format, uint32_t pool,
                                      HostResource** out);
uint32_t KW_STDCALL CreateImageSurface(uint32_t width, uint32_t height, uint32_t format, HostResource** out);

// Row 54.
uint32_t KW_STDCALL CopyRects(HostResource* source, const GuestRect* rectangles, uint32_t count,
                              HostResource* destination, const GuestPoint* points);

// Rows 66, 67 and 103.
uint32_t KW_STDCALL D3DResource_AddRef(HostResource* resource);
uint32_t KW_STDCALL D3DResource_Release(HostResource* resource);
uint32_t KW_STDCALL D3DResource_GetType(HostResource* resource);

// Rows 68 to 76: descriptions, views and locks.
uint32_t KW_STDCALL D3DSurface_GetDesc(HostResource* surface, SurfaceDesc* out);
uint32_t KW_STDCALL D3DSurface_LockRect(HostResource* surface, LockedRect* out, const GuestRect* rectangle,
                                        uint32_t flags);
uint32_t KW_STDCALL D3DTexture_GetLevelDesc(HostResource* texture, uint32_t level, SurfaceDesc* out);
uint32_t KW_STDCALL D3DTexture_GetSurfaceLevel(HostResource* texture, uint32_t level, HostResource** out);
uint32_t KW_STDCALL D3DTexture_LockRect(HostResource* texture, uint32_t level, LockedRect* out,
                                        const GuestRect* rectangle, uint32_t flags);
uint32_t KW_STDCALL D3DCubeTexture_GetCubeMapSurface(HostResource* cube, uint32_t face, uint32_t level,
                                                     HostResource** out);
uint32_t KW_STDCALL D3DCubeTexture_LockRect(HostResource* cube, uint32_t face, uint32_t level, LockedRect* out,
                                            const GuestRect* rectangle, uint32_t flags);
uint32_t KW_STDCALL D3DVolumeTexture_GetLevelDesc(HostResource* volume, uint32_t level, VolumeDesc* out);
uint32_t KW_STDCALL D3DVolumeTexture_LockBox(HostResource* volume, uint32_t level, LockedBox* out, const void* box,
                                             uint32_t flags);

// Rows 80 to 84: buffers and palettes.
uint32_t KW_STDCALL CreateIndexBuffer(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool,
                                      HostResource** out);
uint32_t KW_STDCALL D3DPalette_Lock(HostResource* palette, uint32_t* out, uint32_t flags);
uint32_t KW_STDCALL CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t vertexFormat, uint32_t pool,
                                       HostResource** out);
uint32_t KW_STDCALL D3DVertexBuffer_Lock(HostResource* buffer, uint32_t offset, uint32_t size, uint32_t* out,
                                         uint32_t flags);
uint32_t KW_STDCALL CreatePalette(uint32_t sizeCode, HostResource** out);

// Rows 91 and 92: the game swizzles into its textures, which the host keeps linear: plain copies.
void KW_STDCALL SwizzleRect(const uint8_t* source, uint32_t pitch, const GuestRect* rectangle, uint8_t* destination,
                            uint32_t width, uint32_t height, const GuestPoint* point, uint32_t bytesPerPixel);
void KW_STDCALL SwizzleBox(const uint8_t* source, uint32_t rowPitch, uint32_t slicePitch, const void* box,
                           uint8_t* destination, uint32_t width, uint32_t height, uint32_t depth,
                           const GuestPoint* point, uint32_t bytesPerPixel);
