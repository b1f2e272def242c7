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

static uint32_t GuestWord(uint32_t address) {
  uint32_t value;
  MemCopy(&value, (const void*)(uintptr_t)address, 4);
  return value;
}

// The player's car's model, through the game's object: +0x120 leads to the model's record, whose
// +0x54 points at its name. Null where the game has none.
static const char* PlayerCarModel() {
  uint32_t owner = GuestWord(GAME_PLAYER_CAR_OWNER);
  uint32_t model = owner != 0 ? GuestWord(owner + 0x120) : 0;
  uint32_t name = model != 0 ? GuestWord(model + 0x54) : 0;
  return (const char*)(uintptr_t)name;
}

// The game's own answer while no camera view of the host is on (no special view, no bumper view
// applied): the player's "redbrick" counts, as in the game.
KW_THISCALL uint32_t PlayerCarCheck(uint32_t object) {
  const uint8_t* car = (const uint8_t*)(uintptr_t)object;
  uint32_t kind;
  MemCopy(&kind, car + 0x9c, 4);
  if (car[0xa1] != 0 || kind != 3) return 1;
  if (object != GuestWord(GAME_PLAYER_CAR)) return 0;
  const char* model = PlayerCarModel();
  return model != nullptr && StrCompare(model, "redbrick") == 0;
}
