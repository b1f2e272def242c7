/*
 * Puts the controller code on a clock, pads, keys and guest memory that a test controls.
 * ResetInputFakes installs the fake calls and must run before a test scripts anything, since it
 * wipes gFake. After that the setters write to gFake or the guest block, the code under test reads
 * them back through the installed pointers, and rumble and library loads are recorded for the test
 * to compare.
 */
#include "input_fakes.h"

#include <string.h>

#include "graphics/guest_memory.h"
#include "input/dualsense_slots.h"
#include "input/pad_pipeline.h"
#include "menus/page_input.h"
#include "menus/pages/host_page_state.h"
#include "runtime/host_options.h"
#include "runtime/platform.h"
#include "runtime/settings.h"
#include "runtime/window_input.h"

uint64_t gFakeNow;
FakeInput gFake;

uint64_t HostClockNow() { return gFakeNow; }

// The game's words from 0x1b0000 to 0x220000.
static constexpr uint32_t kGuestStart = 0x1b0000, kGuestEnd = 0x220000;
// Indexed by address minus kGuestStart, so 0x1b0010 is byte 0x10. An address must leave room for
// four bytes below kGuestEnd.
alignas(16) static uint8_t gGuestBlock[kGuestEnd - kGuestStart];

void SetGameWord(uint32_t address, uint32_t value) { memcpy(gGuestBlock + (address - kGuestStart), &value, 4); }
uint32_t GameWord(uint32_t address) {
  uint32_t value;
  memcpy(&value, gGuestBlock + (address - kGuestStart), 4);
  return value;
}

static uint32_t FakeGetState(uint32_t user, XInputPadState* state) {
  // Counted before the connected check, so polls of an absent pad count too.
  gFake.getCalls[user]++;
  // 1167 is Windows' ERROR_DEVICE_NOT_CONNECTED, and the caller's state stays unwritten.
  if (!gFake.pads[user].connected) return 1167;
  *state = gFake.pads[user].state;
  return 0;
}
static uint32_t FakeSetState(uint32_t user, XInputVibration* vibration) {
  gFake.rumble.push_back({user, vibration->left, vibration->right});
  return 0;
}
static int FakeLoad(const char* library, XInputGetStateCall* getState, XInputSetStateCall* setState) {
  // Recorded before the search, so refused names appear as well, in the order tried.
  gFake.librariesTried.push_back(library);
  for (const std::string& present : gFake.librariesPresent) {
    if (present == library) {
      *getState = FakeGetState;
      *setState = FakeSetState;
      return 1;
    }
  }
  return 0;
}
static int FakeWindowInFront() { return gFake.windowInFront; }
static void FakeReadKeys(KeySnapshot* keys) { *keys = gFake.keys; }
static int32_t FakeMenuItem() { return gFake.menuItem; }
static void FakeTrafficWeight(uint32_t weight) { gFake.trafficWeights.push_back(weight); }

void ResetInputFakes() {
  gFake = FakeInput{};
  gFakeNow = 1000000000;
  ResetControllers();
  ResetPadPipeline();
  ResetPageInput();
  memset(gDualSenseSlots, 0, sizeof(gDualSenseSlots));
  memset(gGuestBlock, 0, sizeof(gGuestBlock));
  // Biased by the start address, so that view plus guest address lands inside the block.
  gGuestMemoryView = (uintptr_t)gGuestBlock - kGuestStart;
  gHostSettings = kSettingsStart;
  gHostOptions = {};
  gControllerSystem = {FakeLoad, FakeWindowInFront, FakeReadKeys};
  // Cleared before the two fakes below are set, or they would be lost.
  gControllerLinks = {};
  gHostPageState.profilesMode.store(0);
  gHostPageState.saveNameKeyboardOpen.store(0);
  gControllerLinks.menuItemAtPoint = FakeMenuItem;
  gControllerLinks.setTrafficWeight = FakeTrafficWeight;
  gMemoryUnitLinks = {};
  memset((void*)&gHostPageState, 0, sizeof(gHostPageState));
  gWindowInput.leftClick.store(0);
  gWindowInput.rightClick.store(0);
  gWindowInput.wheelSteps.store(0);
  gWindowInput.inputKind.store(0);
  gWindowInput.textEntry.store(0);
  gWindowInput.screenshotRequest.store(0);
}

void SetXInputPad(uint32_t user, uint16_t buttons, int16_t leftX, int16_t leftY) {
  gFake.pads[user].connected = 1;
  // The whole state is cleared, so set triggers and the right stick after this call.
  gFake.pads[user].state = {};
  gFake.pads[user].state.buttons = buttons;
  gFake.pads[user].state.leftX = leftX;
  gFake.pads[user].state.leftY = leftY;
}

void UnplugXInputPad(uint32_t user) { gFake.pads[user].connected = 0; }

void PressKeys(std::initializer_list<uint32_t> keys) {
  // Replaces the earlier keys, so an empty list releases everything.
  gFake.keys = {};
  for (uint32_t key : keys) SetKeyDown(&gFake.keys, key);
}

uint32_t ReadPort(uint32_t port, GamepadState* out) {
  gFakeNow += kPollInterval;
  return GetControllerState(port, out);
}
