// The controllers' Windows services: XInput loaded by name, the keys through GetAsyncKeyState and
// whether the host window is in front.
#include <windows.h>

#include "input/controller_system.h"
#include "input/keyboard_mouse.h"
#include "runtime/window.h"

static int LoadXInput(const char* library, XInputGetStateCall* getState, XInputSetStateCall* setState) {
  HMODULE module = LoadLibraryA(library);
  if (module == nullptr) return 0;
  *getState = (XInputGetStateCall)(void*)GetProcAddress(module, "XInputGetState");
  *setState = (XInputSetStateCall)(void*)GetProcAddress(module, "XInputSetState");
  if (*getState != nullptr) return 1;
  FreeLibrary(module);
  return 0;
}

static int WindowInFront() {
  HWND window = (HWND)GetWindowHandle();
  return window != nullptr && GetForegroundWindow() == window;
}

static void ReadKeys(KeySnapshot* keys) {
  for (uint32_t i = 0; i < kPadRuleKeyCount; i++) {
    if (GetAsyncKeyState(kPadRuleKeys[i]) < 0) SetKeyDown(keys, kPadRuleKeys[i]);
  }
}

void InstallControllerSystem() { gControllerSystem = {LoadXInput, WindowInFront, ReadKeys}; }
