// The pad pipeline and the input library's entry points over the fakes: presses, the host's own
// buttons, layouts, timed Start, packets, handles and memory units.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>

#include "game/game_addresses.h"
#include "graphics/direct3d/frame_pacing.h"
#include "input/pad_pipeline.h"
#include "input_fakes.h"
#include "menus/cheats.h"
#include "menus/page_openers.h"
#include "menus/mouse/click_regions.h"
#include "menus/mouse/mouse_clicks.h"
#include "menus/pages/host_page_state.h"
#include "runtime/host_options.h"
#include "runtime/settings.h"
#include "runtime/window_input.h"
#include "test_platform.h"

namespace {

// Pads are scripted in XInput's bits, but the game's view differs: A, B, X and Y come back as
// values in out.analog, not as bits in out.buttons.
enum : uint16_t { kXA = 0x1000, kXB = 0x2000, kXX = 0x4000, kXY = 0x8000, kXUp = 0x0001, kXStart = 0x0010 };
// Clock ticks in a millisecond, so one tick is 100 ns.
enum : uint64_t { kMs = 10000 };

class PadPipelineTest : public ::testing::Test {
 protected:
  // The fakes go first because the reset sets the clock that the press time base is taken from.
  // Taking the log last drops any earlier lines, so a test sees only its own.
  void SetUp() override {
    ResetInputFakes();
    TakePressTimeBase(gFakeNow);
    TakeTestLog();
  }
  uint32_t Open(uint32_t port) { return XInputOpen(GAME_DEVICE_TYPE_GAMEPAD, port, 0, 0); }
  // A read for the game a poll interval later.
  uint32_t Read(uint32_t handle) {
    // Without this step two reads would fall at the same clock time, and a newly scripted pad
    // might not be polled.
    gFakeNow += kPollInterval;
    return XpadGetState(handle, &out);
  }
  XINPUT_STATE out{};
};

// An option reads as port, colon, control, @, start and +length, in seconds. Ports are 1 to 4 in
// the text and 0 to 3 in the entry, and port 0 is used when none is given. An r or m before the
// start counts from the first race or the main menu, and a missing length gives 200 ms. Fractions
// below a millisecond are cut: 0.0015 becomes 1 and 1.2345 becomes 1234.
TEST_F(PadPipelineTest, PressOptionTable) {
  struct Case {
    const char* text;
    uint32_t stored;
    uint8_t port;
    uint16_t buttons;
    uint8_t index;
    uint8_t base;
    uint64_t start, length;
  };
  // An entry holds either a button bit with kPressNoIndex, or an index with no button bits: A is
  // 0, RT is 7 and RSDOWN is 11. The refused rows cover a port out of range, a missing time, an
  // unknown name, lower case, a shortened name and an empty one.
  const Case cases[] = {
      {"START@85", 1, 0, kButtonStart, kPressNoIndex, kBaseStart, 85000, 200},
      {"1:A@1+0.5", 1, 0, 0, 0, kBaseStart, 1000, 500},
      {"2:A@r3.5+0.25", 1, 1, 0, 0, kBaseFirstRace, 3500, 250},
      {"3:RSDOWN@m2", 1, 2, 0, 11, kBaseMainMenu, 2000, 200},
      {"4:L3@0.0015+1.2345", 1, 3, kButtonLeftThumb, kPressNoIndex, kBaseStart, 1, 1234},
      {"RT@7.1", 1, 0, 0, 7, kBaseStart, 7100, 200},
      {"5:A@1", 0, 0, 0, 0, 0, 0, 0},
      {"0:A@1", 0, 0, 0, 0, 0, 0, 0},
      {"START", 0, 0, 0, 0, 0, 0, 0},
      {"JUMP@1", 0, 0, 0, 0, 0, 0, 0},
      {"start@1", 0, 0, 0, 0, 0, 0, 0},
      {"STAR@1", 0, 0, 0, 0, 0, 0, 0},
      {"@1", 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Emptied for each row, so that a stored press is always entry 0 and a refused one leaves the
    // count at 0.
    ResetPadPipeline();
    EXPECT_EQ(ParsePressOption(c.text), c.stored) << c.text;
    ASSERT_EQ(gPadPipeline.pressCount, c.stored) << c.text;
    if (!c.stored) continue;
    const PressEntry& e = gPadPipeline.presses[0];
    EXPECT_EQ(e.port, c.port) << c.text;
    EXPECT_EQ(e.buttons, c.buttons) << c.text;
    EXPECT_EQ(e.index, c.index) << c.text;
    EXPECT_EQ(e.base, c.base) << c.text;
    EXPECT_EQ(e.startMs, c.start) << c.text;
    EXPECT_EQ(e.lengthMs, c.length) << c.text;
  }
  // The table takes 96 presses. One more is refused with 0 and the count stays as it was.
  ResetPadPipeline();
  for (int i = 0; i < 96; i++) ASSERT_EQ(ParsePressOption("A@1"), 1u);
  EXPECT_EQ(ParsePressOption("A@1"), 0u) << "the 97th";
  EXPECT_EQ(gPadPipeline.pressCount, 96u);
}

TEST_F(PadPipelineTest, RefusedPressesAreLogged) {
  const char* texts[] = {"A@1", "B1", "2:A@r2"};
  // The options are kept as text here and parsed only by TakePressOptions. B1 has no @, so it
  // costs one warning while the presses on either side of it are still stored.
  for (const char* text : texts) gHostOptions.presses[gHostOptions.pressCount++] = text;
  TakePressOptions();
  EXPECT_EQ(TakeTestLog(), std::vector<std::string>{"WARN bad --press B1 (use e.g. START@85)"});
  EXPECT_EQ(gPadPipeline.pressCount, 2u);
}

// A press covers its start but not its end: A at 1 s for 0.5 s is down at 1000 and 1499 ms and up
// at 1500. No pad is connected, so whatever the ports show comes from the presses alone.
TEST_F(PadPipelineTest, PressesHoldOnTheirPortFromTheirBase) {
  ParsePressOption("1:A@1+0.5");
  ParsePressOption("2:A@r3.5+0.25");
  ParsePressOption("1:RSLEFT@0.1+0.1");
  uint64_t start = gFakeNow;
  GamepadState s;
  struct Step {
    uint64_t ms;
    uint32_t state;
    uint8_t port0A, port1A;
    int16_t rightX;
  };
  // The first race begins at 2 s: port 1's press runs 5.5 s to 5.75 s.
  const Step steps[] = {
      {0, 2, 0, 0, 0},
      {100, 2, 0, 0, -32767},
      {199, 2, 0, 0, -32767},
      {200, 2, 0, 0, 0},
      {999, 2, 0, 0, 0},
      {1000, 2, 255, 0, 0},
      {1499, 2, 255, 0, 0},
      {1500, 2, 0, 0, 0},
      {2000, 0x20, 0, 0, 0},
      {5499, 0x40, 0, 0, 0},
      {5500, 0x40, 0, 255, 0},
      {5749, 2, 0, 255, 0},
      {5750, 0x20, 0, 0, 0},
  };
  for (const Step& step : steps) {
    // Set from the start rather than advanced, so each step falls on its exact millisecond. The
    // start equals the time base taken in SetUp.
    gFakeNow = start + step.ms * kMs;
    SetGameWord(GAME_STATE_WORD, step.state);
    EXPECT_EQ(ReadPadState(0, &s), 1u);
    EXPECT_EQ(s.analog[kAnalogA], step.port0A) << step.ms;
    EXPECT_EQ(s.rightX, step.rightX) << step.ms;
    EXPECT_EQ(ReadPadState(1, &s), 1u) << "a port with presses has a pad";
    EXPECT_EQ(s.analog[kAnalogA], step.port1A) << step.ms;
    // Port 2 has neither a press nor a pad, so it reports none.
    EXPECT_EQ(ReadPadState(2, &s), 0u);
  }
  // The base stays at the first 0x20, seen at 2000 ms: the state returns to 0x20 at 5750 without
  // moving it. A press already timed from it also goes on when the state leaves the race, as the
  // 5749 step shows.
  EXPECT_EQ(gPadPipeline.baseMs[kBaseFirstRace], 2000u);
  // None of the states 2, 0x20 and 0x40 sets the main menu's base.
  EXPECT_EQ(gPadPipeline.baseMs[kBaseMainMenu], 0u);
}

TEST_F(PadPipelineTest, PacketNumberCountsChangesOnly) {
  uint32_t handle = Open(0);
  // The log numbers controllers from 1, so port 0 is controller 1.
  EXPECT_EQ(TakeTestLog(), std::vector<std::string>{"INFO xinput: controller 1 opened"});
  SetXInputPad(0, 0);
  ASSERT_EQ(Read(handle), 0u);
  // Later numbers are compared with this one, so the test doesn't depend on where counting starts.
  uint32_t first = out.packetNumber;
  SetXInputPad(0, kXX);
  Read(handle);
  EXPECT_EQ(out.packetNumber, first + 1);
  EXPECT_EQ(out.analog[kAnalogX], 255);
  // The clock moves on each of these reads, which shows that the number follows the pad's content
  // and not the count of polls.
  for (int i = 0; i < 5; i++) Read(handle);
  EXPECT_EQ(out.packetNumber, first + 1) << "held: no change";
  SetXInputPad(0, 0);
  Read(handle);
  EXPECT_EQ(out.packetNumber, first + 2);
}

TEST_F(PadPipelineTest, DpadUpInARaceIsAScreenshot) {
  uint32_t handle = Open(0);
  SetXInputPad(0, kXUp);
  SetGameWord(GAME_STATE_WORD, 0x20);
  ASSERT_EQ(Read(handle), 0u);
  EXPECT_EQ(out.buttons, 0) << "the game never sees it in a race";
  // D-pad up is still held on this read. One log line and one request after two reads show that
  // only the press counts, not the holding.
  Read(handle);
  EXPECT_EQ(CountLogLines(TakeTestLog(), "INFO screenshot (D-pad up, controller 1)"), 1u);
  EXPECT_EQ(TakeScreenshotRequest(), 1u);
  // The button is held across the change of state. It now reaches the game, and no second request
  // is made because the first was already taken.
  SetGameWord(GAME_STATE_WORD, 2);
  Read(handle);
  EXPECT_EQ(out.buttons, kButtonUp) << "outside a race it passes";
  EXPECT_EQ(TakeScreenshotRequest(), 0u);
}

// The expected values are in analog index order: A, B, X, Y, black, white, left trigger, right
// trigger. In the first row RT at 200 becomes A, LT at 10 becomes B, the pad's A becomes Y and the
// left thumb gives white at 255. The two shoulder bits, 0x0100 and 0x0200, give nothing in Modern
// but black and white in Classic.
TEST_F(PadPipelineTest, LayoutsInARace) {
  struct Case {
    ControllerLayout layout;
    uint16_t xinputButtons;
    uint8_t lt, rt;
    std::vector<uint32_t> keys;
    uint8_t expect[8];
    uint16_t buttons;
  };
  // Classic's Y stays 0 although the pad's Y is down, because in a race that button is counted as
  // the camera button. The V key does the same, so its row expects nothing at all.
  const Case cases[] = {
      // Modern: RT accelerates, LT brakes, A looks back, the left thumb is WHITE.
      {kLayoutModern, kXA | kXX | 0x0040, 10, 200, {}, {200, 10, 255, 255, 0, 255, 0, 0}, 0},
      {kLayoutModern, 0x0200 | 0x0100, 0, 0, {}, {0, 0, 0, 0, 0, 0, 0, 0}, 0},
      {kLayoutClassic, kXA | kXB | kXX | kXY | 0x0300, 10, 200, {}, {255, 255, 255, 0, 255, 255, 10, 200}, 0},
      // Switch: the pad's B is the game's A.
      {kLayoutSwitch, kXB, 0, 0, {}, {255, 0, 0, 0, 0, 0, 0, 0}, 0},
      {kLayoutSwitch, kXA | kXX | 0x0200 | 0x0100, 9, 9, {}, {0, 255, 255, 255, 0, 255, 0, 0}, 0},
      // The keyboard's extras after the layout.
      {kLayoutModern, 0, 0, 0, {'W', 'Q', 'E', 'R'}, {255, 0, 0, 255, 0, 255, 0, 0}, kButtonBack},
      {kLayoutSwitch, 0, 0, 0, {'S', ' ', 0x0D}, {0, 255, 255, 0, 0, 0, 0, 0}, kButtonStart},
      {kLayoutClassic, 0, 0, 0, {'V'}, {0, 0, 0, 0, 0, 0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    // This puts the settings, the guest words and the pads back, so the layout and the race state
    // have to be set after it.
    ResetInputFakes();
    gHostSettings.controllerLayout = c.layout;
    gHostSettings.stickLook = 0;
    SetGameWord(GAME_STATE_WORD, 0x20);
    uint32_t handle = Open(0);
    SetXInputPad(0, c.xinputButtons);
    // The triggers follow SetXInputPad because that call clears them.
    gFake.pads[0].state.leftTrigger = c.lt;
    gFake.pads[0].state.rightTrigger = c.rt;
    gFake.keys = {};
    for (uint32_t key : c.keys) SetKeyDown(&gFake.keys, key);
    ASSERT_EQ(Read(handle), 0u);
    for (uint32_t i = 0; i < 8; i++) EXPECT_EQ(out.analog[i], c.expect[i]) << c.layout << " analog " << i;
    EXPECT_EQ(out.buttons, c.buttons) << c.layout;
  }
}

// Four reads give two lines: the first neutral read and the repeated press log nothing. The values
// are those after the layout, so the pad's B shows as A255 in Switch, and the buttons are printed
// in hex.
TEST_F(PadPipelineTest, LayoutTestLinesOnChange) {
  gHostOptions.layoutTest = 1;
  gHostSettings.controllerLayout = kLayoutSwitch;
  SetGameWord(GAME_STATE_WORD, 0x20);
  uint32_t handle = Open(0);
  SetXInputPad(0, 0);
  Read(handle);
  SetXInputPad(0, kXB | 0x0020);
  Read(handle);
  Read(handle);
  SetXInputPad(0, 0);
  Read(handle);
  std::vector<std::string> lines;
  for (const std::string& line : TakeTestLog()) {
    // Opening the port and finding the library log lines too, so only the layout's are kept.
    if (line.find("layout test") != std::string::npos) lines.push_back(line);
  }
  EXPECT_EQ(lines,
            (std::vector<std::string>{"INFO layout test: buttons 20 analog A255 B0 X0 Y0 Bk0 Wh0 LT0 RT0",
                                      "INFO layout test: buttons 00 analog A0 B0 X0 Y0 Bk0 Wh0 LT0 RT0"}));
}

// Start pressed in state 0x10 reaches the game at once and is also remembered. It is sent again
// when the state becomes 0x20, even though the pad has let go by then.
TEST_F(PadPipelineTest, StartInTheFlyByIsTimedIntoTheRace) {
  uint32_t handle = Open(0);
  SetGameWord(GAME_STATE_WORD, 0x10);
  SetXInputPad(0, kXStart);
  Read(handle);
  EXPECT_EQ(out.buttons, kButtonStart);
  SetXInputPad(0, 0);
  Read(handle);
  EXPECT_EQ(gPadPipeline.timedStartPending, 1u);
  SetGameWord(GAME_STATE_WORD, 0x20);
  Read(handle);
  uint64_t start = gFakeNow;
  EXPECT_EQ(out.buttons, kButtonStart);
  // The repeat lasts 1500000 ticks, or 150 ms, from the read that began it. The clock is set by
  // hand because Read would add a poll interval and miss the last tick.
  gFakeNow = start + 1500000 - 1;
  XpadGetState(handle, &out);
  EXPECT_EQ(out.buttons, kButtonStart);
  gFakeNow = start + 1500000;
  XpadGetState(handle, &out);
  EXPECT_EQ(out.buttons, 0);
  // Pending outside 0x10 and 0x20 is dropped.
  SetGameWord(GAME_STATE_WORD, 0x10);
  // Start is pressed in 0x10 again, but the next read sees state 2 and drops it, so the race that
  // follows gets no Start.
  SetXInputPad(0, kXStart);
  Read(handle);
  SetGameWord(GAME_STATE_WORD, 2);
  Read(handle);
  SetGameWord(GAME_STATE_WORD, 0x20);
  SetXInputPad(0, 0);
  Read(handle);
  EXPECT_EQ(out.buttons, 0);
}

TEST_F(PadPipelineTest, CameraButtonAndStickLookOnPortZero) {
  uint32_t handle = Open(0);
  SetGameWord(GAME_STATE_WORD, 0x20);
  gHostSettings.controllerLayout = kLayoutClassic;
  SetXInputPad(0, kXY);
  gFake.pads[0].state.rightX = 1234;
  gFake.pads[0].state.rightY = -77;
  Read(handle);
  // Y is still down on this second read, yet the camera count stays at 1 because only a new press
  // is counted.
  Read(handle);
  EXPECT_EQ(gCameraButtonCount.load(), 1u);
  // The right stick is moved into lookX and lookY, and the game then sees it centred.
  EXPECT_EQ(gPadPipeline.lookX, 1234);
  EXPECT_EQ(gPadPipeline.lookY, -77);
  EXPECT_EQ(out.rightX, 0);
  EXPECT_EQ(out.rightY, 0);
  // Y has to be released first, so that the V key counts as a fresh press and brings the total to
  // 2.
  SetXInputPad(0, 0);
  Read(handle);
  PressKeys({'V'});
  Read(handle);
  EXPECT_EQ(gCameraButtonCount.load(), 2u);
  // While this is set, an A held on the pad is kept from the game.
  gPadPipeline.suppressA = 1;
  PressKeys({});
  SetXInputPad(0, kXA);
  Read(handle);
  EXPECT_EQ(out.analog[kAnalogA], 0);
}

// The pages from Cheats to Changelog take the pad from port 0 only, while the Profiles pages and
// the host keyboard take it from all four ports. A port that is taken still answers as connected,
// but with a neutral pad.
TEST_F(PadPipelineTest, HostPagesTakeThePadByPageWord) {
  struct Case {
    const char* name;
    PageWord HostPageState::*word;
    uint32_t value;
    bool passes[4];  // the game sees each port's A
  };
  const Case cases[] = {
      {"nothing open", nullptr, 0, {true, true, true, true}},
      {"Cheats", &HostPageState::cheatsOpen, 1, {false, true, true, true}},
      {"Difficulty", &HostPageState::difficultyOpen, 1, {false, true, true, true}},
      {"save-location sign", &HostPageState::saveLocationSignOpen, 2, {false, true, true, true}},
      {"Changelog", &HostPageState::changelogOpen, 1, {false, true, true, true}},
      {"Profiles: choose", &HostPageState::profilesMode, 1, {false, false, false, false}},
      {"Profiles: player 2 chooses", &HostPageState::profilesMode, 3, {false, false, false, false}},
      {"Profiles: Welcome", &HostPageState::profilesMode, 6, {false, false, false, false}},
      {"host keyboard", &HostPageState::saveNameKeyboardOpen, 1, {false, false, false, false}},
      {"the host Controls page covers the game's own", &HostPageState::controlsPageOpen, 1, {true, true, true, true}},
  };
  for (const Case& c : cases) {
    ResetInputFakes();
    TakePressTimeBase(gFakeNow);
    // Separate controllers give each port its own pad, without which the four columns could not be
    // told apart.
    gHostSettings.controllers = kControllersSeparate;
    uint32_t handles[4];
    for (uint32_t port = 0; port < 4; port++) {
      handles[port] = Open(port);
      SetXInputPad(port, kXA | (uint16_t)(1u << port));  // not the same pad seen twice
    }
    ASSERT_EQ(Read(handles[0]), 0u);  // the first poll gives pad p port p
    // The page opens only after the first poll has matched pads to ports. The first row has no
    // word and shows the ports with nothing open.
    if (c.word != nullptr) (gHostPageState.*c.word).store(c.value);
    for (uint32_t port = 0; port < 4; port++) {
      ASSERT_EQ(Read(handles[port]), 0u) << c.name << " port " << port;
      XINPUT_STATE neutral{};
      // The packet number is copied in because it may have moved. The rest must match a zeroed
      // state byte for byte, which also catches D-pad bits leaking through.
      neutral.packetNumber = out.packetNumber;
      EXPECT_EQ(out.analog[kAnalogA], c.passes[port] ? 255 : 0) << c.name << " port " << port;
      if (!c.passes[port]) EXPECT_EQ(memcmp(&out, &neutral, sizeof(out)), 0) << c.name << ": all zero";
    }
  }
}

TEST_F(PadPipelineTest, AnOpenPageReadsThePadTheGameGetsNone) {
  uint32_t handle = Open(0);
  SetXInputPad(0, 0);
  ASSERT_EQ(Read(handle), 0u);
  gHostPageState.hostPagesReady = 1;
  OpenCheatsPage();
  // The neutral entries release the pad between presses. Down moves from row 0 to row 1 and Start
  // ticks that row, which gives bit 1.
  const uint16_t presses[] = {0x0002 /* down */, 0, kXStart, 0};
  for (uint16_t buttons : presses) {
    SetXInputPad(0, buttons);
    ASSERT_EQ(Read(handle), 0u);
    EXPECT_EQ(out.buttons, 0) << "the page has the pad";
  }
  EXPECT_EQ(gHostPageState.cheatsRow.load(), 1u);
  EXPECT_EQ(gHostPageState.tickedCheats.load(), 1u << 1) << "Night";
  SetTickedCheats(0);
  gHostPageState.cheatsOpen = 0;
  gHostPageState.hostPagesReady = 0;
}

// Four ports exist, so port 4 gets no handle, and neither does a memory unit opened this way. A
// value counts as a handle only if it is exactly one of the library's own records, so a good
// handle plus 4 is refused as well.
TEST_F(PadPipelineTest, HandlesAreTheFourRecordsOnly) {
  uint32_t handle = Open(2);
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(XInputOpen(GAME_DEVICE_TYPE_GAMEPAD, 4, 0, 0), 0u);
  EXPECT_EQ(XInputOpen(GAME_DEVICE_TYPE_MEMORY_UNIT, 0, 0, 0), 0u);
  // A record that carries the magic but is none of the four is not a handle.
  static PadHandle forged = {kPadHandleMagic, 0, 0, {}};
  uint32_t fake = (uint32_t)(uintptr_t)&forged;
  EXPECT_EQ(XpadGetState(fake, &out), kDeviceNotConnected);
  EXPECT_EQ(XpadGetState(0, &out), kDeviceNotConnected);
  EXPECT_EQ(XpadGetState(handle + 4, &out), kDeviceNotConnected);
  uint8_t feedback[72] = {};
  EXPECT_EQ(XpadSetState(fake, feedback), kDeviceNotConnected);
  // Closing a value that is not a handle must not write to it, which the magic below confirms.
  XInputClose(fake);
  EXPECT_EQ(forged.magic, kPadHandleMagic) << "a forged record is left alone";
  // With separate controllers a port answers only for its own pad, and none is connected for port
  // 2. The handle itself is still open here.
  gHostSettings.controllers = kControllersSeparate;
  EXPECT_EQ(Read(handle), kDeviceNotConnected) << "a port without a pad";
  XInputClose(handle);
  EXPECT_EQ(Read(handle), kDeviceNotConnected) << "closed";
}

TEST_F(PadPipelineTest, RumbleThroughTheGamesFeedback) {
  uint32_t handle = Open(0);
  // Only pad 1 is connected, and port 0 picks it up. The rumble expected below therefore names
  // user 1, not the port.
  SetXInputPad(1, kXA);
  Read(handle);
  // Drops whatever was recorded before the calls under test.
  gFake.rumble.clear();
  uint8_t feedback[72];
  // Filled with a marker so the test can tell which bytes the call writes: the four status bytes
  // become 0 and the fifth keeps 0xEE.
  memset(feedback, 0xEE, sizeof(feedback));
  uint16_t left = 0x1234, right = 0xABCD;
  // The motor speeds are two 16-bit values, left at byte 66 and right at byte 68.
  memcpy(feedback + 66, &left, 2);
  memcpy(feedback + 68, &right, 2);
  EXPECT_EQ(XpadSetState(handle, feedback), kIoPending);
  EXPECT_EQ(feedback[0] | feedback[1] | feedback[2] | feedback[3], 0) << "its status";
  EXPECT_EQ(feedback[4], 0xEE);
  // With rumble off the call still reaches the pad, but with both motors at 0. Closing the handle
  // sends a second stop, hence two zero entries.
  gHostSettings.rumble = 0;
  XpadSetState(handle, feedback);
  XInputClose(handle);
  EXPECT_EQ(gFake.rumble, (std::vector<RumbleCall>{{1, 0x1234, 0xABCD}, {1, 0, 0}, {1, 0, 0}}));
}

TEST_F(PadPipelineTest, DevicesAndTheirChanges) {
  gHostSettings.controllers = kControllersSeparate;
  // The result is a bit mask of ports. Port 0 is listed even with no pad connected, and the second
  // call adds no log line because nothing changed.
  EXPECT_EQ(XGetDevices(GAME_DEVICE_TYPE_GAMEPAD), 1u);
  EXPECT_EQ(XGetDevices(GAME_DEVICE_TYPE_GAMEPAD), 1u);
  SetXInputPad(0, kXA);
  SetXInputPad(1, kXB);
  // An absent pad is not tried again until this delay has passed, so without the step the new pads
  // would stay unseen.
  gFakeNow += kXInputRetryDelay;
  EXPECT_EQ(XGetDevices(GAME_DEVICE_TYPE_GAMEPAD), 3u);
  std::vector<std::string> lines;
  for (const std::string& line : TakeTestLog()) {
    if (line.find("xinput:") != std::string::npos) lines.push_back(line);
  }
  EXPECT_EQ(
      lines,
      (std::vector<std::string>{"INFO xinput: controllers connected: 1 ", "INFO xinput: controllers connected: 1 2 "}));
  uint32_t in = 9, gone = 9;
  // Pad 1 is bit 1, so it shows as 2 in the mask of removed devices. The second call finds no
  // change and writes 0 to both masks.
  UnplugXInputPad(1);
  gFakeNow += kPollInterval;
  EXPECT_EQ(XGetDeviceChanges(GAME_DEVICE_TYPE_GAMEPAD, &in, &gone), 1u);
  EXPECT_EQ(in, 0u);
  EXPECT_EQ(gone, 2u);
  EXPECT_EQ(XGetDeviceChanges(GAME_DEVICE_TYPE_GAMEPAD, &in, &gone), 0u);
  EXPECT_EQ(in | gone, 0u);
  // An unknown device type has no devices and no changes.
  EXPECT_EQ(XGetDevices(0x1234), 0u);
  EXPECT_EQ(XGetDeviceChanges(0x1234, &in, &gone), 0u);
}

// The reset cleared the memory unit links, so no unit exists. A refused call leaves the caller's
// letter and name buffer as they were.
TEST_F(PadPipelineTest, NoMemoryUnitsYet) {
  char letter = 'x';
  EXPECT_EQ(XGetDevices(GAME_DEVICE_TYPE_MEMORY_UNIT), 0u);
  EXPECT_EQ(XMountMU(0, 0, &letter), kDeviceNotConnected);
  EXPECT_EQ(letter, 'x');
  uint16_t name[4] = {7, 7, 7, 7};
  EXPECT_EQ(XMUNameFromDriveLetter('F', name, 4), kNoSuchUnit);
  EXPECT_EQ(name[0], 7);
  SetGameWord(GAME_MOUNTED_UNITS, 0x10);
  // Units count as port times 2 plus slot, from 0: port 4 slot 0 gives 8, one past the last, while
  // port 3 slot 1 gives 7, the eighth. Both calls return 0.
  EXPECT_EQ(XUnmountMU(4, 0), 0u);
  EXPECT_EQ(GameWord(GAME_MOUNTED_UNITS), 0x10u) << "past the eighth unit the word stays";
  EXPECT_EQ(XUnmountMU(3, 1), 0u);
  EXPECT_EQ(GameWord(GAME_MOUNTED_UNITS), 0u) << "port 3's second slot is the eighth";
}

// The room includes the closing zero: 4 units hold "Clo" and a zero, and the 11 letters of the
// full name need 12. With no room at all nothing is written, yet the call still returns 0.
TEST_F(PadPipelineTest, UnitNamesAreCutToTheirRoom) {
  gMemoryUnitLinks.name = [](char letter) -> const char* { return letter == 'G' ? "Cloud saves" : nullptr; };
  struct Case {
    uint32_t chars;
    const char16_t* expect;  // the first chars + 1 units, the last one the untouched canary
  };
  const Case cases[] = {
      {0, u"\x7777"},
      {1, u"\0\x7777"},
      {4, u"Clo\0\x7777"},
      {12, u"Cloud saves\0\x7777"},
      {20, u"Cloud saves\0\x7777"},
  };
  for (const Case& c : cases) {
    uint16_t buffer[24];
    for (uint16_t& unit : buffer) unit = 0x7777;
    EXPECT_EQ(XMUNameFromDriveLetter('G', buffer, c.chars), 0u);
    // At most 12 units are written, however large the room. The loop runs one unit further to
    // check that the canary behind them is intact.
    uint32_t length = c.chars < 12 ? c.chars : 12;
    for (uint32_t i = 0; i <= length; i++) EXPECT_EQ(buffer[i], (uint16_t)c.expect[i]) << c.chars << " at " << i;
  }
  // An unknown letter is refused before the buffer is used, so a null buffer will do here.
  EXPECT_EQ(XMUNameFromDriveLetter('H', nullptr, 0), kNoSuchUnit);
}

// Each line appears when a word changes, not on each read, so the second read in state 2 adds
// nothing. When mode and state change together the mode's line comes first. States are printed in
// hex.
TEST_F(PadPipelineTest, GameStateAndHeadToHeadLines) {
  SetGameWord(GAME_STATE_WORD, 2);
  GamepadState s;
  ReadPadState(0, &s);
  ReadPadState(0, &s);
  SetGameWord(GAME_MODE_WORD, 4);
  SetGameWord(GAME_STATE_WORD, 0x10);
  ReadPadState(0, &s);
  SetGameWord(GAME_MODE_WORD, 1);
  ReadPadState(0, &s);
  EXPECT_EQ(TakeTestLog(),
            (std::vector<std::string>{"INFO game: state 2",
                                      "INFO controllers: using xinput1_4.dll",
                                      "INFO game: Head to Head chosen",
                                      "INFO game: state 10",
                                      "INFO game: a one-player mode chosen"}));
  // Two reads saw state 0x10, but it was entered once.
  EXPECT_EQ(gPadPipeline.flyByEntries, 1u);
  EXPECT_EQ(gControllers.headToHead, 0u);
}

TEST_F(PadPipelineTest, LogoSkipPress) {
  struct Case {
    uint16_t buttons;
    uint8_t rt;
    uint32_t pressed;
  };
  // A, X and Start count as a press and B does not. The right trigger does not count even at 255,
  // although Modern turns it into A during a race.
  const Case cases[] = {{0, 0, 0}, {kXA, 0, 1}, {kXX, 0, 1}, {kXStart, 0, 1}, {kXB, 0, 0}, {0, 255, 0}};
  for (const Case& c : cases) {
    ResetInputFakes();
    SetXInputPad(0, c.buttons);
    gFake.pads[0].state.rightTrigger = c.rt;
    EXPECT_EQ(SkipLogosPressed(), c.pressed) << std::hex << c.buttons;
  }
}

// The frame end's logo skip over the pad that SkipLogosPressed reads.
TEST_F(PadPipelineTest, FrameEndSkipsTheStartUpLogos) {
  struct Case {
    LogosChoice logos;
    uint16_t buttons;  // pad 0's, XInput bits
    uint32_t running;  // the game's logo timer runs
    uint32_t timer, expected;
    bool skipped;
  };
  // Skippable and Skip raise the timer to 0x1DE2 and None raises it to 0x1F40. A timer already
  // past its mark is never pulled back, so 0x1DE3 and 0x1F41 stay. If the timer is not running it
  // is left alone, but the skip is still noted and logged.
  const Case cases[] = {
      {kLogosOriginal, kXA, 1, 0x100, 0x100, false},
      {kLogosSkippable, 0, 1, 0x100, 0x100, false},
      {kLogosSkippable, kXB, 1, 0x100, 0x100, false},
      {kLogosSkippable, kXA, 1, 0x100, 0x1DE2, true},
      {kLogosSkippable, kXStart, 1, 0x1DE1, 0x1DE2, true},
      {kLogosSkippable, kXX, 1, 0x1DE3, 0x1DE3, true},
      {kLogosSkip, 0, 1, 0x100, 0x1DE2, true},
      {kLogosSkip, 0, 0, 0x100, 0x100, true},
      {kLogosNone, 0, 1, 0x100, 0x1F40, true},
      {kLogosNone, 0, 1, 0x1F3F, 0x1F40, true},
      {kLogosNone, 0, 1, 0x1F41, 0x1F41, true},
  };
  for (const Case& c : cases) {
    ResetInputFakes();
    // ResetInputFakes doesn't touch this flag, and a skip left from the row before would carry
    // into this one.
    gLogosSkipped = 0;
    gHostSettings.logos = c.logos;
    SetGameWord(GAME_STATE_WORD, 0x2000);
    SetGameWord(GAME_LOGO_TIMER_RUNNING, c.running);
    SetGameWord(GAME_LOGO_TIMER, c.timer);
    SetXInputPad(0, c.buttons);
    // Emptied just before the call, so the count below covers this row alone.
    TakeTestLog();
    SkipStartUpLogos();
    EXPECT_EQ(GameWord(GAME_LOGO_TIMER), c.expected) << c.logos << " " << std::hex << c.buttons << " " << c.timer;
    EXPECT_EQ(gLogosSkipped != 0, c.skipped) << c.logos << " " << std::hex << c.buttons;
    std::vector<std::string> log = TakeTestLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "INFO start-up logos skipped"), c.skipped ? 1 : 0) << c.logos;
  }

  // A press skips every logo that follows, without being held; leaving the logos' state ends it.
  ResetInputFakes();
  gLogosSkipped = 0;
  gHostSettings.logos = kLogosSkippable;
  SetGameWord(GAME_STATE_WORD, 0x2000);
  SetGameWord(GAME_LOGO_TIMER_RUNNING, 1);
  SetXInputPad(0, kXA);
  SkipStartUpLogos();
  SetXInputPad(0, 0);
  // Moves past the poll interval so that the pad is read again and its release is seen.
  gFakeNow += kPollInterval;
  SetGameWord(GAME_LOGO_TIMER, 0);  // the next logo
  SkipStartUpLogos();
  EXPECT_EQ(GameWord(GAME_LOGO_TIMER), 0x1DE2u);
  // Drops the line logged by the first skip, so the final count of 0 speaks for the second visit
  // only.
  TakeTestLog();
  // Any state but the logos' 0x2000 will do here, as long as a frame end runs in it: that call is
  // what clears the flag.
  SetGameWord(GAME_STATE_WORD, 2);
  SkipStartUpLogos();
  EXPECT_EQ(gLogosSkipped, 0);
  SetGameWord(GAME_STATE_WORD, 0x2000);
  SetGameWord(GAME_LOGO_TIMER, 0);
  gFakeNow += kPollInterval;
  SkipStartUpLogos();
  EXPECT_EQ(GameWord(GAME_LOGO_TIMER), 0u) << "back in the logos without a press";
  std::vector<std::string> log = TakeTestLog();
  EXPECT_EQ(std::count(log.begin(), log.end(), "INFO start-up logos skipped"), 0);
}

TEST_F(PadPipelineTest, ThePadReadOfPortZeroLooksAtThePointerFirst) {
  uint32_t first = Open(0), second = Open(1);
  // A marker value: the region writes 4 here when it is clicked, so 9 means that no click was
  // taken.
  uint32_t row = 9;
  ResetClickRegions();
  AddClickRegion(100, 100, 200, 200, &row, 4);
  // Regions have to be published after they are added and before the read that looks for them.
  PublishClickRegions();
  // Forgets any earlier pointer state, so the press set below is seen as a new click.
  gMouseClickWatch = {};
  gTestMenuPointer = {150, 150, 1, 1};
  // Port 1 is read first, while the click is still waiting. After port 0 had taken it, this check
  // would prove nothing.
  Read(second);
  EXPECT_EQ(row, 9u) << "port 1 leaves the pointer alone";
  // Port 0 looks even without a pad: the pointer is the keyboard and mouse player's.
  Read(first);
  EXPECT_EQ(row, 4u);
  // The regions, the pointer and the click watch are not part of ResetInputFakes, so they are put
  // back here for the tests that follow.
  ResetClickRegions();
  PublishClickRegions();
  gTestMenuPointer = {-1, -1, 0, 0};
  gMouseClickWatch = {};
}

}  // namespace
