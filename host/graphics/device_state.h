// The device state that the game's Direct3D calls keep: the shadow of the graphics processor's
// registers, the device slots, transforms, viewport, lights, material, gamma ramp and the
// vertex-shader constants in host variables, and the render-state and texture-stage arrays in the
// game's own memory, which the game's inlined code reads and writes too. Only the game's drawing
// thread changes it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "game/game_addresses.h"
#include "guest_memory.h"

struct HostResource;

enum : uint32_t {
  kRegisterShadowWords = 2048,
  kRenderStateCount = 160,
  kStageCount = 4,
  kStageStateCount = 32,
  kStreamCount = 16,
  kTransformCount = 512,
  kLightCount = 8,
  kLightBytes = 104,
  kMaterialBytes = 68,
  kGammaRampBytes = 768,
  kVertexConstantCount = 192,  // the game numbers them from -96 to 95
  kVertexConstantBias = 96,
};

struct DeviceViewport {
  uint32_t x, y, width, height;
  float minZ, maxZ;
};
static_assert(sizeof(DeviceViewport) == 24);

struct DeviceStream {
  HostResource* buffer;
  uint32_t stride;
};

struct DeviceState {
  uint32_t registers[kRegisterShadowWords];  // by graphics-processor method offset / 4
  HostResource* backBuffer;
  HostResource* depthSurface;
  HostResource* renderTargetSlot;
  HostResource* depthSurfaceSlot;
  HostResource* textureSlots[kStageCount];
  HostResource* paletteSlots[kStageCount];
  DeviceViewport viewport;
  DeviceStream streams[kStreamCount];
  HostResource* indexBuffer;
  uint32_t baseVertexIndex;
  uint32_t vertexShader;  // a shader handle (bit 0 set) or a vertex format
  float transforms[kTransformCount][16];
  uint8_t lights[kLightCount][kLightBytes];
  uint8_t lightEnabled[kLightCount];
  uint8_t material[kMaterialBytes];
  uint8_t gammaRamp[kGammaRampBytes];  // 256 red, 256 green, 256 blue; kept only for the game to read back
  uint32_t paletteGeneration;          // rises whenever a palette is set or locked
  float vertexConstants[kVertexConstantCount][4];
};

extern DeviceState gDevice;

inline uint32_t GpuRegister(uint32_t methodOffset) { return gDevice.registers[(methodOffset & 0x1FFC) / 4]; }
inline uint32_t RenderState(uint32_t n) { return GuestWord(GAME_D3D_RENDER_STATES + 4 * n); }
inline const uint32_t* StageStates(uint32_t stage) { return GuestWordPointer(GAME_D3D_STAGE_STATES + 128 * stage); }

// The render-target slot, or the back buffer while that slot is empty.
inline HostResource* CurrentRenderTarget() {
  return gDevice.renderTargetSlot != nullptr ? gDevice.renderTargetSlot : gDevice.backBuffer;
}
