// The game's Direct3D functions that make or touch resources (textures, surfaces, buffers,
// palettes), each with the game's convention and stack bytes, and the resource helpers the device
// functions use.
#pragma once

#include <stdint.h>

#include "runtime/platform.h"

struct HostResource;

uint32_t KW_STDCALL CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                                  uint32_t pool, HostResource** texture);
uint32_t KW_STDCALL CreateVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                                        uint32_t usage, uint32_t format, uint32_t pool, HostResource** texture);
uint32_t KW_STDCALL CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, uint32_t format, uint32_t pool,
                                      HostResource** texture);
uint32_t KW_STDCALL CreateImageSurface(uint32_t width, uint32_t height, uint32_t format, HostResource** surface);
uint32_t KW_STDCALL CopyRects(HostResource* source, const void* rectangles, uint32_t count, HostResource* destination,
                              const void* points);
uint32_t KW_STDCALL D3DResource_AddRef(HostResource* resource);
uint32_t KW_STDCALL D3DResource_Release(HostResource* resource);
uint32_t KW_STDCALL D3DSurface_GetDesc(HostResource* surface, void* description);
uint32_t KW_STDCALL D3DSurface_LockRect(HostResource* surface, void* locked, const void* rectangle, uint32_t flags);
uint32_t KW_STDCALL D3DTexture_GetLevelDesc(HostResource* texture, uint32_t level, void* description);
uint32_t KW_STDCALL D3DTexture_GetSurfaceLevel(HostResource* texture, uint32_t level, HostResource** surface);
uint32_t KW_STDCALL D3DTexture_LockRect(HostResource* texture, uint32_t level, void* locked, const void* rectangle,
                                        uint32_t flags);
uint32_t KW_STDCALL D3DCubeTexture_GetCubeMapSurface(HostResource* cube, uint32_t face, uint32_t level,
                                                     HostResource** surface);
uint32_t KW_STDCALL D3DCubeTexture_LockRect(HostResource* cube, uint32_t face, uint32_t level, void* locked,
                                            const void* rectangle, uint32_t flags);
uint32_t KW_STDCALL D3DVolumeTexture_GetLevelDesc(HostResource* volume, uint32_t level, void* description);
uint32_t KW_STDCALL D3DVolumeTexture_LockBox(HostResource* volume, uint32_t level, void* locked, const void* box,
                                             uint32_t flags);
uint32_t KW_STDCALL CreateIndexBuffer(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool,
                                      HostResource** buffer);
uint32_t KW_STDCALL D3DPalette_Lock(HostResource* palette, uint32_t** colours, uint32_t flags);
uint32_t KW_STDCALL CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t vertexFormat, uint32_t pool,
                                       HostResource** buffer);
uint32_t KW_STDCALL D3DVertexBuffer_Lock(HostResource* buffer, uint32_t offset, uint32_t size, uint8_t** data,
                                         uint32_t flags);
uint32_t KW_STDCALL CreatePalette(uint32_t sizeCode, HostResource** palette);
uint32_t KW_STDCALL SwizzleRect(const void* source, uint32_t pitch, const void* rectangle, void* destination,
                                uint32_t width, uint32_t height, const void* point, uint32_t bytesPerPixel);
uint32_t KW_STDCALL SwizzleBox(const void* source, uint32_t rowPitch, uint32_t slicePitch, const void* box,
                               void* destination, uint32_t width, uint32_t height, uint32_t depth, const void* point,
                               uint32_t bytesPerPixel);
uint32_t KW_STDCALL D3DResource_GetType(HostResource* resource);

// A zeroed record with the tag, the kind and the common word typeBits | 0x1000001 (one reference).
HostResource* AllocResource(uint32_t kind, uint32_t typeBits);
// Lays the resource out as a texture of the given size, levels (0: a full chain), format and faces,
// with its storage.
void LayoutTexture(HostResource* resource, uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                   uint32_t format, uint32_t faces);
