// The controllers core's records and the rules that need no clock: merging, the neutral rule, the
// assignment of pads to ports, rumble and the kinds the button prompts ask for.
#include "controllers.h"

#include "dualsense_slots.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "runtime/window_input.h"

// No pad, no port, no binding.
static constexpr ControllersCore MakeControllersStart() {
  // Zero is a valid pad and a valid port, so zeroed maps would read as pad 0 bound to port 0; -1
  // marks the unbound state.
  ControllersCore core = {};
  for (int32_t& pad : core.portPad) pad = -1;
  for (int32_t& port : core.padPort) port = -1;
  core.lastActivePad = -1;
  core.clickItem = -1;
  return core;
}
static constexpr ControllersCore kControllersStart = MakeControllersStart();

// Filled in at compile time, so code that runs during static initialisation already sees the
// unbound maps.
constinit ControllersCore gControllers = kControllersStart;
ControllerSystem gControllerSystem;
ControllerLinks gControllerLinks;

// Also clears started and polled, so the next GetControllerState binds XInput and polls again. The
// DualSense slots and the installed calls are kept elsewhere and stay.
void ResetControllers() { gControllers = kControllersStart; }

// The squared length is enough for comparing. It needs 64 bits: both axes at -32768 give
// 2147483648, one more than a signed 32-bit integer holds.
static int64_t StickLength(int16_t x, int16_t y) { return (int64_t)x * x + (int64_t)y * y; }

// Buttons add up and the larger analog value wins, so several pads can act as one.
void MergePadState(GamepadState* into, const GamepadState* from) {
  into->buttons |= from->buttons;
  into->extras |= from->extras;
  for (uint32_t i = 0; i < kAnalogCount; i++) {
    if (from->analog[i] > into->analog[i]) into->analog[i] = from->analog[i];
  }
  // A stick is taken whole from the pad that pushes it further, so x and y never mix two pads. (0,
  // 6000) beats (3000, 4000), 36 million against 25 million; a tie keeps what is there.
  if (StickLength(from->leftX, from->leftY) > StickLength(into->leftX, into->leftY)) {
    into->leftX = from->leftX;
    into->leftY = from->leftY;
  }
  if (StickLength(from->rightX, from->rightY) > StickLength(into->rightX, into->rightY)) {
    into->rightX = from->rightX;
    into->rightY = from->rightY;
  }
}

// The wide limits keep a resting pad with some drift from counting as active. Only buttons, analog
// values and the left stick are looked at.
bool PadIsNeutral(const GamepadState& state) {
  if (state.buttons != 0) return false;
  for (uint8_t value : state.analog) {
    if (value > 100) return false;
  }
  return state.leftX >= -20000 && state.leftX <= 20000 && state.leftY >= -20000 && state.leftY <= 20000;
}

void ConvertXInputPad(const XInputPadState& from, GamepadState* to) {
  *to = {};
  // The low byte holds the D-pad, Start, Back and the stick clicks. The face and shoulder buttons
  // sit higher and become analog values, fully pressed or 0.
  to->buttons = from.buttons & 0xFF;
  to->analog[kAnalogA] = (from.buttons & 0x1000) != 0 ? 255 : 0;
  to->analog[kAnalogB] = (from.buttons & 0x2000) != 0 ? 255 : 0;
  to->analog[kAnalogX] = (from.buttons & 0x4000) != 0 ? 255 : 0;
  to->analog[kAnalogY] = (from.buttons & 0x8000) != 0 ? 255 : 0;
  to->analog[kAnalogBlack] = (from.buttons & 0x0200) != 0 ? 255 : 0;
  to->analog[kAnalogWhite] = (from.buttons & 0x0100) != 0 ? 255 : 0;
  to->analog[kAnalogLeftTrigger] = from.leftTrigger;
  to->analog[kAnalogRightTrigger] = from.rightTrigger;
  to->leftX = from.leftX;
  to->leftY = from.leftY;
  to->rightX = from.rightX;
  to->rightY = from.rightY;
}

bool PortsSeparate() {
  ControllersMode mode = gHostSettings.controllers;
  return mode == kControllersSeparate || (mode == kControllersAuto && gControllers.headToHead != 0);
}

// Pads share one numbering with XInput's first, so this one comparison tells the kinds apart; -1
// for no pad gives false.
static bool IsDualSense(int32_t pad) { return pad >= (int32_t)kFirstDualSensePad; }
static const char* PadName(int32_t pad) { return IsDualSense(pad) ? "DualSense" : "Xbox controller"; }

static void SetPadMotors(int32_t pad, uint16_t left, uint16_t right) {
  if (pad < 0 || pad >= (int32_t)kPadCount) return;
  if (!IsDualSense(pad)) {
    XInputVibration vibration = {left, right};
    if (gControllers.setState != nullptr) gControllers.setState((uint32_t)pad, &vibration);
    return;
  }
  DualSenseSlot& slot = gDualSenseSlots[pad - kFirstDualSensePad];
  // The slot's counter moves only when a speed changes, so repeating the same rumble does not mark
  // a new report. XInput pads are called each time.
  if (slot.leftMotor != left || slot.rightMotor != right) {
    slot.leftMotor = left;
    slot.rightMotor = right;
    slot.changeCounter++;
  }
}

// Motors off for a pad that no longer plays: its stored speeds go to 0 and its report goes out again.
static void StopPadMotors(int32_t pad) {
  if (pad < 0) return;
  if (!IsDualSense(pad)) {
    SetPadMotors(pad, 0, 0);
    return;
  }
  DualSenseSlot& slot = gDualSenseSlots[pad - kFirstDualSensePad];
  slot.leftMotor = 0;
  slot.rightMotor = 0;
  // Counted even when both speeds were already 0, unlike in SetPadMotors.
  slot.changeCounter++;
}

// portPad and padPort mirror each other and must be cleared together, or a pad would keep a port
// that no longer names it.
static void ClearAssignment() {
  for (int32_t& pad : gControllers.portPad) pad = -1;
  for (int32_t& port : gControllers.padPort) port = -1;
}

static void ApplyHeadToHeadSwitch() {
  ControllersCore& core = gControllers;
  // appliedHeadToHead remembers the last state handled, so the reassignment runs once per change
  // and not on every poll.
  if (gHostSettings.controllers != kControllersAuto || core.headToHead == core.appliedHeadToHead) return;
  core.appliedHeadToHead = core.headToHead;
  ClearAssignment();
  if (core.headToHead != 0) {
    int32_t pad = core.lastActivePad;
    if (pad >= 0 && core.padConnected[pad] != 0) {
      core.portPad[0] = pad;
      core.padPort[pad] = 0;
      LogMessage(kLogInfo,
                 "controllers: Head to Head: the %s is controller 1, the next pad pressed is controller 2",
                 IsDualSense(pad) ? "DualSense" : "Xbox controller");
    }
  } else {
    LogMessage(kLogInfo, "controllers: every pad is player 1 again");
  }
  // Every pad's motors are dealt with, since any of them may have just lost its port.
  for (DualSenseSlot& slot : gDualSenseSlots) slot.changeCounter++;
  for (int32_t pad = 0; pad < (int32_t)kXInputPadCount; pad++) SetPadMotors(pad, 0, 0);
}

// The same controller seen twice (a DualSense that XInput also reports) is assigned once.
static bool IsDuplicate(int32_t pad) {
  const ControllersCore& core = gControllers;
  for (int32_t other = 0; other < (int32_t)kPadCount; other++) {
    if (other == pad || core.padPort[other] < 0 || core.padConnected[other] == 0) continue;
    const GamepadState& a = core.pads[pad];
    const GamepadState& b = core.pads[other];
    // Idle pads look alike, so a neutral one proves nothing and is passed over. Only connected
    // pads that already hold a port are compared, by buttons and analog values.
    if (PadIsNeutral(b) || a.buttons != b.buttons) continue;
    bool same = true;
    for (uint32_t i = 0; i < kAnalogCount; i++) same = same && a.analog[i] == b.analog[i];
    if (same) return true;
  }
  return false;
}

// Runs after each poll has refreshed the pad states. The Head to Head switch goes first, so that a
// pad pressed in this same poll is assigned against the new maps.
void UpdatePadAssignment() {
  ControllersCore& core = gControllers;
  ApplyHeadToHeadSwitch();
  bool separate = PortsSeparate();
  for (int32_t pad = 0; pad < (int32_t)kPadCount; pad++) {
    bool connected = core.padConnected[pad] != 0;
    if (connected && !PadIsNeutral(core.pads[pad])) {
      uint32_t kind = IsDualSense(pad) ? kPadDualSense : kPadXbox;
      gWindowInput.inputKind.store(kind);
      core.lastActiveKind = kind;
      gWindowInput.wheelSteps.store(0);
      if (core.lastActivePad != pad) {
        // With shared ports, rumble follows the last active pad, so the previous one would
        // otherwise keep its last speeds.
        StopPadMotors(core.lastActivePad);
        core.lastActivePad = pad;
      }
      if (separate && core.padPort[pad] < 0 && !IsDuplicate(pad)) {
        // The lowest free port wins. With every port taken the loop runs out and the pad stays
        // unassigned until one is freed.
        for (int32_t port = 0; port < (int32_t)kPortCount; port++) {
          if (core.portPad[port] >= 0) continue;
          core.portPad[port] = pad;
          core.padPort[pad] = port;
          LogMessage(kLogInfo, "controllers: %s is now controller %d", PadName(pad), port + 1);
          if (IsDualSense(pad)) gDualSenseSlots[pad - kFirstDualSensePad].changeCounter++;
          break;
        }
      }
    }
    if (!connected && core.padPort[pad] >= 0) {
      int32_t port = core.padPort[pad];
      LogMessage(
          kLogInfo, "controllers: controller %d (%s) disconnected", port + 1, IsDualSense(pad) ? "DualSense" : "Xbox");
      // Both directions are released, so the next active pad can take the port, even a
      // higher-numbered one later in this pass.
      core.portPad[port] = -1;
      core.padPort[pad] = -1;
    }
  }
}

void SetRumble(uint32_t port, uint16_t left, uint16_t right) {
  if (port >= kPortCount) return;
  // Port 0 passes the speeds to the VR companion first, once the VR bridge takes them.
  int32_t pad = -1;
  if (PortsSeparate()) {
    pad = gControllers.portPad[port];
  } else if (port == 0) {
    pad = gControllers.lastActivePad;
  }
  // The pad stays -1 for an unbound port, or for any port but 0 when ports are shared, and
  // SetPadMotors ignores it.
  SetPadMotors(pad, left, right);
}

uint32_t GetPadKind(int32_t port) {
  // Tested before the range checks, because this special value stands for no real port.
  if (port == kPortLastActive) return gControllers.lastActiveKind;
  if (PortsSeparate() && port >= 0 && port < (int32_t)kPortCount) {
    int32_t pad = gControllers.portPad[port];
    if (pad < 0) return kPadNone;
    return IsDualSense(pad) ? kPadDualSense : kPadXbox;
  }
  if (port > 0) return kPadNone;
  // With shared ports, port 0 reports the window's current input kind, not that of a particular
  // pad.
  return gWindowInput.inputKind.load();
}

uint32_t ConnectedPadCount() {
  uint32_t count = 0;
  for (uint32_t connected : gControllers.padConnected) count += connected != 0;
  return count;
}
