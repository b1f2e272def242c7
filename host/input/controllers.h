// The controllers core: the merged Xbox gamepad state of the game's four ports from up to four XInput
// pads, the four DualSense slots and, on port 0, the keyboard and mouse; which pad serves which port;
// the last pad used (rumble and button prompts); rumble. Runs on the game's threads that read pads.
// The window services it needs come through gControllerSystem (controller_system.h).
#pragma once

#include <stdint.h>

#include "controller_system.h"

enum : uint16_t {
  kButtonUp = 0x01,
  kButtonDown = 0x02,
  kButtonLeft = 0x04,
  kButtonRight = 0x08,
  kButtonStart = 0x10,
  kButtonBack = 0x20,
  kButtonLeftThumb = 0x40,
  kButtonRightThumb = 0x80,
};
enum : uint32_t {
  kAnalogA = 0,
  kAnalogB = 1,
  kAnalogX = 2,
  kAnalogY = 3,
  kAnalogBlack = 4,
  kAnalogWhite = 5,
  kAnalogLeftTrigger = 6,
  kAnalogRightTrigger = 7,
  kAnalogCount = 8,
};
// The keyboard's extras, which only port 0 carries.
enum : uint8_t {
  kExtraW = 0x01,
  kExtraS = 0x02,
  kExtraSpace = 0x04,
  kExtraQ = 0x08,
  kExtraE = 0x10,
  kExtraR = 0x20,
  kExtraEscEnter = 0x40,
  kExtraV = 0x80,
};

struct GamepadState {
  uint16_t buttons;
  uint8_t analog[kAnalogCount];  // A, B, X, Y, BLACK, WHITE, left trigger, right trigger
  int16_t leftX, leftY, rightX, rightY;
  uint8_t extras;
  uint8_t zero;
};
static_assert(sizeof(GamepadState) == 20);
static_assert(__builtin_offsetof(GamepadState, analog) == 2);
static_assert(__builtin_offsetof(GamepadState, leftX) == 10);
static_assert(__builtin_offsetof(GamepadState, extras) == 18);

enum : uint32_t { kPadNone = 0, kPadXbox = 1, kPadDualSense = 2, kPadKeyboardMouse = 3 };
enum : int32_t { kPortLastActive = -2 };
enum : uint32_t { kPortCount = 4, kXInputPadCount = 4, kPadCount = 8, kFirstDualSensePad = 4 };

enum : uint64_t {
  kPollInterval = 20000,         // 2 ms
  kXInputRetryDelay = 10000000,  // 1 s
  kClickPressLength = 1200000,   // 0.12 s
  kWheelPressLength = 900000,    // 0.09 s
  kWheelStepInterval = 1600000,  // 0.16 s
};

// What the pads' side keeps: the pad table, the assignment, the XInput binding and the keyboard and
// mouse's own memory. One record, reset with ResetControllers.
struct ControllersCore {
  GamepadState pads[kPadCount];  // 0-3 XInput user indexes, 4-7 the DualSense slots
  uint32_t padConnected[kPadCount];
  int32_t portPad[kPortCount];  // -1 none
  int32_t padPort[kPadCount];   // -1 none
  int32_t lastActivePad;        // -1 none
  uint32_t lastActiveKind;      // kPadXbox or kPadDualSense
  uint32_t started;             // the first call's binding is done
  const char* xinputName;       // the library bound, null when none
  XInputGetStateCall getState;
  XInputSetStateCall setState;
  uint64_t nextTry[kXInputPadCount];
  uint64_t lastPoll;
  uint32_t polled;             // lastPoll holds a time
  uint32_t gameState;          // the game's state word, copied by the pad pipeline at each read
  uint32_t headToHead;         // set by the pad pipeline while the game plays Head to Head
  uint32_t appliedHeadToHead;  // the Head to Head state the assignment was last set for
  // Keyboard and mouse.
  uint32_t escLatch;  // the context class at the first down, 0 while up
  uint32_t enterLatch;
  uint32_t numberKeysHeld;  // bit n: key n held at the last read
  uint64_t leftPressEnd;
  uint64_t rightPressEnd;
  int32_t clickItem;  // the menu item under the last left click, -1 none
  int32_t wheelDirection;
  uint64_t wheelPressEnd;
  uint64_t nextWheelStep;
};

extern ControllersCore gControllers;

// Back to the start: no pad, no port, no binding.
void ResetControllers();

// 1 when the port has a pad (port 0 always), else 0. Ports above 3 give 0 and a zeroed state.
uint32_t GetControllerState(uint32_t port, GamepadState* out);

// Buttons and extras OR-ed, each analog byte the larger, each stick the longer.
void MergePadState(GamepadState* into, const GamepadState* from);
// No button down, every analog byte at most 100, the left stick within +-20000 on both axes.
bool PadIsNeutral(const GamepadState& state);

void SetRumble(uint32_t port, uint16_t left, uint16_t right);
// 1 Xbox pad, 2 DualSense, 3 keyboard and mouse, 0 none; port -2: the last active pad's kind.
uint32_t GetPadKind(int32_t port);
uint32_t ConnectedPadCount();

// Separate mode, or auto during Head to Head: each pad plays its own port.
bool PortsSeparate();

// ---- Steps of GetControllerState, for their tests ----

void ConvertXInputPad(const XInputPadState& from, GamepadState* to);
// The poll's assignment: auto mode's Head to Head switch, then the last active pad, the new ports and
// the disconnections.
void UpdatePadAssignment();
