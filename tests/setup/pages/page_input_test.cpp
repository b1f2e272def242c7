// The focus and the actions by keys, pads and the mouse, the page opened, and the pads' repeat on a
// clock the test moves.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "page_test_support.h"
#include "pages/page_controls.h"
#include "pages/page_input.h"
#include "text/text_drawing.h"

namespace {

// Zeroes the whole state first, so a test begins with no source chosen, both checkboxes off and
// clock and focus time at 0. The install folder is filled in because the OpenPage cases expect an
// empty one to keep the focus off page 5's Install; the row that needs it empty clears it again.
SetupState StateOn(int page, int focus) {
  SetupState state = {};
  state.page = page;
  state.focus = focus;
  // The same unknown fraction that InitSetupState is expected to give; zeroing alone would leave
  // 0, a real amount of progress.
  state.task.fraction = -1;
  snprintf(state.installFolder, sizeof(state.installFolder), "%s", "C:\\Games\\The Quimbles Kerbwick");
  return state;
}

TEST(NavigateControls, KeysAndPadsMoveTheFocusAndActivate) {
  struct Case {
    const char* name;
    int page, focus, code;
    int result, focusAfter;
    // The defaults let most rows end at focusAfter. The row for the stopped page 2 has to write
    // out the false for sourceValid to reach stopPressed.
    bool sourceValid = false;
    bool stopPressed = false;
  };
  // Page 1 has controls 0 to 4, so Tab from 4 wraps to 0 and Shift+Tab from 0 wraps to 4. A focus
  // of 40 counts as 0 before the step and lands on 1, while Enter with a focus of 9 does nothing
  // and leaves the 9 in place.
  const Case cases[] = {
      // Back: stop on the progress page, the first page again after a failure, else close.
      {"Esc on page 2 stops", 2, 0, kNavigateBack, kActionStop, 0},
      {"Esc on page 4 goes back", 4, 0, kNavigateBack, kActionBackToStart, 0},
      {"Esc on page 0 closes", 0, 0, kNavigateBack, kActionClose, 0},
      {"Esc on page 1 closes", 1, 2, kNavigateBack, kActionClose, 2},
      {"Esc on page 6 closes", 6, 0, kNavigateBack, kActionClose, 0},
      {"Esc on page 7 closes", 7, 0, kNavigateBack, kActionClose, 0},
      // Down and Tab step on; page 0's Install is disabled without a source and is passed over.
      {"down on page 1", 1, 0, kNavigateDown, kActionFocusMoved, 1},
      {"Tab on page 1", 1, 3, kNavigateNext, kActionFocusMoved, 4},
      {"Tab wraps on page 1", 1, 4, kNavigateNext, kActionFocusMoved, 0},
      {"Shift+Tab wraps back", 1, 0, kNavigatePrevious, kActionFocusMoved, 4},
      {"up on page 1", 1, 2, kNavigateUp, kActionFocusMoved, 1},
      {"Tab passes the disabled Install", 0, 1, kNavigateNext, kActionFocusMoved, 3},
      {"Shift+Tab passes it back", 0, 3, kNavigatePrevious, kActionFocusMoved, 1},
      {"Tab reaches Install when valid", 0, 1, kNavigateNext, kActionFocusMoved, 2, true},
      {"a focus out of range steps from 0", 1, 40, kNavigateDown, kActionFocusMoved, 1},
      {"the only enabled control stays", 2, 0, kNavigateDown, kActionNone, 0},
      {"nothing enabled on page 2 once stopped", 2, 0, kNavigateDown, kActionNone, 0, false, true},
      // Left and right only within the same row (6 units of y).
      {"right on page 0's top row", 0, 0, kNavigateRight, kActionFocusMoved, 1},
      {"left on page 0's top row", 0, 1, kNavigateLeft, kActionFocusMoved, 0},
      {"nothing right of the row's end", 0, 1, kNavigateRight, kActionNone, 1},
      {"left of Quit only the disabled Install", 0, 3, kNavigateLeft, kActionNone, 3},
      {"right on page 1's bottom row", 1, 3, kNavigateRight, kActionFocusMoved, 4},
      {"not between rows on page 1", 1, 0, kNavigateRight, kActionNone, 0},
      {"page 5: Game folder to Disc image", 5, 1, kNavigateRight, kActionFocusMoved, 2},
      {"page 5: Change is on no button's row", 5, 0, kNavigateLeft, kActionNone, 0},
      // Activate: the control's action; nothing for a disabled one.
      {"Enter on Play", 1, 0, kNavigateActivate, kActionPlay, 0},
      {"Enter on Quit", 0, 3, kNavigateActivate, kActionClose, 3},
      {"Enter on the disabled Install", 0, 2, kNavigateActivate, kActionNone, 2},
      {"Enter on page 5's Change", 5, 0, kNavigateActivate, kActionChooseInstallFolder, 0},
      {"Enter with the focus out of range", 1, 9, kNavigateActivate, kActionNone, 9},
  };
  for (const Case& c : cases) {
    SetupState state = StateOn(c.page, c.focus);
    // Has to be set before the call: on page 0 the validity decides whether control 2, Install, is
    // enabled. Tab from 1 then stops at 2 instead of going on to 3.
    state.sourceValidity = c.sourceValid ? kSourceValid : kSourceNothing;
    if (c.stopPressed) StoreWord(state.task.stopRequested, 1);
    // Two different times, so that the last check can tell a pulse restarted at the clock (5) from
    // one left alone (1).
    state.clock = 5.0f;
    state.focusTime = 1.0f;
    EXPECT_EQ(NavigateControls(&state, c.code), c.result) << c.name;
    EXPECT_EQ(state.focus, c.focusAfter) << c.name;
    // A new focus restarts the pulse; anything else leaves its time.
    EXPECT_EQ(state.focusTime, c.focus != c.focusAfter ? 5.0f : 1.0f) << c.name;
  }
}

// Page 99 has no controls, so a step has nowhere to land and Enter nothing to activate; Back still
// has to close.
TEST(NavigateControls, APageWithoutControlsClosesOnBackAndIgnoresTheRest) {
  SetupState state = StateOn(99, 0);
  EXPECT_EQ(NavigateControls(&state, kNavigateBack), kActionClose);
  for (int code : {kNavigateUp,
                   kNavigateDown,
                   kNavigateLeft,
                   kNavigateRight,
                   kNavigateActivate,
                   kNavigateNext,
                   kNavigatePrevious}) {
    EXPECT_EQ(NavigateControls(&state, code), kActionNone) << code;
  }
}

// Control 1 of page 6 belongs to deleteGameFiles, and deleteSaves is checked so that a mix-up of
// the two shows. The second activation has to bring the flag back to false: it is flipped, not
// set.
TEST(NavigateControls, ActivatingACheckboxTogglesItsFlag) {
  SetupState state = StateOn(6, 1);
  EXPECT_EQ(NavigateControls(&state, kNavigateActivate), kActionToggled);
  EXPECT_TRUE(state.deleteGameFiles);
  EXPECT_FALSE(state.deleteSaves);
  EXPECT_EQ(NavigateControls(&state, kNavigateActivate), kActionToggled);
  EXPECT_FALSE(state.deleteGameFiles);
}

TEST(MouseOnControls, HoverAndClickHitTheRectanglesGrownByFour) {
  // The fonts have to be loaded before the first MeasureText, because the checkbox rows below are
  // placed by the width of the label.
  LoadPageFonts();
  // Page 6's first checkbox: hit as wide as its label at 16 and 42 more, not its 520 of layout.
  float labelWidth = MeasureText(0, 16, "Also delete my saved games and settings");
  // Guards for the table: with a label so wide that its hit area reached the 520 of layout, the
  // rows past the label could no longer tell the two widths apart.
  ASSERT_GT(labelWidth, 200.0f);
  ASSERT_LT(labelWidth + 42, 520.0f);
  struct Case {
    const char* name;
    int page, focus;
    float x, y;
    int click, focusAfter;
    bool hoverChanges;
  };
  // The edges follow from the rows: Quit begins at x 415 and ends at y 472, so its grown edges are
  // 411 and 476, and a distance of exactly 4 still hits. The checkbox at x 150 is hit up to 150 +
  // labelWidth + 42 + 4, so 45 past the label's width is inside and 47 is outside; x 660 lies
  // within the layout's 670 but hits nothing.
  const Case cases[] = {
      {"inside Quit", 0, 0, 500, 450, kActionClose, 3, true},
      {"3.9 left of Quit", 0, 0, 411.1f, 450, kActionClose, 3, true},
      {"4.1 left of Quit", 0, 0, 410.9f, 450, kActionNone, 0, false},
      {"3.9 below Quit", 0, 0, 500, 475.9f, kActionClose, 3, true},
      {"4.1 below Quit", 0, 0, 500, 476.1f, kActionNone, 0, false},
      {"above Game folder by 4", 0, 1, 200, 232, kActionChooseFolder, 0, true},
      {"the focused control again", 0, 3, 500, 450, kActionClose, 3, false},
      {"the disabled Install: focused by a click, not by hover", 0, 0, 280, 450, kActionNone, 2, false},
      {"the checkbox within its label", 6, 2, 150 + labelWidth + 45, 312, kActionToggled, 0, true},
      {"the checkbox past its label", 6, 2, 150 + labelWidth + 47, 312, kActionNone, 2, false},
      {"the checkbox's far layout edge", 6, 2, 660, 312, kActionNone, 2, false},
      {"between controls", 1, 0, 400, 271, kActionNone, 0, false},
  };
  for (const Case& c : cases) {
    SetupState hover = StateOn(c.page, c.focus);
    // Starts with the pad's prompts on: a hover that moves the focus has to turn them off, and one
    // that changes nothing, such as over the control already focused, has to leave them.
    hover.padPrompts = true;
    EXPECT_EQ(HoverControl(&hover, c.x, c.y), c.hoverChanges) << c.name;
    // focusAfter describes the click. Where hover changes nothing the focus has to stay the row's
    // own: over the disabled Install a click goes to 2 but hover stays at 0.
    EXPECT_EQ(hover.focus, c.hoverChanges ? c.focusAfter : c.focus) << c.name;
    EXPECT_EQ(hover.padPrompts, !c.hoverChanges) << c.name;

    // A fresh state, since the hover above may already have moved the focus to the control being
    // clicked.
    SetupState click = StateOn(c.page, c.focus);
    EXPECT_EQ(ClickControl(&click, c.x, c.y), c.click) << c.name;
    EXPECT_EQ(click.focus, c.focusAfter) << c.name;
  }
}

// The focus moves from 0 to 2 and the pulse restarts at the clock's 3, yet no action comes back.
// Page and validity are checked to show that the click started nothing else.
TEST(MouseOnControls, AClickOnTheDisabledInstallOnlyFocusesIt) {
  SetupState state = StateOn(0, 0);
  state.clock = 3;
  EXPECT_EQ(ClickControl(&state, 280, 452), kActionNone);
  EXPECT_EQ(state.focus, 2);
  EXPECT_EQ(state.focusTime, 3.0f);
  EXPECT_EQ(state.page, 0);
  EXPECT_EQ(state.sourceValidity, kSourceNothing);
}

TEST(OpenPage, FocusGoesToTheInstallButtonWhenAnInstallCanStart) {
  struct Case {
    const char* name;
    int page;
    int validity;
    bool present, folderSet;
    int focus;
  };
  // On page 5 the focus goes to Install, control 3, when a folder is set and either the source is
  // valid or the game is present. The row without a folder has both of these and still falls back
  // to 0.
  const Case cases[] = {
      {"page 0, nothing chosen: Game folder", 0, kSourceNothing, false, true, 0},
      {"page 0, not valid", 0, kSourceNotValid, false, true, 0},
      {"page 0, valid: Install", 0, kSourceValid, false, true, 2},
      {"page 5, nothing: Change", 5, kSourceNothing, false, true, 0},
      {"page 5, valid: Install", 5, kSourceValid, false, true, 3},
      {"page 5, the game present: Update", 5, kSourceNothing, true, true, 3},
      {"page 5, no folder", 5, kSourceValid, true, false, 0},
      {"page 1: Play", 1, kSourceValid, true, true, 0},
      {"page 2: Stop", 2, kSourceNothing, false, true, 0},
      {"page 4: Back", 4, kSourceNothing, false, true, 0},
  };
  for (const Case& c : cases) {
    // Starts from focus 7, which no row expects, so an OpenPage that left the old focus in place
    // would fail in each of them.
    SetupState state = StateOn(0, 7);
    state.sourceValidity = c.validity;
    state.gamePresent = c.present;
    if (!c.folderSet) state.installFolder[0] = 0;
    state.clock = 2.5f;
    OpenPage(&state, c.page);
    EXPECT_EQ(state.page, c.page) << c.name;
    EXPECT_EQ(state.focus, c.focus) << c.name;
    EXPECT_EQ(state.focusTime, 2.5f) << c.name;
  }
}

TEST(OpenPage, InitSetupStateStartsClearWithTheVersionAndAnUnknownFraction) {
  SetupState state;
  // Filled with a non-zero byte first, so that a checked field InitSetupState does not set shows
  // up instead of passing as a lucky 0.
  memset(&state, 0x5A, sizeof(state));
  InitSetupState(&state, 7);
  EXPECT_EQ(state.page, 7);
  EXPECT_STREQ(state.versionText, "1.0");
  EXPECT_EQ(state.task.fraction, -1.0f);
  EXPECT_EQ(state.sourcePath[0], 0);
  EXPECT_EQ(state.installFolder[0], 0);
  EXPECT_EQ(LoadWord(state.task.running), 0);
  EXPECT_FALSE(state.deleteSaves);
  EXPECT_EQ(state.focus, 0);
}

TEST(PadInput, TheStickCountsAsDirectionsBeyond16000) {
  struct Case {
    int x, y;
    uint32_t buttons;
  };
  // The threshold itself does not count: 16000 is still at rest and 16001 is a direction. The axes
  // are judged separately, so a corner gives two directions, and positive y is up.
  const Case cases[] = {
      {0, 16000, 0},
      {0, 16001, kPadUp},
      {0, -16000, 0},
      {0, -16001, kPadDown},
      {-16001, 0, kPadLeft},
      {16001, 0, kPadRight},
      {16000, -16000, 0},
      {32767, 32767, kPadUp | kPadRight},
      {-32768, -32768, kPadDown | kPadLeft},
  };
  for (const Case& c : cases) EXPECT_EQ(PadButtonsWithStick(0, c.x, c.y), c.buttons) << c.x << " " << c.y;
  // Buttons already held pass through unchanged when the stick is at rest.
  EXPECT_EQ(PadButtonsWithStick(kPadA, 0, 0), kPadA);
}

// Fires as the window's timer would, on the clock given, and returns (time, code) of each firing.
std::vector<std::pair<uint64_t, int>> RunPads(PadRepeat* repeat, const std::vector<std::pair<uint64_t, uint32_t>>& held,
                                              uint64_t until, uint64_t tick) {
  // held must be in order of time. All entries due by the current tick are taken and the last one
  // wins, so of two changes within one tick only the later reaches PadTick.
  std::vector<std::pair<uint64_t, int>> fired;
  size_t next = 0;
  uint32_t buttons = 0;
  for (uint64_t now = 0; now <= until; now += tick) {
    while (next < held.size() && held[next].first <= now) buttons = held[next++].second;
    int32_t codes[kPadButtonRows];
    int32_t count = PadTick(repeat, buttons, now, codes);
    for (int32_t i = 0; i < count; i++) fired.push_back({now, codes[i]});
  }
  return fired;
}

TEST(PadInput, AHeldDirectionRepeatsAfter420ThenEvery140) {
  PadRepeat repeat = {};
  auto fired = RunPads(&repeat, {{0, kPadDown}}, 800, 10);
  // The press fires at once, then at 0 + 420, then at 560 and 700; the next would be at 840, after
  // the end at 800.
  std::vector<std::pair<uint64_t, int>> want = {{0, 2}, {420, 2}, {560, 2}, {700, 2}};
  EXPECT_EQ(fired, want);
}

TEST(PadInput, ANewButtonRestartsTheRepeat) {
  PadRepeat repeat = {};
  // Down from 0; Right joins at 500: Right fires, and the repeat of both waits 420 ms from there.
  auto fired = RunPads(&repeat, {{0, kPadDown}, {500, kPadDown | kPadRight}}, 1100, 10);
  // Without the restart Down would fire again at 420 + 140 = 560. Both now wait until 500 + 420 =
  // 920 and repeat at 1060; the next, at 1200, is past the end.
  std::vector<std::pair<uint64_t, int>> want = {{0, 2}, {420, 2}, {500, 4}, {920, 2}, {920, 4}, {1060, 2}, {1060, 4}};
  EXPECT_EQ(fired, want);
}

TEST(PadInput, ButtonsFireOnceAndInTheTablesOrder) {
  PadRepeat repeat = {};
  // A, B and Start do not repeat; A and Start both activate; all at once fire in the table's order.
  auto fired =
      RunPads(&repeat, {{0, kPadA}, {100, 0}, {200, kPadStart | kPadB | kPadUp}, {300, kPadStart | kPadB}}, 1500, 10);
  // At 200 the codes come as 1, 6, 5 for Up, B and Start, so it is the table that orders them and
  // not their values. Letting go of Up at 300 does not make the still held Start and B fire again.
  std::vector<std::pair<uint64_t, int>> want = {{0, 5}, {200, 1}, {200, 6}, {200, 5}};
  EXPECT_EQ(fired, want);
}

TEST(PadInput, ReleasedAndPressedAgainFiresAtOnce) {
  PadRepeat repeat = {};
  auto fired = RunPads(&repeat, {{0, kPadUp}, {100, 0}, {130, kPadUp}, {200, 0}}, 700, 10);
  // The second press fires at 130 without waiting for the 420 ms of the first. After the release
  // at 200 nothing is due any more, not even at 130 + 420 = 550.
  std::vector<std::pair<uint64_t, int>> want = {{0, 1}, {130, 1}};
  EXPECT_EQ(fired, want);
}

}  // namespace
