// The race cameras. Until the host's camera views are written each slot thunk calls the game's own
// method kept by the installer, so the game keeps its own methods and poses.
#include "game/game_addresses.h"
#include "game/patches/game_patch_hooks.h"
#include "kernel/image/guest_calls.h"
#include "runtime/string_routines.h"

static uint32_t CameraUpdateSlot1(uint32_t camera, float first, float second, uint32_t kind) {
  return CallGuestMethod2(
      gCameraGameSlot1[kind], camera, __builtin_bit_cast(uint32_t, first), __builtin_bit_cast(uint32_t, second));
}

static uint32_t CameraUpdateSlot21(uint32_t camera, uint32_t kind) {
  return CallGuestMethod0(gCameraGameSlot21[kind], camera);
}

KW_THISCALL uint32_t CameraSlot1Thunk0(uint32_t camera, float first, float second) {
  return CameraUpdateSlot1(camera, first, second, 0);
}
KW_THISCALL uint32_t CameraSlot1Thunk1(uint32_t camera, float first, float second) {
  return CameraUpdateSlot1(camera, first, second, 1);
}
KW_THISCALL uint32_t CameraSlot1Thunk2(uint32_t camera, float first, float second) {
  return CameraUpdateSlot1(camera, first, second, 2);
}
KW_THISCALL uint32_t CameraSlot21Thunk0(uint32_t camera) { return CameraUpdateSlot21(camera, 0); }
KW_THISCALL uint32_t CameraSlot21Thunk1(uint32_t camera) { return CameraUpdateSlot21(camera, 1); }
KW_THISCALL uint32_t CameraSlot21Thunk2(uint32_t camera) { return CameraUpdateSlot21(camera, 2); }

KW_THISCALL uint32_t DriverPoseHook(uint32_t object, uint32_t argument) {
  return CallGuestMethod1(GAME_DRIVER_POSE, object, argument);
}

// The car check without the host's camera views: no special view, and no bumper view or model that
// sets the player's car apart.
KW_THISCALL uint32_t PlayerCarCheck(uint32_t object) {
  const uint8_t* car = (const uint8_t*)(uintptr_t)object;
  uint32_t kind;
  MemCopy(&kind, car + 0x9c, 4);
  return car[0xa1] != 0 || kind != 3;
}
