// Port 0's keyboard and mouse rules over a snapshot of the keys, while the host window is in front.
// The game state selects the rules; clicks and wheel steps come from the window procedure.
#pragma once

#include <stdint.h>

#include "controller_system.h"
#include "controllers.h"

// Virtual-key codes the rules read.
enum : uint32_t {
  kKeyBackspace = 0x08,
  kKeyTab = 0x09,
  kKeyEnter = 0x0D,
  kKeyAlt = 0x12,
  kKeyEsc = 0x1B,
  kKeySpace = 0x20,
  kKeyLeft = 0x25,
  kKeyUp = 0x26,
  kKeyRight = 0x27,
  kKeyDown = 0x28,
  kKeyDelete = 0x2E,
};

// The game states the rules tell apart.
enum : uint32_t {
  kGameStateFrontEnd = 2,
  kGameStateTitle = 4,
  kGameStateFlyBy = 0x10,
  kGameStateRacing = 0x20,
  kGameStatePaused = 0x40,
  kGameStateLogos = 0x2000,
  kGameStateMenus = 0x8000,
};

// The keys that a snapshot must hold: every one the rules below read.
extern const uint8_t kPadRuleKeys[];
extern const uint32_t kPadRuleKeyCount;

// Adds the keyboard and mouse to state for the game state s at time now (100-ns units). The input
// kind becomes 3 when this changed the state.
void ApplyKeyboardMouse(GamepadState* state, const KeySnapshot& keys, uint32_t s, uint64_t now);
