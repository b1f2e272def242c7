// Fakes for the controllers' tests: a clock the test moves, XInput entry points that play scripted
// pads and record rumble, a key snapshot, a window in front or behind, and the game's words in a
// block of the test's own.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "input/controller_system.h"
#include "input/controllers.h"

extern uint64_t gFakeNow;

struct FakeXInputPad {
  uint32_t connected;
  XInputPadState state;
};
struct RumbleCall {
  uint32_t user;
  uint16_t left;
  uint16_t right;
  bool operator==(const RumbleCall&) const = default;
};

struct FakeInput {
  FakeXInputPad pads[4];
  uint32_t getCalls[4];
  std::vector<RumbleCall> rumble;
  std::vector<std::string> librariesTried;
  std::vector<std::string> librariesPresent = {"xinput1_4.dll", "xinput1_3.dll", "xinput9_1_0.dll"};
  int windowInFront = 1;
  KeySnapshot keys;
  int32_t menuItem = -1;
  std::vector<uint32_t> trafficWeights;
};
extern FakeInput gFake;

// Every record back to the start, the fakes installed, the settings at their start values and the
// guest words zero.
void ResetInputFakes();

void SetGameWord(uint32_t address, uint32_t value);
uint32_t GameWord(uint32_t address);

// An XInput pad's buttons (XInput's own bits) and sticks.
void SetXInputPad(uint32_t user, uint16_t buttons, int16_t leftX = 0, int16_t leftY = 0);
void UnplugXInputPad(uint32_t user);
void PressKeys(std::initializer_list<uint32_t> keys);

// GetControllerState after moving the clock past the poll interval.
uint32_t ReadPort(uint32_t port, GamepadState* out);
