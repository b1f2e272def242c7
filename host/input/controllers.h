// The controllers core. Other parts ask which kind of pad is in use.
#pragma once

#include <stdint.h>

enum : uint32_t { kPadNone = 0, kPadXbox = 1, kPadDualSense = 2, kPadKeyboardMouse = 3 };
enum : int32_t { kPortLastActive = -2 };

// The kind of the pad used last (for rumble and button prompts).
extern uint32_t gLastActivePadKind;

// Port -2: the last active pad's kind.
uint32_t GetPadKind(int32_t port);
