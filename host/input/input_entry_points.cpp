// The game's input library as the host answers it: devices, memory units and the pads. Each keeps the
// library's stdcall convention.
#include "game/game_addresses.h"
#include "graphics/guest_memory.h"
#include "kernel/files/object_names.h"
#include "menus/mouse/mouse_clicks.h"
#include "pad_pipeline.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "runtime/string_routines.h"

// Answers the game's device, memory unit and pad calls from the host's own state. Gamepad presence
// comes from reading the four ports through the pad pipeline, and memory units go through the
// function pointers in gMemoryUnitLinks, where a null pointer means no unit. The masks left in
// gPadPipeline are the baseline for the next change query. XInputOpen must come before a pad is
// read or rumbled: it fills the port's record, whose address is the handle until XInputClose
// clears its magic.
enum : uint32_t { kUnitLetterFirst = 'F', kUnitLetterCount = 8 };

uint32_t KW_STDCALL XInitDevices(uint32_t count, uint32_t types) {
  LogMessage(kLogInfo, "xinput: XInitDevices(%u device types)", count);
  return 0;
}

// Each call does a real read of the four ports, so it also refreshes the game state that
// ReadPadState notes. The connected list is logged on the first call and then only when the mask
// changes.
static uint32_t GamepadMask() {
  PadPipeline& pipeline = gPadPipeline;
  uint32_t mask = 0;
  for (uint32_t port = 0; port < kPortCount; port++) {
    GamepadState state;
    if (ReadPadState(port, &state) != 0) mask |= 1u << port;
  }
  if (pipeline.gamepadMaskLogged == 0 || mask != pipeline.gamepadMask) {
    pipeline.gamepadMaskLogged = 1;
    LogMessage(kLogInfo,
               "xinput: controllers connected: %s%s%s%s%s",
               mask == 0 ? "none" : "",
               (mask & 1) != 0 ? "1 " : "",
               (mask & 2) != 0 ? "2 " : "",
               (mask & 4) != 0 ? "3 " : "",
               (mask & 8) != 0 ? "4 " : "");
  }
  pipeline.gamepadMask = mask;
  return mask;
}

static uint32_t UnitMask() {
  uint32_t mask = gMemoryUnitLinks.deviceMask != nullptr ? gMemoryUnitLinks.deviceMask() : 0;
  gPadPipeline.unitMask = mask;
  return mask;
}

uint32_t KW_STDCALL XGetDevices(uint32_t type) {
  if (type == GAME_DEVICE_TYPE_GAMEPAD) return GamepadMask();
  if (type == GAME_DEVICE_TYPE_MEMORY_UNIT) return UnitMask();
  return 0;
}

// Bits set now but not before are insertions, the reverse removals: from 0001 to 0010 gives
// insertions 2, removals 1 and a return of 1. XGetDevices moves the same baseline, so a change it
// has already seen is not reported here again.
uint32_t KW_STDCALL XGetDeviceChanges(uint32_t type, uint32_t* insertions, uint32_t* removals) {
  uint32_t last = 0, current = 0;
  if (type == GAME_DEVICE_TYPE_GAMEPAD) {
    // Must be read before GamepadMask, which overwrites the stored mask; afterwards the two would
    // always be equal.
    last = gPadPipeline.gamepadMask;
    current = GamepadMask();
  } else if (type == GAME_DEVICE_TYPE_MEMORY_UNIT) {
    last = gPadPipeline.unitMask;
    current = UnitMask();
  }
  if (insertions != nullptr) *insertions = current & ~last;
  if (removals != nullptr) *removals = last & ~current;
  return current != last ? 1 : 0;
}

uint32_t KW_STDCALL XMountMU(uint32_t port, uint32_t slot, char* driveLetter) {
  char letter = 0;
  if (gMemoryUnitLinks.mount == nullptr || !gMemoryUnitLinks.mount(port, slot, &letter)) return kDeviceNotConnected;
  // Unsigned, so a letter below F wraps to a huge number and the one check below rejects both
  // ends. G gives unit 1, the link target \Device\MU_1 and the mounted bit 2.
  uint32_t unit = (uint32_t)(uint8_t)letter - kUnitLetterFirst;
  if (unit >= kUnitLetterCount) return kDeviceNotConnected;
  char name[16];
  char target[32];
  StrFormat(name, sizeof(name), "\\??\\%c:", letter);
  StrFormat(target, sizeof(target), "\\Device\\MU_%x", unit);
  AddSymbolicLink(name, target);
  *GuestWordPointer(GAME_MOUNTED_UNITS) = 1u << unit;
  if (driveLetter != nullptr) *driveLetter = letter;
  return 0;
}

uint32_t KW_STDCALL XUnmountMU(uint32_t port, uint32_t slot) {
  if (port * 2 + (slot != 0 ? 1 : 0) <= 7) *GuestWordPointer(GAME_MOUNTED_UNITS) = 0;
  if (gMemoryUnitLinks.unmount != nullptr) gMemoryUnitLinks.unmount(port, slot);
  return 0;
}

uint32_t KW_STDCALL XMUNameFromDriveLetter(uint32_t letter, uint16_t* name, uint32_t chars) {
  const char* text = gMemoryUnitLinks.name != nullptr ? gMemoryUnitLinks.name((char)letter) : nullptr;
  if (text == nullptr) return kNoSuchUnit;
  WideUnitName(text, name, chars);
  return 0;
}

uint32_t KW_STDCALL XInputOpen(uint32_t type, uint32_t port, uint32_t slot, uint32_t parameters) {
  if (type != GAME_DEVICE_TYPE_GAMEPAD || port >= kPortCount) return 0;
  PadHandle& record = gPadHandles[port];
  // Clears the packet number and the last state too. A port opened twice reuses its record, so the
  // handle value stays the same.
  record = {};
  record.magic = kPadHandleMagic;
  record.port = port;
  LogMessage(kLogInfo, "xinput: controller %u opened", port + 1);
  return (uint32_t)(uintptr_t)&record;
}

void KW_STDCALL XInputClose(uint32_t handle) {
  PadHandle* record = ValidPadHandle(handle);
  if (record == nullptr) return;
  // Stops the motors first; once the magic is gone, XpadSetState refuses this handle.
  SetRumble(record->port, 0, 0);
  record->magic = 0;
}

uint32_t KW_STDCALL XpadGetState(uint32_t handle, XINPUT_STATE* state) {
  // The pointer on the host's pages, looked at once a poll.
  PadHandle* polled = ValidPadHandle(handle);
  if (polled != nullptr && polled->port == 0) ApplyMouseClick();
  return state != nullptr ? PadGetState(handle, state) : kDeviceNotConnected;
}

uint32_t KW_STDCALL XpadSetState(uint32_t handle, uint8_t* feedback) {
  PadHandle* record = ValidPadHandle(handle);
  if (record == nullptr || feedback == nullptr) return kDeviceNotConnected;
  uint16_t left = 0, right = 0;
  // With rumble switched off the zeros are still sent, so a motor already running stops at the
  // game's next call.
  if (gHostSettings.rumble != 0) {
    MemCopy(&left, feedback + 66, 2);
    MemCopy(&right, feedback + 68, 2);
  }
  SetRumble(record->port, left, right);
  MemFill(feedback, 0, 4);
  return kIoPending;
}
