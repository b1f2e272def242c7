// GetControllerState: the poll of the pads (at most every 2 ms), the assignment, the port's state and
// port 0's keyboard and mouse.
#include "controllers.h"
#include "dualsense_slots.h"
#include "keyboard_mouse.h"
#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/settings.h"

static const char* const kXInputLibraries[] = {"xinput1_4.dll", "xinput1_3.dll", "xinput9_1_0.dll"};

static void BindXInput() {
  ControllersCore& core = gControllers;
  for (const char* library : kXInputLibraries) {
    XInputGetStateCall getState = nullptr;
    XInputSetStateCall setState = nullptr;
    if (gControllerSystem.loadXInput == nullptr || !gControllerSystem.loadXInput(library, &getState, &setState) ||
        getState == nullptr) {
      continue;
    }
    core.getState = getState;
    core.setState = setState;
    core.xinputName = library;
    LogMessage(kLogInfo, "controllers: using %s", library);
    return;
  }
  LogMessage(kLogWarning, "controllers: XInput is not available");
}

static void PollPads(uint64_t now) {
  ControllersCore& core = gControllers;
  for (uint32_t pad = 0; pad < kXInputPadCount; pad++) {
    if (core.getState == nullptr || now < core.nextTry[pad]) continue;
    XInputPadState state = {};
    if (core.getState(pad, &state) != 0) {
      core.padConnected[pad] = 0;
      core.nextTry[pad] = now + kXInputRetryDelay;
      continue;
    }
    ConvertXInputPad(state, &core.pads[pad]);
    core.padConnected[pad] = 1;
  }
  for (uint32_t s = 0; s < kDualSenseSlotCount; s++) {
    const DualSenseSlot& slot = gDualSenseSlots[s];
    uint32_t pad = kFirstDualSensePad + s;
    if (slot.connected != 0 && slot.stateCount != 0) {
      core.pads[pad] = slot.state;
      core.padConnected[pad] = 1;
    } else {
      core.padConnected[pad] = 0;
    }
  }
  UpdatePadAssignment();
}

uint32_t GetControllerState(uint32_t port, GamepadState* out) {
  ControllersCore& core = gControllers;
  *out = {};
  if (port >= kPortCount) return 0;
  if (core.started == 0) {
    core.started = 1;
    BindXInput();
    // The DualSense scan thread starts here once the HID reader exists.
  }
  uint64_t now = HostClockNow();
  if (core.polled == 0 || now - core.lastPoll >= kPollInterval) {
    core.polled = 1;
    core.lastPoll = now;
    PollPads(now);
  }

  bool automatic = gHostSettings.controllers == kControllersAuto;
  // Auto mode lets player 2 join: port 1 shows a pad once two are connected.
  uint32_t secondPlayer = automatic && port == 1 && ConnectedPadCount() >= 2 ? 1 : 0;
  if (PortsSeparate()) {
    int32_t pad = core.portPad[port];
    bool has = pad >= 0 && core.padConnected[pad] != 0;
    if (has) *out = core.pads[pad];
    if (port != 0) return has ? 1 : secondPlayer;
  } else {
    if (port != 0) return secondPlayer;
    for (uint32_t pad = 0; pad < kPadCount; pad++) {
      if (core.padConnected[pad] != 0) MergePadState(out, &core.pads[pad]);
    }
  }

  // The VR companion's controller is merged here once the VR bridge reads it.
  if (gControllerSystem.windowInFront != nullptr && gControllerSystem.windowInFront()) {
    KeySnapshot keys = {};
    if (gControllerSystem.readKeys != nullptr) gControllerSystem.readKeys(&keys);
    ApplyKeyboardMouse(out, keys, core.gameState, now);
  }
  return 1;
}
