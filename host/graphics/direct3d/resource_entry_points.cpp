// Stand-ins until the resources arrive: every entry point fails (0x80004005) without a word, and
// AddRef, Release and GetType answer 0. The device's own two surfaces are made all the same.
#include "resource_entry_points.h"

#include "graphics/host_address.h"
#include "graphics/host_resource.h"
#include "runtime/platform.h"

enum : uint32_t { kNotYet = 0x80004005 };

uint32_t KW_STDCALL CreateTexture(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, HostResource**) {
  return kNotYet;
}
uint32_t KW_STDCALL CreateVolumeTexture(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                        HostResource**) {
  return kNotYet;
}
uint32_t KW_STDCALL CreateCubeTexture(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, HostResource**) {
  return kNotYet;
}
uint32_t KW_STDCALL CreateImageSurface(uint32_t, uint32_t, uint32_t, HostResource**) { return kNotYet; }
uint32_t KW_STDCALL CopyRects(HostResource*, const void*, uint32_t, HostResource*, const void*) { return kNotYet; }
uint32_t KW_STDCALL D3DResource_AddRef(HostResource*) { return 0; }
uint32_t KW_STDCALL D3DResource_Release(HostResource*) { return 0; }
uint32_t KW_STDCALL D3DSurface_GetDesc(HostResource*, void*) { return kNotYet; }
uint32_t KW_STDCALL D3DSurface_LockRect(HostResource*, void*, const void*, uint32_t) { return kNotYet; }
uint32_t KW_STDCALL D3DTexture_GetLevelDesc(HostResource*, uint32_t, void*) { return kNotYet; }
uint32_t KW_STDCALL D3DTexture_GetSurfaceLevel(HostResource*, uint32_t, HostResource**) { return kNotYet; }
uint32_t KW_STDCALL D3DTexture_LockRect(HostResource*, uint32_t, void*, const void*, uint32_t) { return kNotYet; }
uint32_t KW_STDCALL D3DCubeTexture_GetCubeMapSurface(HostResource*, uint32_t, uint32_t, HostResource**) {
  return kNotYet;
}
uint32_t KW_STDCALL D3DCubeTexture_LockRect(HostResource*, uint32_t, uint32_t, void*, const void*, uint32_t) {
  return kNotYet;
}
uint32_t KW_STDCALL D3DVolumeTexture_GetLevelDesc(HostResource*, uint32_t, void*) { return kNotYet; }
uint32_t KW_STDCALL D3DVolumeTexture_LockBox(HostResource*, uint32_t, void*, const void*, uint32_t) { return kNotYet; }
uint32_t KW_STDCALL CreateIndexBuffer(uint32_t, uint32_t, uint32_t, uint32_t, HostResource**) { return kNotYet; }
uint32_t KW_STDCALL D3DPalette_Lock(HostResource*, uint32_t**, uint32_t) { return kNotYet; }
uint32_t KW_STDCALL CreateVertexBuffer(uint32_t, uint32_t, uint32_t, uint32_t, HostResource**) { return kNotYet; }
uint32_t KW_STDCALL D3DVertexBuffer_Lock(HostResource*, uint32_t, uint32_t, uint8_t**, uint32_t) { return kNotYet; }
uint32_t KW_STDCALL CreatePalette(uint32_t, HostResource**) { return kNotYet; }
uint32_t KW_STDCALL SwizzleRect(const void*, uint32_t, const void*, void*, uint32_t, uint32_t, const void*, uint32_t) {
  return kNotYet;
}
uint32_t KW_STDCALL SwizzleBox(const void*, uint32_t, uint32_t, const void*, void*, uint32_t, uint32_t, uint32_t,
                               const void*, uint32_t) {
  return kNotYet;
}
uint32_t KW_STDCALL D3DResource_GetType(HostResource*) { return 0; }

HostResource* AllocResource(uint32_t kind, uint32_t typeBits) {
  auto* resource = (HostResource*)PageAlloc(sizeof(HostResource));
  if (resource == nullptr) return nullptr;
  resource->common = typeBits | 0x1000001;
  resource->tag = kResourceTag;
  resource->kind = kind;
  return resource;
}

// One level of 32-bit pixels, whatever the format.
void LayoutTexture(HostResource* resource, uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                   uint32_t format, uint32_t faces) {
  resource->width = width;
  resource->height = height;
  resource->depth = depth == 0 ? 1 : depth;
  resource->levels = 1;
  resource->format = format;
  resource->faces = faces;
  resource->pitches[0] = width * 4;
  resource->rows[0] = height;
  resource->storageSize = width * height * 4;
  resource->storage = AddressOf(PageAlloc(resource->storageSize));
  resource->dataAddress = resource->storage;
}
