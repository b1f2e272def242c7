// The device state that the game's Direct3D calls keep: the shadow of the graphics processor's
// registers, the device slots and the viewport in host variables, and the render-state and
// texture-stage arrays in the game's own memory. What the draw-state snapshot reads.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "game/game_addresses.h"
#include "guest_memory.h"

struct HostResource;

enum : uint32_t {
  kRegisterShadowWords = 2048,
};

struct DeviceViewport {
  uint32_t x, y, width, height;
  float minZ, maxZ;
};
static_assert(sizeof(DeviceViewport) == 24);

struct DeviceState {
  uint32_t registers[kRegisterShadowWords];  // by graphics-processor method offset / 4
  HostResource* backBuffer;
  HostResource* depthSurface;
  HostResource* renderTargetSlot;
  HostResource* depthSurfaceSlot;
  HostResource* textureSlots[4];
  HostResource* paletteSlots[4];
  DeviceViewport viewport;
};

extern DeviceState gDevice;

inline uint32_t GpuRegister(uint32_t methodOffset) { return gDevice.registers[(methodOffset & 0x1FFC) / 4]; }
inline uint32_t RenderState(uint32_t n) { return GuestWord(GAME_D3D_RENDER_STATES + 4 * n); }
inline const uint32_t* StageStates(uint32_t stage) { return GuestWordPointer(GAME_D3D_STAGE_STATES + 128 * stage); }

// The render-target slot, or the back buffer while that slot is empty.
inline HostResource* CurrentRenderTarget() {
  return gDevice.renderTargetSlot != nullptr ? gDevice.renderTargetSlot : gDevice.backBuffer;
}
