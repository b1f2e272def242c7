// Input on the pages: the focus moved by keys and pads, the mouse's hover and click, the page opened,
// and the pads' buttons turned into navigation codes with one repeat time for held directions. The
// caller holds the setup lock.
#pragma once

#include <stdint.h>

#include "pages/setup_state.h"

enum NavigationCode {
  kNavigateUp = 1,
  kNavigateDown = 2,
  kNavigateLeft = 3,
  kNavigateRight = 4,
  kNavigateActivate = 5,
  kNavigateBack = 6,
  kNavigateNext = 7,
  kNavigatePrevious = 8,
};

// An action code, 15 (a checkbox toggled), 16 (the focus moved) or 0.
int32_t NavigateControls(SetupState* state, int32_t code);
// Page units. Hover: true when it focused a control (a repaint is needed).
bool HoverControl(SetupState* state, float x, float y);
int32_t ClickControl(SetupState* state, float x, float y);
void OpenPage(SetupState* state, int32_t page);

// Left and right move between controls whose y differs by at most this.
constexpr float kSameRowUnits = 6.0f;
// Hit rectangles are grown by this on every side; a checkbox is as wide as its label and this.
constexpr float kHitGrowth = 4.0f;
constexpr float kCheckboxLabelSize = 16.0f;
constexpr float kCheckboxExtraWidth = 42.0f;

// XInput's button bits that the pages read.
constexpr uint32_t kPadUp = 0x0001, kPadDown = 0x0002, kPadLeft = 0x0004, kPadRight = 0x0008;
constexpr uint32_t kPadStart = 0x0010, kPadA = 0x1000, kPadB = 0x2000;
constexpr int32_t kStickDirection = 16000;
// One pad's buttons with its left stick as directions.
uint32_t PadButtonsWithStick(uint32_t buttons, int32_t leftX, int32_t leftY);

constexpr uint64_t kPadFirstRepeatMs = 420;
constexpr uint64_t kPadNextRepeatMs = 140;
constexpr int32_t kPadButtonRows = 7;

struct PadRepeat {
  uint32_t lastButtons;
  uint64_t repeatAt;  // ms; one for all buttons
};
// The merged buttons at a tick: the codes fired (at most kPadButtonRows), in the button table's order.
int32_t PadTick(PadRepeat* repeat, uint32_t buttons, uint64_t nowMs, int32_t* codes);
