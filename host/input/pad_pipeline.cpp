/*
 * Carries pad input from the controllers core to the game. ReadPadState first copies the game's
 * state and mode words to the core, then takes the merged pad state and adds the timed presses,
 * whose times count from the base given to TakePressTimeBase. PadGetState builds on that: it finds
 * new presses, takes out what the host uses itself, applies the layout in races, and numbers the
 * result for the game. That order matters, because the host's checks read the pad's own buttons
 * and the layout moves them.
 */
#include "pad_pipeline.h"

#include "game/game_addresses.h"
#include "graphics/guest_memory.h"
#include "keyboard_mouse.h"
#include "runtime/host_options.h"
#include "runtime/log.h"
#include "runtime/platform.h"
#include "runtime/settings.h"
#include "runtime/string_routines.h"
#include "runtime/window_input.h"

PadPipeline gPadPipeline;
std::atomic<uint32_t> gCameraButtonCount;
PadHandle gPadHandles[kPortCount];
MemoryUnitLinks gMemoryUnitLinks;

enum : uint64_t { kTimedStartLength = 1500000, kTicksPerMs = 10000 };

void ResetPadPipeline() {
  // Clearing the handles drops their magic, so a handle the game still holds is refused until its
  // port is opened again. The memory unit links are kept.
  gPadPipeline = {};
  gCameraButtonCount.store(0);
  for (PadHandle& handle : gPadHandles) handle = {};
}

void TakePressTimeBase(uint64_t now) { gPadPipeline.startTime = now; }
void NoteMainMenuShown() { gPadPipeline.mainMenuShown = 1; }

static void TakeBase(uint8_t base, uint64_t ms) {
  // The first time wins. 0 means not reached yet, so an event in the first millisecond is stored
  // as 1.
  if (gPadPipeline.baseMs[base] == 0) gPadPipeline.baseMs[base] = ms < 1 ? 1 : ms;
}

// Indexes 0 to 7 are analog bytes pressed fully, 8 and 9 push the right stick left and right, 10
// and 11 up and down. Any other index leaves just the buttons.
static void ApplyPress(const PressEntry& press, GamepadState* out) {
  out->buttons |= press.buttons;
  if (press.index < kAnalogCount) {
    out->analog[press.index] = 255;
  } else if (press.index == 8 || press.index == 9) {
    out->rightX = press.index == 8 ? -32767 : 32767;
  } else if (press.index == 10 || press.index == 11) {
    out->rightY = press.index == 10 ? 32767 : -32767;
  }
}

static void NoteGameState(uint32_t s) {
  PadPipeline& pipeline = gPadPipeline;
  pipeline.stateWord = s;
  gControllers.gameState = s;
  uint32_t headToHead = GuestWord(GAME_MODE_WORD) == 4 ? 1 : 0;
  if (headToHead != pipeline.headToHead) {
    pipeline.headToHead = headToHead;
    LogMessage(kLogInfo, "game: %s", headToHead ? "Head to Head chosen" : "a one-player mode chosen");
  }
  gControllers.headToHead = headToHead;
  if (pipeline.stateLogged == 0 || s != pipeline.loggedState) {
    pipeline.stateLogged = 1;
    pipeline.loggedState = s;
    LogMessage(kLogInfo, "game: state %x", s);
    // Inside the change check, so a fly-by counts once on entry and not at each read.
    if (s == kGameStateFlyBy) pipeline.flyByEntries++;
  }
}

uint32_t ReadPadState(uint32_t port, GamepadState* out) {
  PadPipeline& pipeline = gPadPipeline;
  // Must come before GetControllerState, so the core works with the current game state and Head to
  // Head flag instead of those of the last read.
  NoteGameState(GuestWord(GAME_STATE_WORD));
  uint32_t result = GetControllerState(port, out);
  // The achievements' milestones are checked here on port 0's reads once they exist.
  if (pipeline.pressCount != 0) {
    uint64_t t = (HostClockNow() - pipeline.startTime) / kTicksPerMs;
    if (pipeline.stateWord == kGameStateRacing) TakeBase(kBaseFirstRace, t);
    if (pipeline.mainMenuShown != 0) TakeBase(kBaseMainMenu, t);
    for (uint32_t i = 0; i < pipeline.pressCount; i++) {
      const PressEntry& press = pipeline.presses[i];
      if (press.port != port) continue;
      // A port named by a timed press counts as connected from the start, even before the press is
      // due and with no real pad there.
      result = 1;
      uint64_t base = press.base == kBaseStart ? 0 : pipeline.baseMs[press.base];
      // The event this press is timed from has not happened yet.
      if (press.base != kBaseStart && base == 0) continue;
      // The start is included and the end is not: base 5000, start 200 and length 100 press from
      // 5200 to 5299 ms.
      if (base + press.startMs <= t && t < base + press.startMs + press.lengthMs) ApplyPress(press, out);
    }
  }
  // With logos "none" the start-up movie's pulses of START come here once the movies know their name.
  return result;
}

uint32_t SkipLogosPressed() {
  GamepadState state;
  if (ReadPadState(0, &state) == 0) return 0;
  return state.analog[kAnalogA] > 128 || state.analog[kAnalogX] > 128 || (state.buttons & kButtonStart) != 0;
}

// The game's value is compared with the records' addresses and never followed as a pointer, so a
// stray handle gives null. A closed record fails on its magic.
PadHandle* ValidPadHandle(uint32_t handle) {
  if (handle == 0) return nullptr;
  for (PadHandle& record : gPadHandles) {
    if ((uint32_t)(uintptr_t)&record == handle) return record.magic == kPadHandleMagic ? &record : nullptr;
  }
  return nullptr;
}

void WideUnitName(const char* name, uint16_t* out, uint32_t chars) {
  if (out == nullptr || chars == 0) return;
  uint32_t i = 0;
  // Stops one short of chars to leave room for the end: ABCDE into 4 gives ABC. The cast keeps
  // bytes above 127 from widening as negative numbers.
  for (; name[i] != 0 && i + 1 < chars; i++) out[i] = (uint8_t)name[i];
  out[i] = 0;
}

// The game's A, B, X, Y, BLACK, WHITE, LT and RT from the pad's, by layout.
static void ApplyLayout(GamepadState* state, ControllerLayout layout) {
  uint8_t in[kAnalogCount];
  // The layouts swap values, so they read from a copy; in place, A would take B's value and B
  // would then get its own back.
  MemCopy(in, state->analog, sizeof(in));
  uint8_t* out = state->analog;
  switch (layout) {
    // Y is the camera button, which PadGetState has already counted, so the game does not get it.
    case kLayoutClassic: out[kAnalogY] = 0; break;
    case kLayoutSwitch:
      out[kAnalogA] = in[kAnalogB];
      out[kAnalogB] = in[kAnalogA];
      out[kAnalogX] = in[kAnalogBlack];
      out[kAnalogY] = in[kAnalogWhite];
      out[kAnalogBlack] = 0;
      out[kAnalogWhite] = in[kAnalogX];
      out[kAnalogLeftTrigger] = 0;
      out[kAnalogRightTrigger] = 0;
      break;
    case kLayoutModern:
    default:
      out[kAnalogA] = in[kAnalogRightTrigger];
      out[kAnalogB] = in[kAnalogLeftTrigger];
      out[kAnalogX] = in[kAnalogX];
      out[kAnalogY] = in[kAnalogA];
      out[kAnalogBlack] = 0;
      // The left stick's click becomes WHITE and is then removed, so one press does not reach the
      // game as two buttons.
      out[kAnalogWhite] = (state->buttons & kButtonLeftThumb) != 0 ? 255 : 0;
      state->buttons &= (uint16_t)~kButtonLeftThumb;
      out[kAnalogLeftTrigger] = 0;
      out[kAnalogRightTrigger] = 0;
      break;
  }
  // The keyboard's extras come after the switch, so W is the game's A in any layout. V is missing
  // here because PadGetState reads it as the camera button.
  uint8_t extras = state->extras;
  if ((extras & kExtraW) != 0) out[kAnalogA] = 255;
  if ((extras & kExtraS) != 0) out[kAnalogB] = 255;
  if ((extras & kExtraSpace) != 0) out[kAnalogX] = 255;
  if ((extras & kExtraQ) != 0) out[kAnalogY] = 255;
  if ((extras & kExtraE) != 0) out[kAnalogWhite] = 255;
  if ((extras & kExtraR) != 0) state->buttons |= kButtonBack;
  if ((extras & kExtraEscEnter) != 0) state->buttons |= kButtonStart;
}

static void LogLayoutTest(const GamepadState& state) {
  // Logs only when the hash of buttons and analog bytes changes; the sticks are left out. An idle
  // pad hashes to 0, the reset value, so nothing is logged before the first input.
  uint32_t h = state.buttons;
  for (uint8_t value : state.analog) h = h * 31 + value;
  if (h == gPadPipeline.layoutHash) return;
  gPadPipeline.layoutHash = h;
  const uint8_t* a = state.analog;
  LogMessage(kLogInfo,
             "layout test: buttons %02x analog A%u B%u X%u Y%u Bk%u Wh%u LT%u RT%u",
             state.buttons,
             a[0],
             a[1],
             a[2],
             a[3],
             a[4],
             a[5],
             a[6],
             a[7]);
}

uint32_t PadGetState(uint32_t handle, XINPUT_STATE* out) {
  PadPipeline& pipeline = gPadPipeline;
  // Cleared before any check, so a failed call leaves zeros and not the last input.
  MemFill(out, 0, sizeof(*out));
  PadHandle* record = ValidPadHandle(handle);
  if (record == nullptr) return kDeviceNotConnected;
  uint32_t port = record->port;
  GamepadState state;
  if (ReadPadState(port, &state) == 0) return kDeviceNotConnected;
  // Read after ReadPadState, which has just refreshed it.
  uint32_t s = pipeline.stateWord;
  bool racing = s == kGameStateRacing;
  uint16_t pressed = state.buttons & (uint16_t)~pipeline.lastButtons[port];
  // Keeps the buttons as read, before any are taken out below. A button hidden from the game but
  // still held is therefore not a new press at the next read.
  pipeline.lastButtons[port] = state.buttons;

  // The fly-by: its pause is the host's to ask for, and START stays away from the game meanwhile.
  if (pipeline.flyBy != 0 && s == kGameStatePaused && pipeline.pauseRequest == 0 && pipeline.pauseLatch == 0) {
    if ((pressed & kButtonStart) != 0) {
      pipeline.pauseRequest = 1;
      pipeline.pauseLatch = 1;
      LogMessage(kLogInfo, "pause: Start (from the fly-by)");
    }
    state.buttons &= (uint16_t)~kButtonStart;
    state.extras &= (uint8_t)~kExtraEscEnter;
  }
  // The fly-by's own pause path has no switch yet: a new START there waits for the race instead.
  if (s == kGameStateFlyBy && (pressed & kButtonStart) != 0) pipeline.timedStartPending = 1;

  if (racing) {
    if ((pressed & kButtonUp) != 0) {
      RequestScreenshot();
      LogMessage(kLogInfo, "screenshot (D-pad up, controller %u)", port + 1);
    }
    // In a race D-pad up belongs to the screenshot, so the game does not see it even while it is
    // held.
    state.buttons &= (uint16_t)~kButtonUp;
  }
  if (port == 0 && racing) {
    // Reads the pad's own Y, so it must run before ApplyLayout, which in the modern layout puts A
    // there. Only the change from up to down is counted.
    uint32_t camera = state.analog[kAnalogY] > 0x80 || (state.extras & kExtraV) != 0 ? 1 : 0;
    if (camera != 0 && pipeline.lastCamera[0] == 0) gCameraButtonCount.fetch_add(1);
    pipeline.lastCamera[0] = camera;
    // The right stick is handed to the host's look values and hidden from the game.
    if (gHostSettings.stickLook != 0) {
      pipeline.lookX = state.rightX;
      pipeline.lookY = state.rightY;
      state.rightX = 0;
      state.rightY = 0;
    }
    if (pipeline.suppressA != 0 && state.analog[kAnalogA] > 30) state.analog[kAnalogA] = 0;
  } else if (port == 0) {
    // Forgets the camera button outside races, so one held while the race starts counts as a
    // press.
    pipeline.lastCamera[0] = 0;
  }

  // Outside races the buttons go through without a layout, so A stays A in menus.
  if (!racing) {
    if ((state.extras & kExtraEscEnter) != 0) state.buttons |= kButtonStart;
  } else {
    // Player 2's own layout joins here with the player profiles.
    ApplyLayout(&state, gHostSettings.controllerLayout);
    if (gHostOptions.layoutTest != 0) LogLayoutTest(state);
  }

  RoutePad(port, &state);

  uint64_t now = HostClockNow();
  // A START from the fly-by waits only as long as the game goes from there to the race; any other
  // state drops it.
  if (s != kGameStateFlyBy && s != kGameStateRacing) pipeline.timedStartPending = 0;
  if (pipeline.timedStartPending != 0 && s == kGameStateRacing) {
    pipeline.timedStartPending = 0;
    // The first read in the race turns the waiting START into a press of 0.15 s. The deadline is
    // shared by the ports, so a port read within that time gets START.
    pipeline.timedStartDeadline = now + kTimedStartLength;
  }
  if (pipeline.timedStartDeadline != 0 && now < pipeline.timedStartDeadline && s == kGameStateRacing) {
    state.buttons |= kButtonStart;
  } else {
    // Also cancels the rest of the press when the race is left early, so it cannot resume later.
    pipeline.timedStartDeadline = 0;
  }

  // Compared last, so the number rises only when the final state differs from the previous read.
  // GamepadState has no padding, its fields adding up to its 20 bytes, so comparing bytes compares
  // just the fields.
  if (MemCompare(&state, &record->last, sizeof(state)) != 0) {
    record->packetNumber++;
    record->last = state;
  }
  out->packetNumber = record->packetNumber;
  out->buttons = state.buttons;
  MemCopy(out->analog, state.analog, sizeof(out->analog));
  out->leftX = state.leftX;
  out->leftY = state.leftY;
  out->rightX = state.rightX;
  out->rightY = state.rightY;
  return 0;
}
