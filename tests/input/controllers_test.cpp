// The controllers core over fake XInput entry points, a fake clock and key snapshots.
#include <gtest/gtest.h>

#include "input/controllers.h"
#include "input/dualsense_slots.h"
#include "input/keyboard_mouse.h"
#include "input_fakes.h"
#include "menus/pages/host_page_state.h"
#include "runtime/settings.h"
#include "runtime/window_input.h"
#include "test_platform.h"

namespace {

// Puts the controllers core through scripted input and checks the state, log lines and rumble
// calls that come out. Pads, library names, key snapshots and the clock come from globals such as
// gFake and gFakeNow, which a test sets before it reads a port. Successive ReadPort calls see a
// changed pad without the test moving the clock, while GetControllerState sees one only after
// gFakeNow has moved by the poll interval. ApplyKeyboardMouse is also called directly, with its
// own snapshot, game state and time. The core remembers pads, presses and pulses between calls, so
// the order of calls within a test is part of what it checks.
enum : uint16_t { kXA = 0x1000, kXB = 0x2000, kXX = 0x4000, kXY = 0x8000 };

// The state member keeps its contents from one call to the next. ApplyKeyboardMouse adds to the
// state it is given, so tests that call it repeatedly clear state, or use a local one, before
// expecting a control to be released.
class ControllersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetInputFakes();
    // Empties the log, because most tests compare the whole list of lines and an earlier line
    // would fail them.
    TakeTestLog();
  }
  GamepadState state{};
};

TEST_F(ControllersTest, BindsTheFirstXInputLibraryInNameOrder) {
  struct Case {
    std::vector<std::string> present;
    std::vector<std::string> tried;
    std::string line;
  };
  const Case cases[] = {
      {{"xinput1_4.dll", "xinput1_3.dll"}, {"xinput1_4.dll"}, "INFO controllers: using xinput1_4.dll"},
      {{"xinput1_3.dll", "xinput9_1_0.dll"},
       {"xinput1_4.dll", "xinput1_3.dll"},
       "INFO controllers: using xinput1_3.dll"},
      {{"xinput9_1_0.dll"},
       {"xinput1_4.dll", "xinput1_3.dll", "xinput9_1_0.dll"},
       "INFO controllers: using xinput9_1_0.dll"},
      {{}, {"xinput1_4.dll", "xinput1_3.dll", "xinput9_1_0.dll"}, "WARN controllers: XInput is not available"},
  };
  for (const Case& c : cases) {
    // Every case needs a core that has not yet bound a library; otherwise librariesTried would
    // stay empty from the second case on.
    ResetInputFakes();
    gFake.librariesPresent = c.present;
    SetXInputPad(0, kXA);
    EXPECT_EQ(ReadPort(0, &state), 1u);
    // The second read must add nothing: the names tried and the log are compared whole, so another
    // search for a library, or a second warning when there is none, would fail the case.
    ReadPort(0, &state);
    EXPECT_EQ(gFake.librariesTried, c.tried) << c.line;
    EXPECT_EQ(TakeTestLog(), std::vector<std::string>{c.line});
    // Without XInput the pads stay disconnected; port 0 still answers.
    EXPECT_EQ(state.analog[kAnalogA], c.present.empty() ? 0 : 255) << c.line;
  }
}

// Uses GetControllerState where the exact time matters. The first poll asks users 0 and 1 once
// each. One tick short of kPollInterval nothing is asked and A still shows; on the full interval
// user 0 is asked again and B appears. User 1 is plugged in later but stays unseen until its retry
// time.
TEST_F(ControllersTest, PollsAtMostEvery2MsAndRetriesAFailedPadAfterASecond) {
  SetXInputPad(0, kXA);
  GetControllerState(0, &state);
  EXPECT_EQ(gFake.getCalls[0], 1u);
  EXPECT_EQ(gFake.getCalls[1], 1u);
  SetXInputPad(0, kXB);
  gFakeNow += kPollInterval - 1;
  GetControllerState(0, &state);
  EXPECT_EQ(gFake.getCalls[0], 1u) << "two calls within 2 ms poll once";
  EXPECT_EQ(state.analog[kAnalogA], 255) << "the same pad data";
  EXPECT_EQ(state.analog[kAnalogB], 0);
  gFakeNow += 1;
  GetControllerState(0, &state);
  EXPECT_EQ(gFake.getCalls[0], 2u);
  EXPECT_EQ(state.analog[kAnalogB], 255);
  // User 1 failed at the first poll: it is asked again only once a second has passed.
  SetXInputPad(1, kXX);
  for (int i = 0; i < 10; i++) ReadPort(0, &state);
  EXPECT_EQ(gFake.getCalls[1], 1u);
  EXPECT_EQ(state.analog[kAnalogX], 0);
  // Sets an absolute time instead of adding to the clock, so the result does not depend on what
  // the ten reads before it did to gFakeNow.
  gFakeNow = 1000000000 + kXInputRetryDelay;
  GetControllerState(0, &state);
  EXPECT_EQ(gFake.getCalls[1], 2u);
  EXPECT_EQ(state.analog[kAnalogX], 255);
}

TEST_F(ControllersTest, ConvertsXInputButtonsToTheXboxLayout) {
  struct Case {
    uint16_t buttons;
    uint16_t expectButtons;
    uint32_t analog;  // the analog byte at 255, or 8 for none
  };
  const Case cases[] = {
      {0x0001, 0x01, 8},
      {0x0010, 0x10, 8},
      {0x0080, 0x80, 8},
      {0x1000, 0, kAnalogA},
      {0x2000, 0, kAnalogB},
      {0x4000, 0, kAnalogX},
      {0x8000, 0, kAnalogY},
      {0x0200, 0, kAnalogBlack},
      {0x0100, 0, kAnalogWhite},
      {0x0400, 0, 8},  // the guide button carries nothing
  };
  for (const Case& c : cases) {
    // The triggers and stick axes all have different values, so a swapped pair shows up. The right
    // stick holds both ends of the int16 range, which must come through without scaling, clamping
    // or a change of sign.
    XInputPadState from = {7, c.buttons, 11, 222, -5, 6, -32768, 32767};
    GamepadState to;
    ConvertXInputPad(from, &to);
    EXPECT_EQ(to.buttons, c.expectButtons) << std::hex << c.buttons;
    // Looks at the six button bytes only; the triggers have their own checks below. The value 8
    // matches no index here, so such a case demands that all six are 0.
    for (uint32_t i = 0; i < 6; i++) EXPECT_EQ(to.analog[i], i == c.analog ? 255 : 0) << std::hex << c.buttons;
    EXPECT_EQ(to.analog[kAnalogLeftTrigger], 11);
    EXPECT_EQ(to.analog[kAnalogRightTrigger], 222);
    EXPECT_EQ(to.leftX, -5);
    EXPECT_EQ(to.leftY, 6);
    EXPECT_EQ(to.rightX, -32768);
    EXPECT_EQ(to.rightY, 32767);
  }
}

TEST_F(ControllersTest, MergeTakesTheLongerStickInSixtyFourBits) {
  GamepadState into = {};
  into.buttons = 0x01;
  into.analog[0] = 10;
  into.analog[1] = 200;
  // 32767 squared twice is 2147352578, which still fits an int32, while the other pad's sum is one
  // more than an int32 can hold. The two lengths therefore lie on either side of the overflow.
  into.leftX = 32767;
  into.leftY = 32767;
  // Each stick is compared on its own: the right stick stays with this pad (100 against 99)
  // although the left one is taken from the other. A stick moves over as a pair, never as x from
  // one pad and y from the other.
  into.rightX = 100;
  into.extras = kExtraW;
  GamepadState from = {};
  from.buttons = 0x10;
  from.analog[0] = 20;
  from.analog[1] = 100;
  // 2 x 32768 squared is 2^31: an int32 sum would turn negative and lose.
  from.leftX = -32768;
  from.leftY = -32768;
  from.rightX = 99;
  from.extras = kExtraV;
  // Buttons and extras are joined bit by bit, 0x01 and 0x10 giving 0x11, and each analog byte
  // keeps the larger value: 20 over 10 in the first, 200 over 100 in the second.
  MergePadState(&into, &from);
  EXPECT_EQ(into.buttons, 0x11);
  EXPECT_EQ(into.extras, kExtraW | kExtraV);
  EXPECT_EQ(into.analog[0], 20);
  EXPECT_EQ(into.analog[1], 200);
  EXPECT_EQ(into.leftX, -32768);
  EXPECT_EQ(into.leftY, -32768);
  EXPECT_EQ(into.rightX, 100) << "the shorter right stick stays";
}

TEST_F(ControllersTest, NeutralRule) {
  struct Case {
    uint16_t buttons;
    uint8_t analog;
    int16_t x, y, rightX;
    bool neutral;
  };
  // The first row puts the trigger and the left stick exactly on their limits, 100 and 20000
  // either way, and is still neutral; one more on any of them is not. It also holds the right
  // stick fully over, which does not count. The -32768 row matters because that value has no
  // positive counterpart in 16 bits.
  const Case cases[] = {
      {0, 100, 20000, -20000, 32767, true},
      {0, 101, 0, 0, 0, false},
      {1, 0, 0, 0, 0, false},
      {0, 0, 20001, 0, 0, false},
      {0, 0, 0, -20001, 0, false},
      {0, 0, -32768, 0, 0, false},
  };
  for (const Case& c : cases) {
    GamepadState s = {};
    s.buttons = c.buttons;
    s.analog[kAnalogRightTrigger] = c.analog;
    s.leftX = c.x;
    s.leftY = c.y;
    s.rightX = c.rightX;
    EXPECT_EQ(PadIsNeutral(s), c.neutral) << c.analog << " " << c.x << " " << c.y;
  }
}

TEST_F(ControllersTest, SharedAndAutoPortOne) {
  SetXInputPad(0, kXA);
  SetXInputPad(1, kXB);
  gHostSettings.controllers = kControllersShared;
  EXPECT_EQ(ReadPort(0, &state), 1u);
  EXPECT_EQ(state.analog[kAnalogA], 255);
  EXPECT_EQ(state.analog[kAnalogB], 255) << "port 0 merges every pad";
  EXPECT_EQ(ReadPort(1, &state), 0u) << "shared: port 1 has no pad even with two";
  EXPECT_EQ(ReadPort(2, &state), 0u);
  gHostSettings.controllers = kControllersAuto;
  EXPECT_EQ(ReadPort(1, &state), 1u) << "auto: port 1 with two pads connected";
  // With two pads connected port 1 exists but reads neutral, although both pads hold a button. In
  // this mode the number of pads decides whether the port is there, not whose input it carries.
  EXPECT_TRUE(PadIsNeutral(state));
  EXPECT_EQ(ReadPort(2, &state), 0u);
  EXPECT_EQ(ReadPort(4, &state), 0u);
  UnplugXInputPad(1);
  gFakeNow += kXInputRetryDelay;
  EXPECT_EQ(ReadPort(1, &state), 0u);
}

TEST_F(ControllersTest, SeparateModeAssignsByFirstPressAndFreesOnDisconnect) {
  gHostSettings.controllers = kControllersSeparate;
  // Connected with nothing pressed. Being plugged in earns no port, so user 1, which holds B,
  // becomes controller 1 in spite of its higher number.
  SetXInputPad(0, 0);
  SetXInputPad(1, kXB);
  ReadPort(0, &state);
  EXPECT_EQ(TakeTestLog(),
            (std::vector<std::string>{"INFO controllers: using xinput1_4.dll",
                                      "INFO controllers: Xbox controller is now controller 1"}));
  EXPECT_EQ(state.analog[kAnalogB], 255) << "the pad pressed first plays port 0";
  SetXInputPad(0, kXA);
  ReadPort(1, &state);
  EXPECT_EQ(TakeTestLog(), std::vector<std::string>{"INFO controllers: Xbox controller is now controller 2"});
  EXPECT_EQ(state.analog[kAnalogA], 255);
  EXPECT_EQ(state.analog[kAnalogB], 0);
  EXPECT_EQ(GetPadKind(1), kPadXbox);
  EXPECT_EQ(GetPadKind(2), kPadNone);

  UnplugXInputPad(1);
  EXPECT_EQ(ReadPort(0, &state), 1u) << "port 0 always has a pad";
  EXPECT_EQ(TakeTestLog(), std::vector<std::string>{"INFO controllers: controller 1 (Xbox) disconnected"});
  EXPECT_EQ(ReadPort(1, &state), 1u) << "the other pad keeps its port";
  // -1 means that no pad owns the port. Port 0 still answers 1 in that condition, so its return
  // value does not tell whether a pad is behind it.
  EXPECT_EQ(gControllers.portPad[0], -1);
  // Back, and pressed: the lowest free port.
  SetXInputPad(1, kXY);
  // User 1 failed when it was unplugged and is not asked again until the retry delay has passed.
  // Without this step the new press would go unseen.
  gFakeNow += kXInputRetryDelay;
  ReadPort(0, &state);
  EXPECT_EQ(TakeTestLog(), std::vector<std::string>{"INFO controllers: Xbox controller is now controller 1"});
  EXPECT_EQ(state.analog[kAnalogY], 255);
  EXPECT_EQ(ConnectedPadCount(), 2u);
}

TEST_F(ControllersTest, ADualSenseSeenTwiceIsAssignedOnce) {
  gHostSettings.controllers = kControllersSeparate;
  SetXInputPad(0, kXA);
  // Slot 0 is pad 4 in the core's tables: the four XInput users come first, then the DualSense
  // slots. It gets the same A press as user 0, as when one controller is reported both ways.
  DualSenseSlot& slot = gDualSenseSlots[0];
  slot.connected = 1;
  slot.stateCount = 1;
  slot.state.analog[kAnalogA] = 255;
  ReadPort(0, &state);
  ReadPort(0, &state);
  // Counts one line instead of comparing the log, which also holds the line naming the library.
  // Two reads with both buttons down must still give just one assignment.
  EXPECT_EQ(CountLogLines(TakeTestLog(), "INFO controllers: Xbox controller is now controller 1"), 1u);
  EXPECT_EQ(gControllers.padPort[4], -1) << "the same input through HID is the same controller";
  // The duplicate is only kept from getting a port; it is still counted as connected.
  EXPECT_EQ(ConnectedPadCount(), 2u);
  // Once it differs it is a pad of its own.
  slot.state.analog[kAnalogB] = 255;
  ReadPort(0, &state);
  EXPECT_EQ(TakeTestLog(), std::vector<std::string>{"INFO controllers: DualSense is now controller 2"});
  EXPECT_EQ(GetPadKind(1), kPadDualSense);
}

TEST_F(ControllersTest, AutoModeSwitchesAtHeadToHead) {
  gHostSettings.controllers = kControllersAuto;
  SetXInputPad(0, 0);
  SetXInputPad(2, kXA);
  ReadPort(0, &state);
  // Lets go of A before the mode changes. The core must remember pad 2 as the last one used even
  // when every pad is neutral, since that memory decides who becomes controller 1.
  SetXInputPad(2, 0);
  ReadPort(0, &state);
  EXPECT_EQ(gControllers.lastActivePad, 2);
  TakeTestLog();
  gFake.rumble.clear();
  gControllers.headToHead = 1;
  ReadPort(0, &state);
  EXPECT_EQ(
      TakeTestLog(),
      std::vector<std::string>{
          "INFO controllers: Head to Head: the Xbox controller is controller 1, the next pad pressed is controller 2"});
  // The switch stops the motors of all four XInput users in order, including users 1 and 3, which
  // have no pad. The list was cleared just before, so these calls come from the switch alone.
  EXPECT_EQ(gFake.rumble, (std::vector<RumbleCall>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}));
  EXPECT_EQ(gControllers.portPad[0], 2);
  SetXInputPad(0, kXB);
  EXPECT_EQ(ReadPort(1, &state), 1u);
  EXPECT_EQ(TakeTestLog(), std::vector<std::string>{"INFO controllers: Xbox controller is now controller 2"});
  EXPECT_EQ(state.analog[kAnalogB], 255);
  gControllers.headToHead = 0;
  ReadPort(0, &state);
  EXPECT_EQ(TakeTestLog(), std::vector<std::string>{"INFO controllers: every pad is player 1 again"});
  // Leaving Head to Head clears both ports at once, so neither pad keeps the number it had there.
  EXPECT_EQ(gControllers.portPad[0], -1);
  EXPECT_EQ(gControllers.portPad[1], -1);
}

TEST_F(ControllersTest, RumbleGoesToThePadBehindThePort) {
  SetXInputPad(1, kXA);
  ReadPort(0, &state);
  gFake.rumble.clear();
  SetRumble(0, 1000, 2000);
  SetRumble(1, 5, 5);  // shared: only port 0 has a pad
  SetRumble(4, 5, 5);
  EXPECT_EQ(gFake.rumble, (std::vector<RumbleCall>{{1, 1000, 2000}}));
  // Another pad is used: the one that rumbled stops.
  SetXInputPad(1, 0);
  SetXInputPad(3, kXB);
  gFakeNow += kXInputRetryDelay;  // user 3 failed at the first poll
  gFake.rumble.clear();
  ReadPort(0, &state);
  // Only the stop for user 1 is sent. The speeds set earlier do not move to user 3; it stays still
  // until the next SetRumble.
  EXPECT_EQ(gFake.rumble, (std::vector<RumbleCall>{{1, 0, 0}}));
  // A DualSense counts a change only when the speeds differ.
  gDualSenseSlots[2] = {};
  gDualSenseSlots[2].connected = 1;
  gDualSenseSlots[2].stateCount = 1;
  gDualSenseSlots[2].state.buttons = kButtonStart;
  // With user 3 released, the DualSense's Start is the only input left, which makes it the last
  // active pad and the target of port 0's rumble.
  SetXInputPad(3, 0);
  ReadPort(0, &state);
  // Taken after the read, so that a change made while the pads switch over is not counted with the
  // two SetRumble calls. Of those, the first raises the counter and the identical second does not.
  uint32_t count = gDualSenseSlots[2].changeCounter;
  SetRumble(0, 300, 400);
  SetRumble(0, 300, 400);
  EXPECT_EQ(gDualSenseSlots[2].changeCounter, count + 1);
  EXPECT_EQ(gDualSenseSlots[2].leftMotor, 300);
  EXPECT_EQ(gDualSenseSlots[2].rightMotor, 400);
  EXPECT_EQ(GetPadKind(kPortLastActive), kPadDualSense);
  EXPECT_EQ(GetPadKind(0), kPadDualSense);
  EXPECT_EQ(GetPadKind(1), kPadNone);
  EXPECT_EQ(GetPadKind(-1), kPadDualSense);
}

// ---- Keyboard and mouse ----

struct KeyCase {
  const char* name;
  uint32_t s;
  std::vector<uint32_t> keys;
  uint16_t buttons;
  int32_t analog;  // index at 255, -1 none
  int16_t leftX;
  uint8_t extras;
};

TEST_F(ControllersTest, KeyRulesByGameState) {
  const KeyCase cases[] = {
      {"D in a race", 0x20, {'D'}, 0, -1, 32767, 0},
      {"A in a race", 0x20, {'A'}, 0, -1, -32768, 0},
      {"A+D in a race", 0x20, {'A', 'D'}, 0, -1, 0, 0},
      {"A+D and up", 0x20, {'A', 'D', kKeyUp}, kButtonUp, -1, 0, 0},
      {"arrows in menus", 2, {kKeyLeft, kKeyDown}, kButtonLeft | kButtonDown, -1, 0, 0},
      {"D in menus", 2, {'D'}, 0, -1, 0, 0},
      {"W S Space Q E R V", 0x20, {'W', 'S', kKeySpace, 'Q', 'E', 'R', 'V'}, 0, -1, 0, 0xBF},
      {"Enter in a race", 0x20, {kKeyEnter}, 0, -1, 0, kExtraEscEnter},
      {"Esc in a race", 0x20, {kKeyEsc}, 0, -1, 0, kExtraEscEnter},
      {"Enter paused", 0x40, {kKeyEnter}, 0, kAnalogA, 0, 0},
      {"Enter in menus", 2, {kKeyEnter}, kButtonStart, -1, 0, 0},
      {"Alt+Enter", 2, {kKeyEnter, kKeyAlt}, 0, -1, 0, 0},
      {"Esc at 0x10", 0x10, {kKeyEsc}, kButtonStart, -1, 0, 0},
      {"Esc paused", 0x40, {kKeyEsc}, 0, kAnalogB, 0, 0},
      {"Tab", 2, {kKeyTab}, 0, kAnalogX, 0, 0},
      {"Delete without a name", 2, {kKeyDelete}, 0, -1, 0, 0},
      {"Backspace", 0x8000, {kKeyBackspace}, 0, kAnalogY, 0, 0},
      {"Space in menus", 0x2000, {kKeySpace}, kButtonStart, -1, 0, 0},
      {"Space on the title screen", 4, {kKeySpace}, kButtonStart, -1, 0, 0},
      {"Space paused", 0x40, {kKeySpace}, 0, -1, 0, 0},
      {"W in menus", 2, {'W'}, 0, -1, 0, 0},
  };
  for (const KeyCase& c : cases) {
    // Clears what the previous case left in the core. A kPadKeyboardMouse remaining in inputKind,
    // for instance, would fail "D in menus", which expects 0.
    ResetInputFakes();
    GamepadState s = {};
    KeySnapshot keys = {};
    for (uint32_t key : c.keys) SetKeyDown(&keys, key);
    ApplyKeyboardMouse(&s, keys, c.s, gFakeNow);
    EXPECT_EQ(s.buttons, c.buttons) << c.name;
    for (uint32_t i = 0; i < kAnalogCount; i++) EXPECT_EQ(s.analog[i], (int32_t)i == c.analog ? 255 : 0) << c.name;
    EXPECT_EQ(s.leftX, c.leftX) << c.name;
    EXPECT_EQ(s.extras, c.extras) << c.name;
    // The keyboard becomes the input kind only when a key changed the state. Pressing A and D
    // together cancels to 0 and so must leave the kind alone, even though two keys are down.
    bool changed = c.buttons != 0 || c.analog >= 0 || c.leftX != 0 || c.extras != 0;
    EXPECT_EQ(gWindowInput.inputKind.load(), changed ? kPadKeyboardMouse : 0u) << c.name;
  }
}

TEST_F(ControllersTest, TextEntryAndNamesChangeTheKeys) {
  KeySnapshot keys = {};
  SetKeyDown(&keys, kKeyEnter);
  SetKeyDown(&keys, kKeyBackspace);
  SetKeyDown(&keys, kKeySpace);
  SetKeyDown(&keys, kKeyTab);
  SetTextEntry(1);
  ApplyKeyboardMouse(&state, keys, 2, gFakeNow);
  EXPECT_EQ(state.buttons, 0) << "typing: no Enter, no Space";
  EXPECT_EQ(state.analog[kAnalogY], 0) << "typing: no Backspace";
  // Four keys are down and only Tab gets through. Without text entry Enter alone would already
  // give Start in this state.
  EXPECT_EQ(state.analog[kAnalogX], 255);
  SetTextEntry(0);
  gHostPageState.profilesMode.store(2);  // a name is typed: Delete stands for Tab
  state = {};
  keys = {};
  SetKeyDown(&keys, kKeyTab);
  ApplyKeyboardMouse(&state, keys, 2, gFakeNow);
  EXPECT_EQ(state.analog[kAnalogX], 0);
  // Tab is still down in this snapshot, so the X that now appears comes from Delete.
  SetKeyDown(&keys, kKeyDelete);
  ApplyKeyboardMouse(&state, keys, 2, gFakeNow);
  EXPECT_EQ(state.analog[kAnalogX], 255);
}

// The Profiles sign's mode and the save-name keyboard come from the host pages' own words: a name
// typed there makes Delete stand for Tab, and a click on the sign presses A.
TEST_F(ControllersTest, TheHostPagesWordsChangeTheKeysAndTheClick) {
  struct Case {
    uint32_t profilesMode;
    uint32_t keyboardOpen;
    bool typed;
  };
  // Modes 1, 2 and 4 count as typing a name, modes 3 and 5 do not, and an open save-name keyboard
  // counts by itself with the mode at 0.
  const Case cases[] = {
      {0, 0, false}, {1, 0, true}, {2, 0, true}, {3, 0, false}, {4, 0, true}, {5, 0, false}, {0, 1, true}};
  for (const Case& c : cases) {
    ResetInputFakes();
    gHostPageState.profilesMode.store(c.profilesMode);
    gHostPageState.saveNameKeyboardOpen.store(c.keyboardOpen);
    for (uint32_t key : {(uint32_t)kKeyTab, (uint32_t)kKeyDelete}) {
      KeySnapshot keys = {};
      SetKeyDown(&keys, key);
      GamepadState s = {};
      ApplyKeyboardMouse(&s, keys, 2, gFakeNow);
      // Each key is tried alone, and exactly one of the two may press X: Delete while a name is
      // typed, Tab otherwise. The other must do nothing.
      bool x = key == (c.typed ? (uint32_t)kKeyDelete : (uint32_t)kKeyTab);
      EXPECT_EQ(s.analog[kAnalogX], x ? 255 : 0) << c.profilesMode << " " << c.keyboardOpen << " key " << key;
    }
    // A click on a front-end menu: Start, or A while the sign shows.
    gFake.menuItem = -1;
    gWindowInput.leftClick.store(1);
    GamepadState s = {};
    ApplyKeyboardMouse(&s, KeySnapshot{}, 2, gFakeNow);
    // The click follows the sign's mode alone, not the typing rule above. Modes 3 and 5 give A
    // though no name is typed, and the last case gives Start though the save-name keyboard is
    // open.
    EXPECT_EQ(s.analog[kAnalogA], c.profilesMode != 0 ? 255 : 0) << c.profilesMode;
    EXPECT_EQ(s.buttons, c.profilesMode != 0 ? 0 : kButtonStart) << c.profilesMode;
  }
  gHostPageState.profilesMode.store(0);
  gHostPageState.saveNameKeyboardOpen.store(0);
}

TEST_F(ControllersTest, EscLatchHoldsAcrossAStateChange) {
  KeySnapshot esc = {};
  SetKeyDown(&esc, kKeyEsc);
  ApplyKeyboardMouse(&state, esc, 0x20, gFakeNow);
  EXPECT_EQ(state.extras, kExtraEscEnter);
  // Still held as the game pauses: the press belonged to the race.
  state = {};
  ApplyKeyboardMouse(&state, esc, 0x40, gFakeNow);
  EXPECT_EQ(state.analog[kAnalogB], 0);
  state = {};
  ApplyKeyboardMouse(&state, esc, 0x10, gFakeNow);
  EXPECT_EQ(state.buttons, kButtonStart) << "0x10 is the race's class again";
  state = {};
  // An empty snapshot is how the core learns of the release. The clock does not move between these
  // calls, so it is the missing key and not elapsed time that ends the latch.
  ApplyKeyboardMouse(&state, KeySnapshot{}, 0x40, gFakeNow);
  ApplyKeyboardMouse(&state, esc, 0x40, gFakeNow);
  EXPECT_EQ(state.analog[kAnalogB], 255) << "a new press after the release counts";
}

TEST_F(ControllersTest, NumberKeysSetTheTrafficWeightOncePerPress) {
  KeySnapshot keys = {};
  SetKeyDown(&keys, '3');
  for (int i = 0; i < 3; i++) ApplyKeyboardMouse(&state, keys, 0x20, gFakeNow);
  SetKeyDown(&keys, '7');
  ApplyKeyboardMouse(&state, keys, 0x20, gFakeNow);
  ApplyKeyboardMouse(&state, KeySnapshot{}, 0x20, gFakeNow);
  // The snapshot already holds both 3 and 7 from before, so this adds nothing. After the empty
  // snapshot both count as new presses, which is why the expected list ends in 3, 7 after the
  // first 3 and the first 7. Holding 3 over three calls gave only one entry.
  SetKeyDown(&keys, '3');
  ApplyKeyboardMouse(&state, keys, 0x20, gFakeNow);
  EXPECT_EQ(gFake.trafficWeights, (std::vector<uint32_t>{3, 7, 3, 7}));
}

TEST_F(ControllersTest, ClicksPressForTwelveHundredths) {
  struct Case {
    int32_t item;
    uint32_t s;
    uint32_t profiles;
    uint16_t buttons;
    int32_t analog;
  };
  const Case cases[] = {
      {2, 2, 0, 0, kAnalogX},
      {0, 0x20, 0, 0, kAnalogA},
      {3, 2, 0, 0, kAnalogY},
      {4, 2, 0, kButtonStart, -1},
      {-1, 2, 0, kButtonStart, -1},
      {-1, 4, 0, kButtonStart, -1},
      {-1, 0x40, 0, 0, kAnalogA},
      {-1, 2, 1, 0, kAnalogA},
  };
  for (const Case& c : cases) {
    ResetInputFakes();
    gFake.menuItem = c.item;
    gHostPageState.profilesMode.store(c.profiles);
    gWindowInput.leftClick.store(1);
    uint64_t start = gFakeNow;
    // The click is stored once, before the loop. The first call takes it and the core holds the
    // press by time: down at the start and one tick before kClickPressLength, up exactly on it.
    for (uint64_t at : {start, start + kClickPressLength - 1, start + kClickPressLength}) {
      GamepadState s = {};
      ApplyKeyboardMouse(&s, KeySnapshot{}, c.s, at);
      bool held = at < start + kClickPressLength;
      EXPECT_EQ(s.buttons, held ? c.buttons : 0) << c.item << " " << c.s;
      for (uint32_t i = 0; i < kAnalogCount; i++) {
        EXPECT_EQ(s.analog[i], held && (int32_t)i == c.analog ? 255 : 0) << c.item << " " << c.s;
      }
    }
    EXPECT_EQ(gWindowInput.leftClick.load(), 0u) << "the click is taken";
  }
  ResetInputFakes();
  gWindowInput.rightClick.store(1);
  ApplyKeyboardMouse(&state, KeySnapshot{}, 2, gFakeNow);
  EXPECT_EQ(state.analog[kAnalogB], 255);
}

TEST_F(ControllersTest, WheelStepsPulseTheDpad) {
  gWindowInput.wheelSteps.store(2);
  uint64_t start = gFakeNow;
  struct Step {
    uint64_t at;
    uint16_t buttons;
    int32_t pending;
  };
  // The rows must run in this order, since each call continues the pulse of the one before. The
  // first call takes one of the two steps and presses Up; the second step waits until
  // kWheelStepInterval, even though Up is released earlier, at kWheelPressLength.
  const Step steps[] = {
      {0, kButtonUp, 1},
      {kWheelPressLength - 1, kButtonUp, 1},
      {kWheelPressLength, 0, 1},
      {kWheelStepInterval - 1, 0, 1},
      {kWheelStepInterval, kButtonUp, 0},
      {kWheelStepInterval + kWheelPressLength, 0, 0},
  };
  for (const Step& step : steps) {
    GamepadState s = {};
    ApplyKeyboardMouse(&s, KeySnapshot{}, 2, start + step.at);
    EXPECT_EQ(s.buttons, step.buttons) << step.at;
    EXPECT_EQ(gWindowInput.wheelSteps.load(), step.pending) << step.at;
  }
  gWindowInput.wheelSteps.store(-1);
  // The last step was taken at one interval, so two intervals is the first moment at which another
  // may start. A negative count presses Down and is counted up towards 0.
  ApplyKeyboardMouse(&state, KeySnapshot{}, 2, start + 2 * kWheelStepInterval);
  EXPECT_EQ(state.buttons, kButtonDown);
  EXPECT_EQ(gWindowInput.wheelSteps.load(), 0);
}

TEST_F(ControllersTest, KeysCountOnlyOnPortZeroWithTheWindowInFront) {
  PressKeys({kKeyEnter});
  EXPECT_EQ(ReadPort(0, &state), 1u);
  EXPECT_EQ(state.buttons, kButtonStart);
  gHostSettings.controllers = kControllersSeparate;
  ReadPort(0, &state);
  EXPECT_EQ(state.buttons, kButtonStart) << "separate mode: port 0 still has the keyboard";
  EXPECT_EQ(ReadPort(1, &state), 0u);
  // The state still held Start from port 0's read, so this also shows that reading a port without
  // a pad clears the buttons.
  EXPECT_EQ(state.buttons, 0);
  gFake.windowInFront = 0;
  ReadPort(0, &state);
  EXPECT_EQ(state.buttons, 0) << "the window behind: no keys";
  // A pad in use brings the pad kind back and drops the wheel's pending steps.
  gFake.windowInFront = 1;
  gHostSettings.controllers = kControllersShared;
  gWindowInput.wheelSteps.store(3);
  SetXInputPad(2, kXA);
  // User 2 had no pad in the earlier reads, so it is asked again only after the retry delay.
  gFakeNow += kXInputRetryDelay;
  ReadPort(0, &state);
  EXPECT_EQ(gWindowInput.wheelSteps.load(), 0);
  // Start alone, without Up: the three wheel steps were dropped before they could press anything.
  EXPECT_EQ(state.buttons, kButtonStart);
  EXPECT_EQ(gWindowInput.inputKind.load(), kPadKeyboardMouse) << "Enter changed the state after the pad";
  PressKeys({});
  ReadPort(0, &state);
  // The pad still holds A, so once no key is down the kind goes back to the pad's.
  EXPECT_EQ(gWindowInput.inputKind.load(), kPadXbox);
}

}  // namespace

// ---- The DualSense slots ----

TEST_F(ControllersTest, ADualSenseIsOnUsbWhenSomeConnectedSlotIsNotOverBluetooth) {
  struct Slot {
    uint32_t connected, bluetooth;
  };
  struct Case {
    Slot slots[kDualSenseSlotCount];
    bool onUsb;
  } cases[] = {
      {{{0, 0}, {0, 0}, {0, 0}, {0, 0}}, false},
      {{{1, 0}, {0, 0}, {0, 0}, {0, 0}}, true},
      {{{1, 1}, {0, 0}, {0, 0}, {0, 0}}, false},
      {{{1, 1}, {0, 1}, {1, 1}, {1, 0}}, true},
      {{{0, 0}, {0, 0}, {0, 0}, {1, 0}}, true},
      {{{1, 1}, {1, 1}, {1, 1}, {1, 1}}, false},
  };
  // Both conditions must hold in the same slot. In the first row every slot is off Bluetooth but
  // none is connected, so the answer is no; in the fourth only the last slot, connected and not on
  // Bluetooth, makes it yes.
  for (const Case& c : cases) {
    for (uint32_t s = 0; s < kDualSenseSlotCount; s++) {
      gDualSenseSlots[s] = {};
      gDualSenseSlots[s].connected = c.slots[s].connected;
      gDualSenseSlots[s].bluetooth = c.slots[s].bluetooth;
    }
    EXPECT_EQ(DualSenseOnUsb(), c.onUsb) << (&c - cases);
  }
  // The slots are globals that outlive the test, and a connected one left behind would count as a
  // pad elsewhere.
  for (DualSenseSlot& slot : gDualSenseSlots) slot = {};
}
