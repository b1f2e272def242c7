// What the controllers ask of Windows (XInput, the keyboard, the foreground window) and of the Parts
// that come later (the menus' mouse regions, the traffic weight, the text-screen flag), as calls
// the start-up installs. Zero-initialised means none of them: no XInput, the window behind, no page
// open. The native tests install fakes.
#pragma once

#include <stdint.h>

#include "runtime/platform.h"

// XInput's own records (XINPUT_STATE and XINPUT_VIBRATION), as the library fills and reads them.
struct XInputPadState {
  uint32_t packetNumber;
  uint16_t buttons;
  uint8_t leftTrigger;
  uint8_t rightTrigger;
  int16_t leftX, leftY, rightX, rightY;
};
static_assert(sizeof(XInputPadState) == 16);
struct XInputVibration {
  uint16_t left;
  uint16_t right;
};
static_assert(sizeof(XInputVibration) == 4);

typedef uint32_t(KW_STDCALL* XInputGetStateCall)(uint32_t user, XInputPadState* state);
typedef uint32_t(KW_STDCALL* XInputSetStateCall)(uint32_t user, XInputVibration* vibration);

// The keys the pad rules look at, down or not, by virtual-key code.
struct KeySnapshot {
  uint32_t down[8];  // bit (code % 32) of word code / 32
};
inline bool KeyIsDown(const KeySnapshot& keys, uint32_t code) {
  return code < 256 && (keys.down[code / 32] >> (code % 32) & 1) != 0;
}
inline void SetKeyDown(KeySnapshot* keys, uint32_t code) {
  if (code < 256) keys->down[code / 32] |= 1u << (code % 32);
}

struct ControllerSystem {
  // Loads the library and takes its two entry points; 1 when it has XInputGetState.
  int (*loadXInput)(const char* library, XInputGetStateCall* getState, XInputSetStateCall* setState);
  // 1 while the host window is the foreground window.
  int (*windowInFront)();
  // The keys of the pad rules, as GetAsyncKeyState sees them now.
  void (*readKeys)(KeySnapshot* keys);
};
extern ControllerSystem gControllerSystem;

// What later Parts provide; null or 0 until they land.
struct ControllerLinks {
  int32_t (*menuItemAtPoint)();  // the prompt-bar item under the pointer, -1 none
  void (*setTrafficWeight)(uint32_t weight);
  uint32_t textScreen;  // the frame end saw one of the game's text screens
};
extern ControllerLinks gControllerLinks;

// Windows only: fills gControllerSystem with the real services.
void InstallControllerSystem();
