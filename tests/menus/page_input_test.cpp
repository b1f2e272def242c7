// The pad on the host's pages, read as the game's pad thread reads it: a fake pad's states go
// through the page input read by read, the settings keys land in the test platform's keys, the sounds
// in a recorder standing for the game's front-end sound function, the game's words in a block of the
// test's own.
#include "menus/page_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_addresses.h"
#include "graphics/direct3d/frame_pacing.h"
#include "graphics/guest_memory.h"
#include "graphics/vertex/menu_drawings.h"
#include "menus/cheats.h"
#include "menus/page_links.h"
#include "menus/page_openers.h"
#include "menus/page_rows.h"
#include "menus/page_sounds.h"
#include "menus/pages/host_page_state.h"
#include "menus/pages/timed_presses.h"
#include "runtime/settings.h"
#include "runtime/string_routines.h"
#include "runtime/window_input.h"
#include "test_platform.h"

namespace {

// The sounds asked for since the last look, in order. SetUp empties the list before each test and
// Sounds() empties it on reading, so a check sees just what came after the previous one.
static std::vector<uint32_t> gSounds;
static void RecordSound(uint32_t sound) { gSounds.push_back(sound); }

// Guest addresses from 0x200000 up to, but not including, 0x210000 are backed by the 64 KiB block
// below.
constexpr uint32_t kGuestStart = 0x200000, kGuestEnd = 0x210000;
alignas(16) uint8_t gGuestBlock[kGuestEnd - kGuestStart];
// The word is found by its distance from kGuestStart, with no range check: the address must lie
// inside the block with 4 bytes left in it.
uint32_t& GameWord(uint32_t address) { return *(uint32_t*)(gGuestBlock + (address - kGuestStart)); }

GamepadState Neutral() { return GamepadState{}; }
GamepadState WithButtons(uint16_t buttons) {
  GamepadState pad{};
  pad.buttons = buttons;
  return pad;
}
GamepadState WithAnalog(uint32_t index, uint8_t value) {
  GamepadState pad{};
  pad.analog[index] = value;
  return pad;
}
GamepadState WithStick(int16_t x, int16_t y) {
  GamepadState pad{};
  pad.leftX = x;
  pad.leftY = y;
  return pad;
}
const GamepadState kUp = WithButtons(kButtonUp), kDown = WithButtons(kButtonDown);
const GamepadState kLeft = WithButtons(kButtonLeft), kRight = WithButtons(kButtonRight);
const GamepadState kStart = WithButtons(kButtonStart);                              // Enter on the keyboard
const GamepadState kA = WithAnalog(kAnalogA, 255), kB = WithAnalog(kAnalogB, 255);  // B: Esc

// Plays the pad thread for the page input: each Read is one frame on a clock the test owns. Tests
// change now to let time pass without reads, and pads to make the pad come or go.
struct PageInputTest : ::testing::Test {
  // Time in units of 100 ns, so a millisecond is 10000. It starts well above zero and moves only
  // when a test or Read moves it, which makes the waits and timed presses exact.
  uint64_t now = 1000000000;
  uint32_t pads = 1;

  // Everything the pages read is global, so each test starts by putting all of it back: page
  // state, edge memory, timed presses, links, settings, keys and the guest block. The neutral read
  // has to come after ResetPageInput, and the sounds and log are emptied last so that nothing from
  // here reaches a test's checks.
  void SetUp() override {
    MemFill(&gHostPageState, 0, sizeof(gHostPageState));
    ResetPageInput();
    gTimedPresses.count = 0;
    gTimedPresses.end = 0;
    // With no links set the pages act as if the parts behind them did not exist. A test that needs
    // one sets it itself.
    gPageLinks = {};
    gHostSettings = kSettingsStart;
    gHostSettings.profiles = 0;  // the cheats go into the settings file
    TestSettingsKeys().clear();
    MemFill(gGuestBlock, 0, sizeof(gGuestBlock));
    // The view is biased by kGuestStart, so that view plus guest address lands in gGuestBlock:
    // 0x200000 gives its first byte.
    gGuestMemoryView = (uintptr_t)gGuestBlock - kGuestStart;
    gFrontEndSound = RecordSound;
    SetTickedCheats(0);
    // The start signs open only when the host pages' pictures are there. StartSignsByTheSettings
    // clears these flags to show the other case.
    gHostPageState.hostPagesReady = 1;
    gHostPageState.hostFontReady = 1;
    gHostPageState.profilesTitleReady = 1;
    gHostPageState.changelogTitleReady = 1;
    // A read with nothing held: the edge memory starts as held.
    Read(Neutral());
    gSounds.clear();
    TakeTestLog();
  }
  // The sound function and the guest view are taken back here, so that code run after this fixture
  // does not call the recorder or reach the test's block.
  void TearDown() override {
    gFrontEndSound = nullptr;
    gGuestMemoryView = 0;
    MemFill(&gHostPageState, 0, sizeof(gHostPageState));
  }

  // One pad read on a port; returns what the game receives, with taken set when a page took it.
  GamepadState Read(GamepadState pad, uint32_t port = 0, uint32_t* taken = nullptr) {
    now += 166666;  // a frame
    // The page input may overwrite the pad it is given. It works on this function's own copy, so
    // constants such as kA can be used again and the return value is what is left for the game.
    uint32_t took = RunPageInput(port, &pad, pads, now);
    if (taken != nullptr) *taken = took;
    return pad;
  }
  // A press and its release.
  void Press(const GamepadState& pad) {
    // The neutral read is what lets the next press of the same button count, because a press is
    // seen only on its edge. A Press therefore moves the clock by two frames.
    Read(pad);
    Read(Neutral());
  }
  // Hands over the recorded sounds and leaves the recorder empty. Called for its effect alone, it
  // drops the sounds of the steps before.
  std::vector<uint32_t> Sounds() {
    std::vector<uint32_t> sounds;
    sounds.swap(gSounds);
    return sounds;
  }
  // A key that was never written reads as "(none)", which differs from a written "none" and from
  // an empty value.
  std::string Key(const char* key) {
    auto found = TestSettingsKeys().find(key);
    return found == TestSettingsKeys().end() ? "(none)" : found->second;
  }
};

// Checks the edge memory by itself, through TakePagePresses. Up and right are +1, down and left
// -1. The stick must pass 20000 either way and an analog button must pass 128, so the cases sit on
// both sides of each limit.
TEST_F(PageInputTest, PressesCountOnTheirEdgeOnly) {
  struct Case {
    const char* name;
    GamepadState pad;
    int32_t vertical, horizontal;
    uint32_t a, b, x, start;
  } cases[] = {
      {"stick up 20000 is no push", WithStick(0, 20000), 0, 0, 0, 0, 0, 0},
      {"stick up 20001", WithStick(0, 20001), 1, 0, 0, 0, 0, 0},
      {"stick down -20000 is no push", WithStick(0, -20000), 0, 0, 0, 0, 0, 0},
      {"stick down -20001", WithStick(0, -20001), -1, 0, 0, 0, 0, 0},
      {"stick right 20001", WithStick(20001, 0), 0, 1, 0, 0, 0, 0},
      {"stick left -20001", WithStick(-20001, 0), 0, -1, 0, 0, 0, 0},
      {"D-pad up", kUp, 1, 0, 0, 0, 0, 0},
      {"D-pad left", kLeft, 0, -1, 0, 0, 0, 0},
      {"A at 128 is not pressed", WithAnalog(kAnalogA, 128), 0, 0, 0, 0, 0, 0},
      {"A at 129", WithAnalog(kAnalogA, 129), 0, 0, 1, 0, 0, 0},
      {"B at 129", WithAnalog(kAnalogB, 129), 0, 0, 0, 1, 0, 0},
      {"X at 129", WithAnalog(kAnalogX, 129), 0, 0, 0, 0, 1, 0},
      {"START", kStart, 0, 0, 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    // A read with nothing held first, or a button shared with the previous case would still count
    // as held.
    TakePagePresses(0, Neutral());
    PagePresses first = TakePagePresses(0, c.pad);
    EXPECT_EQ(first.vertical, c.vertical) << c.name;
    EXPECT_EQ(first.horizontal, c.horizontal) << c.name;
    EXPECT_EQ(first.a, c.a) << c.name;
    EXPECT_EQ(first.b, c.b) << c.name;
    EXPECT_EQ(first.x, c.x) << c.name;
    EXPECT_EQ(first.start, c.start) << c.name;
    PagePresses held = TakePagePresses(0, c.pad);
    // Joined by OR, the fields give 0 only if each of them is 0, and a -1 cannot cancel a 1 as it
    // would in a sum.
    EXPECT_EQ(held.vertical | held.horizontal | (int32_t)(held.a | held.b | held.x | held.start), 0)
        << c.name << ": held, it counts once";
  }
  // From D-pad up straight to the stick pushed down: a new direction counts at once.
  TakePagePresses(0, kUp);
  EXPECT_EQ(TakePagePresses(0, WithStick(0, -30000)).vertical, -1);
  // Each port keeps its own memory.
  TakePagePresses(1, Neutral());
  // Port 1 needed the neutral read above because SetUp gives one to port 0 only. Port 0 then
  // counts its own A although port 1 is holding one.
  EXPECT_EQ(TakePagePresses(1, kA).a, 1u);
  EXPECT_EQ(TakePagePresses(0, kA).a, 1u);

  // A reset marks the buttons as held on both ports, so the first START on port 0 and the A on
  // port 1 count for nothing until they have been released.
  ResetPageInput();
  PagePresses atStart = TakePagePresses(0, WithButtons(kButtonStart));
  EXPECT_EQ(atStart.start, 0u) << "buttons held at the start do not count";
  EXPECT_EQ(TakePagePresses(1, kA).a, 0u);
}

TEST_F(PageInputTest, CheatsPageFromTheKeyboard) {
  // This A is not released before the page opens, so the next read carries the same hold into the
  // page.
  GamepadState game = Read(kA);
  EXPECT_EQ(game.analog[kAnalogA], 255) << "no page open: the game has the pad";
  OpenCheatsPage();
  uint32_t taken = 0;
  game = Read(kA, 0, &taken);
  EXPECT_EQ(taken, 1u);
  EXPECT_EQ(game.analog[kAnalogA], 0) << "the page has the pad: the game gets a neutral one";
  EXPECT_EQ(gHostPageState.tickedCheats.load(), 0u) << "A held as the page opened chooses nothing";
  Read(Neutral());
  TakeTestLog();

  Press(kDown);
  Press(kStart);  // Enter
  EXPECT_EQ(gHostPageState.cheatsRow.load(), 1u);
  // The bit's number is the row's number: one step down is row 1, so the word is 2.
  EXPECT_EQ(gHostPageState.tickedCheats.load(), 1u << 1) << "Night";
  EXPECT_EQ(Key("cheats"), "night");
  // Read and not Press: B has to stay down after the page has closed for the check that follows
  // the sounds.
  Read(kB);  // Esc
  EXPECT_EQ(gHostPageState.cheatsOpen.load(), 0u);
  EXPECT_EQ(TakeTestLog(),
            (std::vector<std::string>{"INFO cheats: Night on", "INFO cheats: the page is closed (cheats on)"}));
  // Three sounds for the three presses. The A held through the opening made none.
  EXPECT_EQ(Sounds(), (std::vector<uint32_t>{kSoundMove, kSoundAccept, kSoundBack}));

  // The B that closed the page is still held: the game does not get it as a press of its own.
  game = Read(kB, 0, &taken);
  // The page is already closed, yet the read is still taken: the pad goes back to the game only
  // after a read with B released. The B pressed after that arrives as 255.
  EXPECT_EQ(taken, 1u);
  EXPECT_EQ(game.analog[kAnalogB], 0);
  Read(Neutral());
  game = Read(kB, 0, &taken);
  EXPECT_EQ(taken, 0u);
  EXPECT_EQ(game.analog[kAnalogB], 255);
}

TEST_F(PageInputTest, CheatRowsStopAtTheEndsAndScroll) {
  OpenCheatsPage();
  Press(kUp);
  EXPECT_EQ(gHostPageState.cheatsRow.load(), 0u);
  EXPECT_TRUE(Sounds().empty()) << "no move, no sound";
  // More presses than there are rows. Those past the last row neither move nor sound, which is why
  // kCheatRows - 1 sounds are expected and not 20.
  for (int i = 0; i < 20; i++) Press(kDown);
  EXPECT_EQ(gHostPageState.cheatsRow.load(), kCheatRows - 1);
  // At the bottom the last page of rows fills the view, so the scroll ends at the row count less
  // the visible rows.
  EXPECT_EQ(gHostPageState.cheatsScroll.load(), kCheatRows - kCheatsVisibleRows);
  EXPECT_EQ(Sounds().size(), kCheatRows - 1);
  for (uint32_t i = 0; i < kCheatRows - 1; i++) Press(kUp);
  EXPECT_EQ(gHostPageState.cheatsScroll.load(), 0u);
  Press(kA);
  Press(kB);
  // Row 0 is bit 0, and the tick outlives the page. The second visit ticks the same row again,
  // which clears it.
  EXPECT_EQ(gHostPageState.tickedCheats.load(), 1u) << "Free Drive";
  OpenCheatsPage();
  Press(kA);
  Press(kB);
  // With nothing ticked the key is written as the word "none". Had it been left out of the file,
  // Key would give "(none)".
  EXPECT_EQ(Key("cheats"), "none");
  EXPECT_EQ(TakeTestLog().back(), "INFO cheats: the page is closed (none on)");
}

// Each case gives the game's difficulty before the page opens, the presses, and what the game's
// word holds afterwards. The page starts on the game's own value: from 0, three downs stop at 2
// and A writes 2, while 7 is out of range and starts at 0.
TEST_F(PageInputTest, DifficultyChoiceAndTheBRule) {
  struct Case {
    const char* name;
    uint32_t atNewGame;
    uint32_t gameDifficulty;
    std::vector<GamepadState> presses;
    uint32_t open;     // after the presses
    uint32_t written;  // the game's difficulty after them
    std::vector<std::string> lines;
  } cases[] = {
      {"from the main menu, B", 0, 1, {kB}, 0, 1, {"INFO difficulty: left as it was"}},
      {"at a new game, B does nothing", 1, 1, {kB}, 1, 1, {}},
      {"down twice past the end, A", 0, 0, {kDown, kDown, kDown, kA}, 0, 2, {"INFO difficulty: hard chosen"}},
      {"up past the top, Enter", 1, 2, {kUp, kUp, kUp, kStart}, 0, 0, {"INFO difficulty: easy chosen"}},
      {"a value above 2 starts at easy", 0, 7, {kA}, 0, 0, {"INFO difficulty: easy chosen"}},
  };
  for (const Case& c : cases) {
    // Set before the page opens, because the row it starts on comes from this word.
    GameWord(GAME_DIFFICULTY) = c.gameDifficulty;
    OpenDifficultyPage();
    gHostPageState.difficultyAtNewGame = c.atNewGame;  // as the new-game detector leaves it
    TakeTestLog();
    for (const GamepadState& pad : c.presses) Press(pad);
    EXPECT_EQ(gHostPageState.difficultyOpen.load(), c.open) << c.name;
    EXPECT_EQ(GameWord(GAME_DIFFICULTY), c.written) << c.name;
    EXPECT_EQ(TakeTestLog(), c.lines) << c.name;
    if (c.open == 0) EXPECT_EQ(gHostPageState.difficultyAsked.load(), 0u) << c.name;
    // The case where B does nothing leaves the page open, so it is closed by hand before the next
    // case.
    gHostPageState.difficultyOpen = 0;
  }
}

// Choosing a row must write the settings key and change the running setting together. In the last
// case B leaves without choosing, so the key stays unwritten and the setting stays as it was.
TEST_F(PageInputTest, ControllerIconsWriteTheSettingAndTheVariable) {
  struct Case {
    ButtonPrompts before;
    std::vector<GamepadState> presses;
    const char* key;
    ButtonPrompts after;
    const char* line;
  } cases[] = {
      {kPromptsAuto, {kDown, kA}, "playstation", kPromptsPlayStation, "INFO controller icons: playstation"},
      {kPromptsPlayStation, {kDown, kDown, kStart}, "nintendo", kPromptsNintendo, "INFO controller icons: nintendo"},
      {kPromptsNintendo, {kUp, kUp, kA}, "auto", kPromptsAuto, "INFO controller icons: auto"},
      {kPromptsKeyboard, {kDown, kB}, "(none)", kPromptsKeyboard, "INFO controller icons: left as they were"},
  };
  for (const Case& c : cases) {
    // Without this the key of the case before would hide that B writes nothing.
    TestSettingsKeys().clear();
    gHostSettings.buttonPrompts = c.before;
    OpenControllerIconsPage();
    TakeTestLog();
    for (const GamepadState& pad : c.presses) Press(pad);
    EXPECT_EQ(gHostPageState.iconsOpen.load(), 0u) << c.key;
    EXPECT_EQ(Key("button_prompts"), c.key);
    EXPECT_EQ(gHostSettings.buttonPrompts, c.after) << c.key;
    EXPECT_EQ(TakeTestLog(), std::vector<std::string>{c.line});
  }
}

TEST_F(PageInputTest, StartupOptionsAndThePostSetupSign) {
  OpenStartupOptionsPage();
  TakeTestLog();
  // Starting from skippable makes both directions visible: on writes "none", off writes
  // "skippable" again.
  gHostSettings.logos = kLogosSkippable;
  // Left and Right set a row off or on, while A turns it to the other state.
  Press(kRight);  // Skip Opening Logos on
  Press(kA);      // and off again
  Press(kDown);
  Press(kLeft);  // Welcome Message off
  EXPECT_EQ(
      TakeTestLog(),
      (std::vector<std::string>{"INFO startup options: skip opening logos on (logos = none, from the next start)",
                                "INFO startup options: skip opening logos off (logos = skippable, from the next start)",
                                "INFO startup options: welcome message off"}));
  EXPECT_EQ(Key("logos"), "skippable");
  EXPECT_EQ(gHostSettings.logos, kLogosSkippable);
  EXPECT_EQ(Key("welcome_message"), "0");
  EXPECT_EQ(gHostSettings.welcomeMessage, 0);

  Press(kDown);
  Press(kRight);
  EXPECT_EQ(Sounds().back(), kSoundRefusal) << "the display rows change nothing yet";
  Press(kDown);
  Press(kDown);
  Press(kDown);
  EXPECT_EQ(gHostPageState.startupRow.load(), (uint32_t)kStartupPostSetup);
  // This row leaves Startup Options for the Setup sign, and the flag checked below is what brings
  // B back here. A sign opened at start ignores B, as the next test shows.
  Press(kA);
  EXPECT_EQ(gHostPageState.startupOpen.load(), 0u);
  EXPECT_EQ(gHostPageState.profilesMode.load(), 7u) << "the Setup sign";
  EXPECT_EQ(gHostPageState.setupFromStartupOptions.load(), 1u);
  // Opened from Startup Options its rows end with Continue (shown as Done); B goes back too.
  pads = 0;
  // More presses than rows, so the row stops on the last one. Without a pad that is row 5 here,
  // one less than row 6 in the same sign at start.
  for (int i = 0; i < 9; i++) Press(kDown);
  EXPECT_EQ(gHostPageState.profilesRow.load(), 5u);
  Press(kUp);  // HD Textures
  Press(kA);
  EXPECT_EQ(gHostPageState.hdTexturesPageOpen.load(), 1u);
  Press(kDown);  // Works
  // Presses to the right end at "closed", and one to the left of it is "always". Each change is
  // written at once, with no press to confirm.
  Press(kRight);
  Press(kRight);
  Press(kRight);
  EXPECT_EQ(Key("hd_when"), "closed");
  Press(kLeft);
  EXPECT_EQ(Key("hd_when"), "always");
  Press(kDown);  // Back: no Delete row while no job has made any
  Sounds();
  Press(kA);
  EXPECT_EQ(gHostPageState.hdTexturesPageOpen.load(), 0u);
  // Leaving the sign with B also writes setup_done and opens Startup Options again on the row it
  // was left from.
  Press(kB);
  EXPECT_EQ(gHostPageState.profilesMode.load(), 0u);
  EXPECT_EQ(gHostPageState.startupOpen.load(), 1u);
  EXPECT_EQ(gHostPageState.startupRow.load(), (uint32_t)kStartupPostSetup);
  EXPECT_EQ(Key("setup_done"), "1");
  EXPECT_EQ(TakeTestLog(),
            (std::vector<std::string>{"INFO setup: HD Textures page",
                                      "INFO setup: HD Textures page closed",
                                      "INFO setup: the Setup sign is closed (back to Startup Options)",
                                      "INFO startup options: the page"}));
  Press(kB);
  EXPECT_EQ(AnyHostPageOpen(), 0);
  EXPECT_EQ(TakeTestLog(), std::vector<std::string>{"INFO startup options: the page is closed"});
}

TEST_F(PageInputTest, SetupSignAtStartItsPadRowsAndLayoutPage) {
  // No keys are in the file and the welcome message is on, so the Welcome comes first and the
  // Setup sign follows it.
  OpenStartSignsOnce();
  ASSERT_EQ(gHostPageState.profilesMode.load(), 6u) << "the Welcome page first";
  Press(kDown);
  Press(kA);  // don't show again
  ASSERT_EQ(gHostPageState.profilesMode.load(), 7u);
  EXPECT_EQ(Key("welcome_message"), "0");
  pads = 1;
  Press(kB);
  EXPECT_EQ(gHostPageState.profilesMode.load(), 7u) << "at start only Continue leaves the sign";
  // With a pad the sign has nine rows, 0 to 8: Controller Layout is row 5 and Force Controller
  // Icons row 6.
  for (int i = 0; i < 5; i++) Press(kDown);
  Press(kA);  // Controller Layout
  ASSERT_EQ(gHostPageState.setupLayoutPageOpen.load(), 1u);
  // The layout page only moves its choice here; the A after the two moves leads to the key and the
  // setting being changed.
  Press(kRight);
  Press(kRight);
  Press(kA);
  EXPECT_EQ(Key("controller_layout"), "switch");
  EXPECT_EQ(gHostSettings.controllerLayout, kLayoutSwitch);
  Press(kDown);
  Press(kRight);  // Force Controller Icons
  EXPECT_EQ(Key("button_prompts"), "playstation");
  Press(kDown);
  Press(kDown);
  // Two more steps down from row 6 reach the last row, 8.
  EXPECT_EQ(gHostPageState.profilesRow.load(), 8u);
  pads = 0;  // the pad went: its two rows go, and the row is kept inside the shorter list
  Press(kDown);
  // With the two pad rows gone the rows are 0 to 6. Row 8 no longer exists, so the row comes back
  // to 6, the new last one, and the A below acts on Continue.
  EXPECT_EQ(gHostPageState.profilesRow.load(), 6u);
  Press(kA);  // Continue
  EXPECT_EQ(gHostPageState.profilesMode.load(), 0u) << "no profiles are kept: the signs end here";
  EXPECT_EQ(Key("setup_done"), "1");
  EXPECT_EQ(TakeTestLog(),
            (std::vector<std::string>{"INFO profiles: the sign is up (0 profiles, the Welcome first)",
                                      "INFO welcome: not shown again",
                                      "INFO setup: Controller Layout page",
                                      "INFO setup: controller layout switch",
                                      "INFO controller icons: playstation"}));
  OpenStartSignsOnce();
  EXPECT_EQ(gHostPageState.profilesMode.load(), 0u) << "once a run";
}

// Which sign comes first follows from three settings: the version last seen, whether setup is
// done, and the welcome message. A different version puts the Changelog first (mode 8), then come
// the Welcome (6) and the Setup sign (7), and 0 means no sign.
TEST_F(PageInputTest, StartSignsByTheSettings) {
  struct Case {
    const char* name;
    // A missing version, as on a first start, opens no Changelog. The comparison ignores case, so
    // "v1.0" in the last case counts as this version.
    const char* changelogSeen;  // null: not in the file
    const char* setupDone;
    int32_t welcome;
    uint32_t mode;  // the first sign
    uint32_t changelogOpen;
    std::vector<std::string> lines;
  } cases[] = {
      {"a first start", nullptr, nullptr, 1, 6, 0, {"INFO profiles: the sign is up (0 profiles, the Welcome first)"}},
      {"an older version",
       "v0.9",
       "1",
       1,
       8,
       1,
       {"INFO profiles: version V1.0 is new here (last v0.9): its Changelog first", "INFO changelog: the page"}},
      {"set up, no Welcome", "V1.0", "1", 0, 0, 0, {}},
      {"not set up, no Welcome", "v1.0", nullptr, 0, 7, 0, {"INFO profiles: the sign is up (0 profiles)"}},
  };
  for (const Case& c : cases) {
    // The signs open once a run. Clearing the page state and the page input lets them open again
    // for every case, and the ready flags must then be set anew.
    MemFill(&gHostPageState, 0, sizeof(gHostPageState));
    gHostPageState.hostPagesReady = 1;
    gHostPageState.hostFontReady = 1;
    gHostPageState.profilesTitleReady = 1;
    gHostPageState.changelogTitleReady = 1;
    ResetPageInput();
    TestSettingsKeys().clear();
    if (c.changelogSeen != nullptr) TestSettingsKeys()["changelog_seen"] = c.changelogSeen;
    if (c.setupDone != nullptr) TestSettingsKeys()["setup_done"] = c.setupDone;
    gHostSettings.welcomeMessage = c.welcome;
    TakeTestLog();
    OpenStartSignsOnce();
    EXPECT_EQ(gHostPageState.profilesMode.load(), c.mode) << c.name;
    EXPECT_EQ(gHostPageState.changelogOpen.load(), c.changelogOpen) << c.name;
    EXPECT_EQ(TakeTestLog(), c.lines) << c.name;
    // The version is recorded in each case, also where no Changelog was shown, so the next start
    // does not take it for new.
    EXPECT_EQ(StrCompareNoCase(Key("changelog_seen").c_str(), "V1.0"), 0) << c.name << ": seen from now on";
  }

  // The Changelog shown first hands over to the next sign as it closes.
  ResetPageInput();
  MemFill(&gHostPageState, 0, sizeof(gHostPageState));
  gHostPageState.hostPagesReady = 1;
  gHostPageState.hostFontReady = 1;
  gHostPageState.profilesTitleReady = 1;
  gHostPageState.changelogTitleReady = 1;
  TestSettingsKeys().clear();
  TestSettingsKeys()["changelog_seen"] = "v0.9";
  gHostSettings.welcomeMessage = 0;
  OpenStartSignsOnce();
  ASSERT_EQ(gHostPageState.changelogOpen.load(), 1u);
  // After ResetPageInput the buttons count as held, so without this read the B below would not
  // close the page.
  Read(Neutral());
  Press(kB);
  EXPECT_EQ(gHostPageState.changelogOpen.load(), 0u);
  EXPECT_EQ(gHostPageState.profilesMode.load(), 7u) << "setup not done, no Welcome: the Setup sign";

  MemFill(&gHostPageState, 0, sizeof(gHostPageState));
  ResetPageInput();
  OpenStartSignsOnce();
  EXPECT_EQ(AnyHostPageOpen(), 0) << "without the host pages' pictures nothing opens";
}

TEST_F(PageInputTest, OverwriteQuestionEnds) {
  // No presses to give: the bounded wait ends it.
  gHostPageState.saveLocationSignOpen = 2;
  gHostPageState.saveLocationQuestion = 3;
  uint32_t taken = 0;
  Read(Neutral(), 0, &taken);
  EXPECT_EQ(taken, 1u);
  // The first read starts the wait at T. Adding the wait less two frames, and then the frame Read
  // adds itself, puts the next read at T + wait - 1 frame: still open. The read after it falls
  // exactly on T + wait and ends the question.
  now += kOverwriteWait - 2 * 166666;
  Read(Neutral());
  EXPECT_EQ(gHostPageState.saveLocationQuestion.load(), 3u);
  Read(Neutral());
  EXPECT_EQ(gHostPageState.saveLocationQuestion.load(), 0u);
  EXPECT_EQ(gHostPageState.saveLocationSignOpen.load(), 0u);
  EXPECT_EQ(TakeTestLog(),
            std::vector<std::string>{"INFO save locations: the Save Game pages did not answer; left as they are"});

  // Presses into the Save Game pages: done when they have played; meanwhile they reach the game.
  gPageLinks.saveOverwritePresses = [](TimedPressStep* steps, uint32_t capacity) -> uint32_t {
    // The link fills the page input's own array of steps, so it must not write more than this
    // many. It returns how many it wrote.
    EXPECT_EQ(capacity, kTimedStepsMax);
    // A for 100 ms, then D-pad down for 100 ms. kTimedNoAnalog marks a step that presses no analog
    // button.
    steps[0] = {0, kAnalogA, 0, 100};
    steps[1] = {kButtonDown, kTimedNoAnalog, 0, 100};
    return 2;
  };
  gHostPageState.saveLocationSignOpen = 2;
  gHostPageState.saveLocationQuestion = 3;
  // This read asks the link for the steps and starts them at its own time.
  Read(Neutral());
  EXPECT_EQ(PressSequencePlaying(now), 1u);
  // One frame in, the first step plays: the game gets its A and not the B being held, although the
  // sign is open.
  EXPECT_EQ(Read(kB).analog[kAnalogA], 255) << "the presses reach the game under the sign";
  GamepadState step = Neutral();
  // The steps began one frame before now, so this looks 166666 + 1500000 units in, about 167 ms,
  // inside the second step's 100 to 200 ms.
  ApplyTimedSequence(&step, now + 1500000);
  EXPECT_EQ(step.buttons, kButtonDown);
  EXPECT_EQ(step.analog[kAnalogA], 0);
  // Past the 200 ms both steps take together, so the next read finds them played and closes the
  // question.
  now += 2000000;
  Read(Neutral());
  EXPECT_EQ(gHostPageState.saveLocationQuestion.load(), 0u);
  EXPECT_EQ(TakeTestLog(), std::vector<std::string>{"INFO save locations: done"});

  // A question 3 that something else ended leaves no wait behind for the next one.
  gPageLinks.saveOverwritePresses = nullptr;
  gHostPageState.saveLocationSignOpen = 2;
  gHostPageState.saveLocationQuestion = 3;
  Read(Neutral());
  gHostPageState.saveLocationQuestion = 0;
  // A read with no question open is what forgets the wait begun above. Twice the wait then passes,
  // so a start time left over would end the new question on its first read.
  Read(Neutral());
  now += 2 * kOverwriteWait;
  gHostPageState.saveLocationQuestion = 3;
  Read(Neutral());
  EXPECT_EQ(gHostPageState.saveLocationQuestion.load(), 3u) << "its own wait starts now";
  TakeTestLog();

  gHostPageState.saveLocationSignOpen = 1;
  gHostPageState.saveLocationQuestion = 1;
  // B leaves the question alone. The sign under it stays open.
  Press(kB);
  EXPECT_EQ(gHostPageState.saveLocationQuestion.load(), 0u);
  EXPECT_EQ(gHostPageState.saveLocationSignOpen.load(), 1u);
  EXPECT_EQ(TakeTestLog(), std::vector<std::string>{"INFO save locations: question left (B)"});
}

// Each step holds buttons equal to its number counted from 1, for 10 ms, so the buttons tell which
// step is playing. Two steps more than fit are offered to show that the rest are dropped.
TEST_F(PageInputTest, TimedSequenceReplacesThePadWhileItPlays) {
  TimedPressStep steps[kTimedStepsMax + 2];
  for (uint32_t i = 0; i < kTimedStepsMax + 2; i++) steps[i] = {(uint16_t)(i + 1), kTimedNoAnalog, 0, 10};
  steps[0].analog = kAnalogB;
  StoreTimedSequence(steps, kTimedStepsMax + 2, now);
  EXPECT_EQ(gTimedPresses.count, kTimedStepsMax) << "at most 24 steps";
  GamepadState game = Read(kA);  // 16.7 ms in: the second step
  EXPECT_EQ(game.buttons, 2);
  EXPECT_EQ(game.analog[kAnalogA], 0) << "the pad's own state is not seen meanwhile";
  EXPECT_EQ(PressSequencePlaying(now), 1u);
  // 24 steps of 10 ms are 2400000 units. At exactly that time the sequence is over, which it would
  // not be had all 26 steps been kept.
  EXPECT_EQ(PressSequencePlaying(gTimedPresses.start + kTimedStepsMax * 10 * 10000), 0u);
  now = gTimedPresses.start + kTimedStepsMax * 10 * 10000;
  game = Read(kA);
  EXPECT_EQ(game.analog[kAnalogA], 255) << "over: the pad again";
  GamepadState first = Neutral();
  // At the start time itself the first step plays, and its analog button is pressed fully. The
  // sequence depends only on the time passed in, so asking for an earlier time after its end still
  // works.
  EXPECT_EQ(ApplyTimedSequence(&first, gTimedPresses.start), 1u);
  EXPECT_EQ(first.analog[kAnalogB], 255);
  // Storing no steps leaves nothing playing.
  StoreTimedSequence(steps, 0, now);
  EXPECT_EQ(PressSequencePlaying(now), 0u);
}

TEST_F(PageInputTest, PortOneDrivesOnlyPlayerTwosChoice) {
  OpenCheatsPage();
  uint32_t taken = 1;
  GamepadState game = Read(kA, 1, &taken);
  EXPECT_EQ(taken, 0u) << "the Cheats page is port 0's";
  EXPECT_EQ(game.analog[kAnalogA], 255);
  gHostPageState.cheatsOpen = 0;
  // Mode 3 is player 2's choice, the page that also takes port 1. The A still held from above
  // chooses nothing, but the pad is taken from the game all the same.
  gHostPageState.profilesMode = 3;
  Read(kA, 1, &taken);
  EXPECT_EQ(taken, 1u);
  Read(kA, 2, &taken);
  EXPECT_EQ(taken, 0u) << "ports 2 and 3 are routed elsewhere";
}

TEST_F(PageInputTest, SupportAchievementsAndChangelog) {
  OpenSupportPage();
  Press(kA);
  EXPECT_EQ(Sounds(), std::vector<uint32_t>{kSoundRefusal}) << "no update check yet";
  // Once a link is there START acts as A does, and its answer of 1 gives the accept sound.
  gPageLinks.updateAction = []() { return 1; };
  Press(kStart);
  EXPECT_EQ(Sounds(), std::vector<uint32_t>{kSoundAccept});
  Press(kB);
  OpenAchievementsPage();
  Press(kDown);
  EXPECT_EQ(gHostPageState.achievementsScroll.load(), 0u) << "no achievements yet";
  Press(kB);
  // Three lines more than fit, so six presses down stop the scroll at 3.
  gHostPageState.changelogLineCount = kChangelogVisibleLines + 3;
  OpenChangelogPage();
  for (int i = 0; i < 6; i++) Press(kDown);
  EXPECT_EQ(gHostPageState.changelogScroll.load(), 3u);
  Press(kStart);
  EXPECT_EQ(AnyHostPageOpen(), 0);
  EXPECT_EQ(TakeTestLog(),
            (std::vector<std::string>{"INFO support: the page",
                                      "INFO support: the page is closed",
                                      "INFO achievements: the page",
                                      "INFO achievements: the page is closed",
                                      "INFO changelog: the page",
                                      "INFO changelog: the page is closed"}));
}

// Walks the on-screen keys by pad. Moves to the side wrap within a row, moves down stop at the
// last row, and a key that cannot be taken gives the refusal sound.
TEST_F(PageInputTest, NameEntryThroughTheGrid) {
  HostPageState& pages = gHostPageState;
  pages.profilesMode = 1;  // no profiles: New Profile alone
  Press(kA);
  ASSERT_EQ(pages.profilesMode.load(), 2u);
  auto text = [&]() {
    char out[kProfileNameBytes];
    ReadPageText(&pages.profileNameText, out);
    return std::string(out);
  };
  Press(kA);
  // The first row runs from A to J, so one step left of A types J.
  Press(kLeft);  // wraps to the row's last key
  Press(kStart);
  EXPECT_EQ(text(), "AJ");
  for (int i = 0; i < 5; i++) Press(kDown);  // rows stop at the special keys; the column on Done
  EXPECT_EQ(pages.nameGridRow.load(), 4u);
  // The special keys are fewer than the letters: from the tenth column the choice is brought back
  // to the last of them, column 2.
  EXPECT_EQ(pages.nameGridColumn.load(), 2u);
  Press(kRight);  // wraps to Space
  Press(kA);
  Sounds();
  Press(kA);
  EXPECT_EQ(text(), "AJ ") << "one blank between words";
  EXPECT_EQ(Sounds(), std::vector<uint32_t>{kSoundRefusal});
  Press(kUp);
  Press(kA);
  EXPECT_EQ(text(), "AJ 0");
  Press(WithAnalog(kAnalogX, 255));  // X deletes, as Delete on the keyboard does
  EXPECT_EQ(text(), "AJ ");
  // Fourteen characters are put in directly. The first A below adds the fifteenth and the second
  // adds nothing.
  PublishPageText(&pages.profileNameText, "ABCDEFGHIJKLMN");
  Press(kA);
  Press(kA);
  EXPECT_EQ(text(), "ABCDEFGHIJKLMN0") << "at most 15 characters";
  Press(kDown);
  Press(kLeft);  // Done
  Sounds();
  Press(kA);
  EXPECT_EQ(Sounds(), std::vector<uint32_t>{kSoundRefusal}) << "no profiles are kept yet";
  EXPECT_EQ(pages.profilesMode.load(), 2u);
  Press(kB);
  EXPECT_EQ(pages.profilesMode.load(), 1u);

  // Player 2 chooses by either pad: Guest closes the sign.
  pages.profilesMode = 3;
  pages.profilesRow = 0;
  // SetUp read a neutral pad on port 0 only, so on port 1 this first A counts as held. It needs
  // the release that follows before it can choose.
  Read(kA, 1);
  EXPECT_EQ(pages.profilesMode.load(), 3u) << "port 1's A, held since the start, does not count";
  Read(Neutral(), 1);
  Read(kA, 1);
  EXPECT_EQ(pages.profilesMode.load(), 0u);
}

// The game's save-name buffer as its page would declare it: 8 bytes, with a guard byte behind.
static char gGameSaveName[9];
// Stands for the link to the game's save-name page. The length it reports includes the terminating
// NUL, so seven letters fit.
static char* GameSaveName(uint32_t* length) {
  *length = 8;
  return gGameSaveName;
}

TEST_F(PageInputTest, SaveNameKeyboardTypesIntoTheGamesBuffer) {
  HostPageState& pages = gHostPageState;
  // Opening needs both the link to the game's buffer and the save-location pictures. Each refusal
  // is checked before the next condition is met.
  EXPECT_EQ(OpenSaveNameKeyboard(), 0) << "no save-name page located";
  gPageLinks.saveNameBuffer = GameSaveName;
  EXPECT_EQ(OpenSaveNameKeyboard(), 0) << "not without the save-location pictures";
  pages.saveLocationSignsReady = 1;
  MemFill(gGameSaveName, 0, sizeof(gGameSaveName));
  StrCopyBounded(gGameSaveName, "BOB", 8);
  gGameSaveName[8] = '#';
  ASSERT_EQ(OpenSaveNameKeyboard(), 1);
  Read(Neutral());
  EXPECT_EQ(TextEntryOn(), 1u) << "typed letters go in";
  // Read in order within one pad read: X goes in, Backspace (0x08) takes it out, Z stays, the
  // digit is not accepted, Left adds nothing and Enter (0x0D) is Done. BOB therefore becomes BOBZ.
  for (uint32_t key : {(uint32_t)'X', 0x08u, (uint32_t)'Z', (uint32_t)'1', 0x25u /* Left */, 0x0Du}) PushKey(key);
  Read(Neutral());
  EXPECT_STREQ(gGameSaveName, "BOBZ");
  EXPECT_EQ(pages.saveNameKeyboardOpen.load(), 0u);
  EXPECT_EQ(TextEntryOn(), 0u);
  EXPECT_EQ(TakeTestLog(),
            (std::vector<std::string>{
                "INFO save name: the host's keyboard is up (the game's name \"BOB\")",
                "INFO name entry: letters typed on the keyboard go in (Backspace deletes, Enter is Done)",
                "INFO save name: \"BOBZ\" (Done)",
                "INFO save name: the keyboard is down"}));

  // Small letters and a blank are not on the letters-only grid, so the entry starts from "A"
  // instead of the game's name.
  StrCopyBounded(gGameSaveName, "my save", 8);
  ASSERT_EQ(OpenSaveNameKeyboard(), 1);
  char text[kProfileNameBytes];
  ReadPageText(&pages.profileNameText, text);
  EXPECT_STREQ(text, "A") << "letters only: the game's name cannot be typed";
  Press(kRight);
  Press(kA);  // B from the letters-only grid
  // Ten letters against a buffer of 8 bytes: Done writes seven and the NUL, and the guard byte
  // behind must stay as it was.
  PublishPageText(&pages.profileNameText, "ABCDEFGHIJ");
  PushKey(0x0D);
  Read(Neutral());
  EXPECT_STREQ(gGameSaveName, "ABCDEFG") << "at most what the page declares, with its NUL";
  EXPECT_EQ(gGameSaveName[8], '#');
  EXPECT_EQ(TakeTestLog()[0],
            "INFO save name: the host's keyboard is up (the game's name \"my save\", replaced by the first letter)");

  ASSERT_EQ(OpenSaveNameKeyboard(), 1);
  Read(Neutral());
  // B takes the keyboard down, and the game's buffer still holds the name from the last Done.
  Press(kB);
  EXPECT_EQ(pages.saveNameKeyboardOpen.load(), 0u);
  EXPECT_STREQ(gGameSaveName, "ABCDEFG");
  EXPECT_EQ(TakeTestLog().back(), "INFO save name: the keyboard is down");
  gPageLinks = {};
}

// This page only watches the pad, and the game still gets every press. Four presses right go to
// classic, switch, the keyboard page and then no further, so the fourth logs nothing; one left
// returns to switch, number 2.
TEST_F(PageInputTest, ControlsPageShowsTheLayoutsAndTheKeys) {
  gHostPageState.controlsPageOpen = 1;
  uint32_t taken = 1;
  Read(kRight, 0, &taken);
  EXPECT_EQ(taken, 0u) << "the game's own Controls page is under it";
  Read(Neutral());
  for (int i = 0; i < 3; i++) Press(kRight);
  Press(kLeft);
  EXPECT_EQ(TakeTestLog(),
            (std::vector<std::string>{"INFO controls: layout classic",
                                      "INFO controls: layout switch",
                                      "INFO controls: keyboard page",
                                      "INFO controls: layout switch"}));
  EXPECT_EQ(Key("controller_layout"), "switch");
  EXPECT_EQ(gHostSettings.controllerLayout, kLayoutSwitch);
  EXPECT_EQ(gHostPageState.controlsLayoutShown.load(), 2u);
}

// No fixture here, so the links are cleared before and after. The Delete row appears only when the
// job reports textures, and it goes in before Back.
TEST(PageRowsTest, HdTexturesRowsFollowTheJob) {
  gPageLinks = {};
  int32_t rows[kHdRowsMax];
  uint32_t count = HdTexturesPageRows(rows);
  EXPECT_EQ(std::vector<int32_t>(rows, rows + count), (std::vector<int32_t>{kHdMake, kHdWorks, kHdBack}))
      << "no HD job: nothing to delete";
  gPageLinks.hdStatus = [](HdJobStatus* out) {
    out->haveTextures = 1;
    return 1;
  };
  count = HdTexturesPageRows(rows);
  EXPECT_EQ(std::vector<int32_t>(rows, rows + count), (std::vector<int32_t>{kHdMake, kHdWorks, kHdDelete, kHdBack}));
  gPageLinks = {};
}

// Frames are compared by unsigned difference. A marker at 0xFFFFFFFE seen from frame 3 is 5 frames
// old across the wrap, so it counts, while a marker one frame ahead (99 against 100) gives a huge
// number and does not. The last difference that counts is 6.
TEST(PageRowsTest, WithinSevenFramesOfTheMenuMarker) {
  struct Case {
    uint32_t frame, marked;
    int within;
  } cases[] = {{100, 100, 1}, {106, 100, 1}, {107, 100, 0}, {3, 0xFFFFFFFE, 1}, {99, 100, 0}};
  for (const Case& c : cases) {
    gFrameNumber = c.frame;
    gMenuDrawingFrames.menuMarkerFrame = c.marked;
    EXPECT_EQ(WithinSevenFrames(), c.within) << c.frame << " " << c.marked;
  }
  // Both counters are global and this test has no TearDown, so it puts them back to zero itself.
  gFrameNumber = 0;
  gMenuDrawingFrames.menuMarkerFrame = 0;
}

// The quit ends the process, so googletest runs it in a child process and checks that one's exit
// code, and the test program goes on.
TEST(PageQuitTest, TheQuitLineEndsTheHostWithZero) { EXPECT_EXIT(QuitToWindows(), ::testing::ExitedWithCode(0), ""); }

}  // namespace
