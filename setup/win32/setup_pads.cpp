#include "win32/setup_pads.h"

#include <windows.h>

#include "pages/page_controls.h"
#include "pages/page_input.h"
#include "win32/setup_actions.h"
#include "win32/setup_lock.h"
#include "win32/setup_window.h"

namespace {

// XInput's own layout of a pad's state.
struct PadGamepad {
  WORD buttons;
  BYTE leftTrigger, rightTrigger;
  SHORT leftX, leftY, rightX, rightY;
};
struct PadState {
  DWORD packet;
  PadGamepad gamepad;
};
static_assert(sizeof(PadState) == 16);

typedef DWORD(WINAPI* GetStateCall)(DWORD user, PadState* state);

struct SetupPads {
  bool loaded;
  GetStateCall getState;
  PadRepeat repeat;
};
SetupPads gPads;

void LoadXInput() {
  gPads.loaded = true;
  HMODULE library = LoadLibraryW(L"xinput1_4.dll");
  if (library == nullptr) library = LoadLibraryW(L"xinput9_1_0.dll");
  if (library != nullptr) gPads.getState = (GetStateCall)(void*)GetProcAddress(library, "XInputGetState");
}

}  // namespace

void PollSetupPads() {
  if (!gPads.loaded) LoadXInput();
  if (gPads.getState == nullptr) return;
  uint32_t buttons = 0;
  for (DWORD user = 0; user < 4; user++) {
    PadState state = {};
    if (gPads.getState(user, &state) != ERROR_SUCCESS) continue;
    buttons |= PadButtonsWithStick(state.gamepad.buttons, state.gamepad.leftX, state.gamepad.leftY);
  }
  int32_t codes[kPadButtonRows];
  int32_t count = PadTick(&gPads.repeat, buttons, GetTickCount64(), codes);
  for (int32_t i = 0; i < count; i++) {
    LockSetup();
    gSetupState.padPrompts = true;
    int32_t result = NavigateControls(&gSetupState, codes[i]);
    UnlockSetup();
    if (result != kActionNone && result != kActionToggled && result != kActionFocusMoved) RunAction(result);
    RepaintSetupWindow();
  }
}
