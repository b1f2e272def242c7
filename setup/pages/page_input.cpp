/*
 * Turns navigation codes, mouse points and pad buttons into focus changes and action codes, which
 * are returned and not run here. Key, hover and click handling rebuild the page's controls from
 * the SetupState on each call and store only an index as the focus, so that index has meaning only
 * against a list built from the same state. PadTick touches no page state: it compares a tick's
 * buttons with the last tick's and yields codes that NavigateControls takes.
 */
#include "pages/page_input.h"

#include "pages/page_controls.h"
#include "text/text_drawing.h"

namespace {

bool InRange(const SetupState* state, int32_t count) { return state->focus >= 0 && state->focus < count; }

// Returning early keeps focusTime, so clicking the control that already has the focus does not
// restart its pulse.
void SetFocus(SetupState* state, int32_t index) {
  if (state->focus == index) return;
  state->focus = index;
  state->focusTime = state->clock;
}

// A checkbox's clickable width follows its measured label, so control.width is not used for it.
float HitWidth(const SetupControl& control) {
  if (control.kind == kControlCheckbox) return MeasureText(0, kCheckboxLabelSize, control.label) + kCheckboxExtraWidth;
  return control.width;
}

// The control under the point, or -1.
int32_t HitControl(const SetupControl* controls, int32_t count, float x, float y) {
  // Edges count as hits, and where two grown rectangles overlap the earlier control wins. A
  // control at x 100 with width 50 is hit from 96 to 154.
  for (int32_t i = 0; i < count; i++) {
    const SetupControl& c = controls[i];
    if (x >= c.x - kHitGrowth && x <= c.x + HitWidth(c) + kHitGrowth && y >= c.y - kHitGrowth &&
        y <= c.y + c.height + kHitGrowth) {
      return i;
    }
  }
  return -1;
}

int32_t Activate(SetupState* state, const SetupControl& control) {
  if (!control.enabled) return kActionNone;
  if (control.kind == kControlCheckbox) {
    bool* flag = CheckboxFlag(state, control.checkboxTarget);
    if (flag != nullptr) *flag = !*flag;
    return kActionToggled;
  }
  return control.action;
}

float Distance(float a, float b) { return a < b ? b - a : a - b; }

}  // namespace

int32_t NavigateControls(SetupState* state, int32_t code) {
  SetupControl controls[kMaxPageControls];
  int32_t count = BuildPageControls(state, controls);
  // Back is answered before the empty check, so a page without controls still returns
  // kActionClose.
  if (code == kNavigateBack) {
    if (count == 0) return kActionClose;
    if (state->page == kPageNumberProgress) return kActionStop;
    if (state->page == kPageNumberFailed) return kActionBackToStart;
    return kActionClose;
  }
  if (count == 0) return kActionNone;
  int32_t from = InRange(state, count) ? state->focus : 0;
  switch (code) {
    case kNavigateActivate: return InRange(state, count) ? Activate(state, controls[state->focus]) : kActionNone;
    case kNavigateUp:
    case kNavigateDown:
    case kNavigateNext:
    case kNavigatePrevious: {
      // Going up adds count - 1, which modulo count is one step back without a negative index:
      // with 4 controls, 1 becomes (1 + 3) % 4 = 0. The last round comes back to from, so disabled
      // controls are passed over and a focused control that is the only enabled one yields
      // kActionNone.
      int32_t step = code == kNavigateUp || code == kNavigatePrevious ? count - 1 : 1;
      for (int32_t i = 1; i <= count; i++) {
        int32_t index = (from + step * i) % count;
        if (!controls[index].enabled) continue;
        if (index == state->focus) return kActionNone;
        SetFocus(state, index);
        return kActionFocusMoved;
      }
      return kActionNone;
    }
    case kNavigateLeft:
    case kNavigateRight: {
      const SetupControl& focused = controls[from];
      int32_t best = -1;
      float bestDistance = 0;
      for (int32_t i = 0; i < count; i++) {
        const SetupControl& c = controls[i];
        if (i == from || !c.enabled || Distance(c.y, focused.y) > kSameRowUnits) continue;
        bool onSide = code == kNavigateLeft ? c.x < focused.x : c.x > focused.x;
        if (!onSide) continue;
        float distance = Distance(c.x, focused.x);
        if (best < 0 || distance < bestDistance) best = i, bestDistance = distance;
      }
      if (best < 0) return kActionNone;
      SetFocus(state, best);
      return kActionFocusMoved;
    }
  }
  return kActionNone;
}

bool HoverControl(SetupState* state, float x, float y) {
  SetupControl controls[kMaxPageControls];
  int32_t count = BuildPageControls(state, controls);
  int32_t hit = HitControl(controls, count, x, y);
  if (hit < 0 || !controls[hit].enabled || hit == state->focus) return false;
  SetFocus(state, hit);
  state->padPrompts = false;
  return true;
}

int32_t ClickControl(SetupState* state, float x, float y) {
  SetupControl controls[kMaxPageControls];
  int32_t count = BuildPageControls(state, controls);
  int32_t hit = HitControl(controls, count, x, y);
  if (hit < 0) return kActionNone;
  state->padPrompts = false;
  // The focus moves even to a disabled control; Activate then returns kActionNone for it.
  SetFocus(state, hit);
  return Activate(state, controls[hit]);
}

void OpenPage(SetupState* state, int32_t page) {
  state->page = page;
  state->focus = 0;
  state->focusTime = state->clock;
  SetupControl controls[kMaxPageControls];
  int32_t count = BuildPageControls(state, controls);
  for (int32_t i = 0; i < count; i++) {
    if (controls[i].enabled) {
      state->focus = i;
      break;
    }
  }
  bool folderSet = state->installFolder[0] != 0;
  bool sourceValid = state->sourceValidity == kSourceValid;
  bool canInstall = page == kPageNumberChooseCopy      ? sourceValid
                    : page == kPageNumberInstallFolder ? sourceValid || state->gamePresent
                                                       : false;
  if (!canInstall || !folderSet) return;
  // With a folder set and a usable source or game, the focus moves on to the first enabled install
  // button; otherwise the first enabled control keeps it.
  for (int32_t i = 0; i < count; i++) {
    int32_t action = controls[i].action;
    if (controls[i].enabled && (action == kActionInstallProgram || action == kActionInstallFromSource)) {
      state->focus = i;
      return;
    }
  }
}

uint32_t PadButtonsWithStick(uint32_t buttons, int32_t leftX, int32_t leftY) {
  // The comparisons are strict, so 16000 itself gives no direction; a diagonal sets two bits.
  if (leftY > kStickDirection) buttons |= kPadUp;
  if (leftY < -kStickDirection) buttons |= kPadDown;
  if (leftX < -kStickDirection) buttons |= kPadLeft;
  if (leftX > kStickDirection) buttons |= kPadRight;
  return buttons;
}

namespace {
struct PadButtonRow {
  uint32_t bit;
  int32_t code;
};
constexpr PadButtonRow kPadButtonTable[] = {
    {kPadUp, kNavigateUp},
    {kPadDown, kNavigateDown},
    {kPadLeft, kNavigateLeft},
    {kPadRight, kNavigateRight},
    {kPadA, kNavigateActivate},
    {kPadB, kNavigateBack},
    {kPadStart, kNavigateActivate},
};
// A tick can fire one code per row, so kPadButtonRows, the bound promised for codes, must match
// the table.
static_assert(sizeof(kPadButtonTable) / sizeof(kPadButtonTable[0]) == kPadButtonRows);
constexpr uint32_t kPadDirections = kPadUp | kPadDown | kPadLeft | kPadRight;
}  // namespace

int32_t PadTick(PadRepeat* repeat, uint32_t buttons, uint64_t nowMs, int32_t* codes) {
  int32_t count = 0;
  uint32_t pressed = buttons & ~repeat->lastButtons;
  uint32_t held = buttons & repeat->lastButtons & kPadDirections;
  repeat->lastButtons = buttons;
  // Down pressed at 1000 ms fires at once and sets repeatAt to 1420; while held, it fires again at
  // the first tick from 1420 on, then 140 ms after that tick. A new press of another button takes
  // this branch too, so a held direction then waits a fresh 420 ms.
  if (pressed != 0) {
    for (const PadButtonRow& row : kPadButtonTable)
      if ((pressed & row.bit) != 0) codes[count++] = row.code;
    repeat->repeatAt = nowMs + kPadFirstRepeatMs;
  } else if (held != 0 && nowMs >= repeat->repeatAt) {
    for (const PadButtonRow& row : kPadButtonTable)
      if ((held & row.bit) != 0) codes[count++] = row.code;
    repeat->repeatAt = nowMs + kPadNextRepeatMs;
  }
  return count;
}
