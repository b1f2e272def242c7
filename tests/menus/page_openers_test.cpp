// The page openers, the rows of the signs and the name-entry grid.
#include "menus/page_openers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "menus/pages/host_page_state.h"
#include "runtime/host_folders.h"
#include "runtime/settings.h"
#include "runtime/string_routines.h"
#include "scratch_folders.h"
#include "test_platform.h"

namespace {

// The fixture zeroes gHostPageState before and after each test, so a test starts with its pages
// closed and its ready flags at 0. It leaves gHostSettings and gPcDataFolder alone, so a test that
// changes one of those has to put it back itself.
struct PageOpenersTest : ::testing::Test {
  void SetUp() override {
    MemFill(&gHostPageState, 0, sizeof(gHostPageState));
    // Taking the log also empties it; the result is dropped here so that lines logged before the
    // test can't turn up in its expectations.
    TakeTestLog();
  }
  void TearDown() override { MemFill(&gHostPageState, 0, sizeof(gHostPageState)); }
};

// The font, both titles and the profiles setting are on and only hostPagesReady stays 0, so the
// gate alone must be what keeps the pages shut.
TEST_F(PageOpenersTest, NothingOpensWithoutTheHostPagesGate) {
  HostPageState& pages = gHostPageState;
  pages.hostFontReady = 1;
  pages.profilesTitleReady = 1;
  pages.changelogTitleReady = 1;
  gHostSettings.profiles = 1;
  void (*openers[])() = {OpenDifficultyPage,
                         OpenAchievementsPage,
                         OpenControllerIconsPage,
                         OpenSupportPage,
                         OpenStartupOptionsPage,
                         OpenCheatsPage,
                         OpenChangelogPage,
                         OpenHeadToHeadPlayer2Page};
  // These openers return nothing, so a refusal is seen from the outside: no page counts as open
  // and the log stays empty.
  for (auto open : openers) open();
  EXPECT_EQ(OpenChangeProfilePage(), 0);
  gHostSettings.profiles = 0;
  EXPECT_EQ(AnyHostPageOpen(), 0);
  EXPECT_TRUE(TakeTestLog().empty());
}

// Nothing closes a page between the calls, so the test also relies on openers working while other
// pages are open.
TEST_F(PageOpenersTest, OpenersSetTheirPageAndLogIt) {
  gHostPageState.hostPagesReady = 1;
  // A row and scroll left over from an earlier visit: opening the page must put both back to 0.
  gHostPageState.cheatsRow = 5;
  gHostPageState.cheatsScroll = 3;
  OpenCheatsPage();
  EXPECT_EQ(gHostPageState.cheatsOpen.load(), 1u);
  EXPECT_EQ(gHostPageState.cheatsRow.load(), 0u);
  EXPECT_EQ(gHostPageState.cheatsScroll.load(), 0u);
  EXPECT_EQ(AnyHostPageOpen(), 1);
  OpenStartupOptionsPage();
  OpenSupportPage();
  OpenAchievementsPage();
  OpenChangelogPage();
  // One line per opener in call order. The cheats line comes first because the log was not taken
  // after OpenCheatsPage.
  EXPECT_EQ(TakeTestLog(),
            (std::vector<std::string>{"INFO cheats: the page",
                                      "INFO startup options: the page",
                                      "INFO support: the page",
                                      "INFO achievements: the page",
                                      "INFO changelog: the page"}));

  // The page opens on the row of the prompts in use: PlayStation on 1, Nintendo on 2 and the other
  // four on 0. The page stays open through the loop, so each call has to work out the row afresh.
  struct Case {
    ButtonPrompts prompts;
    uint32_t row;
  } cases[] = {{kPromptsPlayStation, 1},
               {kPromptsNintendo, 2},
               {kPromptsKeyboard, 0},
               {kPromptsAuto, 0},
               {kPromptsXbox, 0},
               {kPromptsOriginal, 0}};
  ButtonPrompts saved = gHostSettings.buttonPrompts;
  for (const Case& c : cases) {
    gHostSettings.buttonPrompts = c.prompts;
    OpenControllerIconsPage();
    EXPECT_EQ(gHostPageState.iconsRow.load(), c.row) << c.prompts;
    EXPECT_EQ(TakeTestLog(),
              std::vector<std::string>{"INFO controller icons: the page (now " + std::to_string(c.row) + ")"});
  }
  gHostSettings.buttonPrompts = saved;

  // Choices 0 to 2 pass through unchanged; anything larger, such as 3 or 0xFFFFFFFF, falls back to
  // 0.
  for (uint32_t game : {0u, 1u, 2u, 3u, 0xFFFFFFFFu}) EXPECT_EQ(DifficultyChoiceOf(game), game > 2 ? 0 : game);
}

// All three ready flags are on, which leaves gHostSettings.profiles at 0 as the reason for the
// refusal. The test doesn't set it, so it depends on other tests putting it back to 0.
TEST_F(PageOpenersTest, ProfilePagesStayClosedWhileNoProfilesAreKept) {
  gHostPageState.hostPagesReady = 1;
  gHostPageState.hostFontReady = 1;
  gHostPageState.profilesTitleReady = 1;
  EXPECT_EQ(OpenChangeProfilePage(), 0);
  OpenHeadToHeadPlayer2Page();
  EXPECT_EQ(gHostPageState.profilesMode.load(), 0u);
  EXPECT_TRUE(TakeTestLog().empty());
}

// The flags build up from step to step, so each expectation depends on the lines above it and the
// order matters.
TEST_F(PageOpenersTest, AvailabilityNeedsTheGateTheFontAndTheTitle) {
  HostPageState& pages = gHostPageState;
  EXPECT_EQ(CheatsPageAvailable(), 0);
  pages.cheatsTitleReady = 1;
  pages.hostFontReady = 1;
  EXPECT_EQ(CheatsPageAvailable(), 0) << "not without the host pages' gate";
  pages.hostPagesReady = 1;
  EXPECT_EQ(CheatsPageAvailable(), 1);
  EXPECT_EQ(SupportPageAvailable(), 0);
  EXPECT_EQ(SaveNameKeyboardAvailable(), 0);
  EXPECT_EQ(SaveLocationSignsReady(), 0);
  // This one flag serves two checks: the signs need nothing more here, while the name keyboard
  // needs the font as well.
  pages.saveLocationSignsReady = 1;
  EXPECT_EQ(SaveNameKeyboardAvailable(), 1);
  EXPECT_EQ(SaveLocationSignsReady(), 1);
  pages.hostFontReady = 0;
  EXPECT_EQ(SaveNameKeyboardAvailable(), 0);
  EXPECT_EQ(SaveLocationSignsReady(), 1) << "the signs are pictures: no font needed";
  pages.changelogTitleReady = 1;
  EXPECT_EQ(ChangelogPageAvailable(), 0);
  pages.hostFontReady = 1;
  pages.hostPagesReady = 0;
  EXPECT_EQ(ChangelogPageAvailable(), 1) << "the Changelog needs only the font and its title";
}

TEST_F(PageOpenersTest, IconFilesAreFilesInThePcDataFolder) {
  std::string folder = ScratchFolder("icons");
  StrCopyBounded(gPcDataFolder, folder.c_str(), sizeof(gPcDataFolder));
  EXPECT_EQ(IconFileExists(1), 0);
  // The temporary stream closes at the end of the statement, so the file is on disk before the
  // next check.
  std::ofstream(folder + "/icon.ico") << "x";
  EXPECT_EQ(IconFileExists(1), 1);
  EXPECT_EQ(IconFileExists(2), 0);
  MakeFolder((folder + "/icon_own.ico").c_str());
  EXPECT_EQ(IconFileExists(2), 0) << "a folder of that name is no icon";
  // The folder is a global that the fixture doesn't reset; left set, it would point later tests at
  // this scratch folder.
  gPcDataFolder[0] = 0;
}

TEST_F(PageOpenersTest, SignRows) {
  int32_t profiles[kProfileSignRowsMax];
  // ASSERT rather than EXPECT: the array starts uninitialised, so a wrong count must stop the test
  // before the entries are read.
  ASSERT_EQ(ProfilesSignRows(1, profiles), 1u);
  EXPECT_EQ(profiles[0], kProfileRowNew);
  ASSERT_EQ(ProfilesSignRows(3, profiles), 2u);
  EXPECT_EQ(profiles[0], kProfileRowGuest);
  EXPECT_EQ(profiles[1], kProfileRowNew);

  // Copies just the returned count of rows, since the rest of the array holds no defined values.
  auto setup = [](uint32_t pads) {
    int32_t rows[kSetupSignRowsMax];
    uint32_t count = SetupSignRows(pads, rows);
    return std::vector<int32_t>(rows, rows + count);
  };
  // The lists are in display order, not numeric order. Two pads add rows 4 and 5 ahead of 6;
  // opened from the startup options with one pad, the list has none of 4, 5 and 6.
  EXPECT_EQ(setup(0), (std::vector<int32_t>{0, 1, 2, 8, 9, 6, 7}));
  EXPECT_EQ(setup(2), (std::vector<int32_t>{0, 1, 2, 8, 9, 4, 5, 6, 7}));
  gHostPageState.setupFromStartupOptions = 1;
  EXPECT_EQ(setup(1), (std::vector<int32_t>{0, 1, 2, 8, 9, 7}));
}

TEST_F(PageOpenersTest, TheNameGrid) {
  EXPECT_EQ(NameGridLastRow(0), 4u);
  EXPECT_EQ(NameGridLastRow(1), 3u);
  // Letters run ten to a row, so row 1, column 9 is letter 19 counting from A as 0, a T, and row 2
  // ends at column 5 with Z. The full grid then has a row of digits and a last row of space, 0xFF
  // and 0xFE; letters only drops the digits and the space. A key of 0 means there is no key at
  // that place.
  struct Case {
    int lettersOnly;
    uint32_t row, column;
    uint8_t key;
  } keys[] = {
      {0, 0, 0, 'A'},
      {0, 0, 9, 'J'},
      {0, 0, 10, 0},
      {0, 2, 5, 'Z'},
      {0, 2, 6, 0},
      {0, 3, 0, '0'},
      {0, 3, 9, '9'},
      {0, 4, 0, ' '},
      {0, 4, 1, 0xFF},
      {0, 4, 2, 0xFE},
      {0, 4, 3, 0},
      {0, 5, 0, 0},
      {1, 3, 0, 0xFF},
      {1, 3, 1, 0xFE},
      {1, 3, 2, 0},
      {1, 4, 0, 0},
      {1, 1, 9, 'T'},
  };
  for (const Case& c : keys) {
    EXPECT_EQ(NameGridCharAt(c.lettersOnly, c.row, c.column), c.key)
        << c.lettersOnly << " " << c.row << " " << c.column;
  }

  HostPageState& pages = gHostPageState;
  // The cursor starts at 0, 0 from the fixture and carries over from move to move.
  MoveNameGridCursor(0, 0, -1);
  EXPECT_EQ(pages.nameGridColumn.load(), 9u) << "columns wrap within the row";
  MoveNameGridCursor(0, 0, 1);
  EXPECT_EQ(pages.nameGridColumn.load(), 0u);
  MoveNameGridCursor(0, -1, 0);
  EXPECT_EQ(pages.nameGridRow.load(), 0u) << "rows stop at the top";
  pages.nameGridColumn = 8;
  MoveNameGridCursor(0, 2, 0);
  EXPECT_EQ(pages.nameGridRow.load(), 2u);
  EXPECT_EQ(pages.nameGridColumn.load(), 5u) << "onto the shorter row's last key";
  // Row 2 + 5 is held at 3, the last row of the letters-only grid. That row has two keys, so
  // column 5 is pulled back to 1, and the next step right wraps to 0.
  MoveNameGridCursor(1, 5, 0);
  EXPECT_EQ(pages.nameGridRow.load(), 3u) << "rows stop at the bottom";
  EXPECT_EQ(pages.nameGridColumn.load(), 1u);
  MoveNameGridCursor(1, 0, 1);
  EXPECT_EQ(pages.nameGridColumn.load(), 0u);

  // An accepted value of 0 means the character is refused. Lower case comes back as upper case, a
  // space may neither start a name nor follow another space, and 14 characters still take one more
  // while 15 are full.
  struct Typed {
    int lettersOnly;
    char typed;
    const char* text;
    char accepted;
  } typed[] = {
      {1, 'a', "", 'A'},
      {1, 'Q', "AB", 'Q'},
      {1, '5', "", 0},
      {1, ' ', "AB", 0},
      {0, '5', "", '5'},
      {0, ' ', "AB", ' '},
      {0, ' ', "AB ", 0},
      {0, ' ', "", 0},
      {0, '-', "A", 0},
      {0, 'z', "A", 'Z'},
      {0, 'A', "ABCDEFGHIJKLMN", 'A'},
      {0, 'A', "ABCDEFGHIJKLMNO", 0},
  };
  for (const Typed& t : typed) {
    EXPECT_EQ(FilterNameEntryChar(t.lettersOnly, t.typed, t.text), t.accepted)
        << t.lettersOnly << " '" << t.typed << "' after \"" << t.text << "\"";
  }
}

}  // namespace
