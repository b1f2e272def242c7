/*
 * Turns held keys, mouse clicks and wheel steps into pad input, added on top of whatever the state
 * already holds. In a race most keys become extras, which the pad pipeline maps after the
 * controller layout; elsewhere they become buttons and analog bytes directly. Latches, press end
 * times and the number keys held live in gControllers, so one call depends on those before it. A
 * state that differs at the end marks the keyboard and mouse as the input in use.
 */
#include "keyboard_mouse.h"

#include "menus/pages/host_page_state.h"
#include "runtime/string_routines.h"
#include "runtime/window_input.h"

const uint8_t kPadRuleKeys[] = {
    kKeyBackspace, kKeyTab, kKeyEnter, kKeyAlt, kKeyEsc, kKeySpace, kKeyLeft, kKeyUp, kKeyRight, kKeyDown,
    kKeyDelete,    'A',     'D',       'W',     'S',     'Q',       'E',      'R',    'V',       '1',
    '2',           '3',     '4',       '5',     '6',     '7',       '8',      '9',
};
// The entries are one byte wide, so the size in bytes is also the count.
const uint32_t kPadRuleKeyCount = sizeof(kPadRuleKeys);

struct ExtraKey {
  uint8_t key;
  uint8_t extra;
};
constexpr ExtraKey kRaceExtras[] = {{'W', kExtraW},
                                    {'S', kExtraS},
                                    {kKeySpace, kExtraSpace},
                                    {'Q', kExtraQ},
                                    {'E', kExtraE},
                                    {'R', kExtraR},
                                    {'V', kExtraV}};

// Esc and Enter count only within the context they went down in.
static uint32_t ContextClass(uint32_t s) {
  // The fly-by and the race share a class, so a key held from one into the other keeps counting.
  // No class is 0, because a latch of 0 means the key is up.
  if (s == kGameStateFlyBy || s == kGameStateRacing) return 1;
  if (s == kGameStatePaused) return 2;
  return 3;
}

// The latch keeps the class of the first down until release. Enter pressed in the pause menu
// latches 2; if the race resumes with it still held, the class is 1 and the key is ignored,
// otherwise the same press would act as START in the race.
static bool Latched(uint32_t* latch, bool down, uint32_t s) {
  if (!down) {
    *latch = 0;
    return false;
  }
  if (*latch == 0) *latch = ContextClass(s);
  return *latch == ContextClass(s);
}

static bool FrontEndMenu(uint32_t s) { return s == kGameStateFrontEnd || s == kGameStateLogos || s == kGameStateMenus; }

static uint32_t ProfilesMode() { return gHostPageState.profilesMode.load(std::memory_order_relaxed); }

static bool NameTyped() {
  uint32_t mode = ProfilesMode();
  return gControllerLinks.textScreen != 0 || mode == 1 || mode == 2 || mode == 4 ||
         gHostPageState.saveNameKeyboardOpen.load(std::memory_order_relaxed) != 0;
}

// A click is an instant, so it is stretched into a press of 0.12 s that later reads can see. The
// menu item is looked up once, at the click, and kept for the whole press. Items 0 to 3 press A,
// B, X and Y, so item 2 gives X. With no item, the title and front-end menus get START while the
// profiles mode is 0, and other cases get A.
static void ApplyClicks(GamepadState* state, uint32_t s, uint64_t now) {
  ControllersCore& core = gControllers;
  if (TakeLeftClick() != 0) {
    core.leftPressEnd = now + kClickPressLength;
    int32_t item = gControllerLinks.menuItemAtPoint != nullptr ? gControllerLinks.menuItemAtPoint() : -1;
    core.clickItem = item >= 0 && item < 4 ? item : -1;
  }
  if (TakeRightClick() != 0) core.rightPressEnd = now + kClickPressLength;
  if (now < core.leftPressEnd) {
    if (core.clickItem >= 0) {
      state->analog[kAnalogA + core.clickItem] = 255;
    } else if (ProfilesMode() != 0 || (!FrontEndMenu(s) && s != kGameStateTitle)) {
      state->analog[kAnalogA] = 255;
    } else {
      state->buttons |= kButtonStart;
    }
  }
  if (now < core.rightPressEnd) state->analog[kAnalogB] = 255;
}

// One wheel step becomes a D-pad press of 0.09 s, and the next may start only 0.16 s after the
// last. The gap of 0.07 s lets the game see a release between steps. Further steps wait in the
// counter: 3 becomes 2 and presses up, -3 becomes -2 and presses down.
static void ApplyWheel(GamepadState* state, uint64_t now) {
  ControllersCore& core = gControllers;
  if (now >= core.nextWheelStep) {
    int32_t steps = gWindowInput.wheelSteps.load();
    // The window thread may add steps meanwhile: take one only while the count is still on that side.
    while (steps != 0) {
      int32_t toward = steps > 0 ? -1 : 1;
      // On failure this reloads steps, so the loop picks the direction again and ends if the count
      // has reached 0.
      if (gWindowInput.wheelSteps.compare_exchange_weak(steps, steps + toward)) {
        core.wheelDirection = -toward;
        core.wheelPressEnd = now + kWheelPressLength;
        core.nextWheelStep = now + kWheelStepInterval;
        break;
      }
    }
  }
  if (now < core.wheelPressEnd) state->buttons |= core.wheelDirection > 0 ? kButtonUp : kButtonDown;
}

void ApplyKeyboardMouse(GamepadState* state, const KeySnapshot& keys, uint32_t s, uint64_t now) {
  ControllersCore& core = gControllers;
  // Taken after the pads are in, so a key that adds nothing to what a pad already holds does not
  // change the input kind.
  GamepadState before = *state;
  bool racing = s == kGameStateRacing;
  bool textTyped = TextEntryOn() != 0;

  bool left = KeyIsDown(keys, 'A'), right = KeyIsDown(keys, 'D');
  // A and D steer only when exactly one is down. With both or neither, the arrow keys work as the
  // D-pad; while steering, they are not read.
  if (racing && left != right) {
    state->leftX = right ? 32767 : -32768;
  } else {
    if (KeyIsDown(keys, kKeyUp)) state->buttons |= kButtonUp;
    if (KeyIsDown(keys, kKeyDown)) state->buttons |= kButtonDown;
    if (KeyIsDown(keys, kKeyLeft)) state->buttons |= kButtonLeft;
    if (KeyIsDown(keys, kKeyRight)) state->buttons |= kButtonRight;
  }

  // Alt or text entry counts as Enter being up and clears its latch, so an Enter still held
  // afterwards latches anew in the current context.
  bool enterDown = KeyIsDown(keys, kKeyEnter) && !KeyIsDown(keys, kKeyAlt) && !textTyped;
  bool enter = Latched(&core.enterLatch, enterDown, s);
  bool esc = Latched(&core.escLatch, KeyIsDown(keys, kKeyEsc), s);

  uint32_t numbers = 0;
  for (uint32_t n = 1; n <= 9; n++) {
    if (KeyIsDown(keys, '0' + n)) numbers |= 1u << n;
  }
  uint32_t newNumbers = numbers & ~core.numberKeysHeld;
  // Updated outside races too, so a number key already held when the race starts is not a new
  // press. With key 1 held before and 1 and 2 down now, only bit 2 is new.
  core.numberKeysHeld = numbers;

  if (racing) {
    for (const ExtraKey& extra : kRaceExtras) {
      if (KeyIsDown(keys, extra.key)) state->extras |= extra.extra;
    }
    if (esc || enter) state->extras |= kExtraEscEnter;
    for (uint32_t n = 1; n <= 9; n++) {
      if ((newNumbers >> n & 1) != 0 && gControllerLinks.setTrafficWeight != nullptr)
        gControllerLinks.setTrafficWeight(n);
    }
  } else {
    if (enter) {
      if (s == kGameStatePaused) {
        state->analog[kAnalogA] = 255;
      } else {
        state->buttons |= kButtonStart;
      }
    }
    if (esc) {
      if (s == kGameStateFlyBy) {
        state->buttons |= kButtonStart;
      } else {
        state->analog[kAnalogB] = 255;
      }
    }
    // While a name is typed, Delete takes over X from Tab.
    if (KeyIsDown(keys, NameTyped() ? kKeyDelete : kKeyTab)) state->analog[kAnalogX] = 255;
    if (KeyIsDown(keys, kKeyBackspace) && !textTyped) state->analog[kAnalogY] = 255;
    if (KeyIsDown(keys, kKeySpace) && !textTyped && (FrontEndMenu(s) || s == kGameStateTitle)) {
      state->buttons |= kButtonStart;
    }
  }

  ApplyClicks(state, s, now);
  ApplyWheel(state, now);

  if (MemCompare(&before, state, sizeof(before)) != 0) gWindowInput.inputKind.store(kPadKeyboardMouse);
}
