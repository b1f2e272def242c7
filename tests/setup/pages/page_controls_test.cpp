// Each page's controls and title against the tables of the setup's page layout, written out here
// row by row as the layout gives them (not taken from the code), and page 5's install button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pages/page_controls.h"
#include "pages/setup_state.h"

namespace {

// One control in the form that both sides share: the tables below write these rows by hand, and
// Built turns the real controls into them. The rows are filled by position, so a change in the
// order of the fields must be carried into every table.
struct ControlRow {
  char kind;  // 'B' big button, 'S' small button, 'C' checkbox
  float x, y, width, height;
  std::string label, help;
  int action;  // 15 for a checkbox
  bool enabled;
};

// Texts that stand on more than one page: the two source helps on pages 0 and 5, the log's on
// pages 3 and 4. They are written out again here, so a new wording in the page code fails these
// tests until it is changed here too.
const char* const kFolderHelp = "The folder with default.xbe and the .vpf files, copied from your own disc";
const char* const kImageHelp = "A disc image (.iso) you made of your own disc";
const char* const kLogHelp = "KerbwickSetup.log: everything the setup did";

// A state with everything at zero apart from the page and the task's fraction: texts are empty and
// flags false, so a case sets only what it is about.
SetupState StateOn(int page) {
  SetupState state = {};
  state.page = page;
  state.task.fraction = -1;
  return state;
}

// Runs the page code on a state and copies what it made into rows. Labels and helps become strings
// of their own, so the rows stay usable after the controls and the state are gone.
std::vector<ControlRow> Built(const SetupState& state) {
  // Four slots more than a page may use: a page that makes up to four too many fails the check of
  // the count instead of writing past the array.
  SetupControl controls[kMaxPageControls + 4];
  int32_t count = BuildPageControls(&state, controls);
  EXPECT_LE(count, kMaxPageControls);
  std::vector<ControlRow> rows;
  for (int32_t i = 0; i < count; i++) {
    const SetupControl& c = controls[i];
    // Whatever is neither button kind counts as a checkbox, so a further kind would show up here
    // as 'C'.
    char kind = c.kind == kControlBigButton ? 'B' : c.kind == kControlSmallButton ? 'S' : 'C';
    rows.push_back({kind, c.x, c.y, c.width, c.height, c.label, c.help, c.action, c.enabled});
  }
  return rows;
}

// Compares in order, so the right controls in the wrong sequence fail too.
void ExpectRows(const std::vector<ControlRow>& got, const std::vector<ControlRow>& want, const std::string& name) {
  // A wrong count leaves only this function: the indexing below stays within both lists, and the
  // caller goes on to its next case.
  ASSERT_EQ(got.size(), want.size()) << name;
  for (size_t i = 0; i < want.size(); i++) {
    // Puts the case, the index and the wanted label before each failure, as in "page 2 control 0
    // Stop".
    SCOPED_TRACE(name + " control " + std::to_string(i) + " " + want[i].label);
    EXPECT_EQ(got[i].kind, want[i].kind);
    // Exact comparison of floats works here because the layout's numbers are whole and small,
    // which a float holds without rounding.
    EXPECT_EQ(got[i].x, want[i].x);
    EXPECT_EQ(got[i].y, want[i].y);
    EXPECT_EQ(got[i].width, want[i].width);
    EXPECT_EQ(got[i].height, want[i].height);
    EXPECT_EQ(got[i].label, want[i].label);
    EXPECT_EQ(got[i].help, want[i].help);
    EXPECT_EQ(got[i].action, want[i].action);
    EXPECT_EQ(got[i].enabled, want[i].enabled);
  }
}

TEST(PageControls, EachPageOffersTheControlsOfTheLayout) {
  struct Case {
    std::string name;
    SetupState state;
    std::vector<ControlRow> rows;
  };
  // Each case takes a copy of s, so s can be changed or started afresh afterwards without touching
  // the cases already listed.
  std::vector<Case> cases;
  SetupState s = StateOn(0);
  cases.push_back({"page 0, nothing chosen",
                   s,
                   {{'B', 135, 236, 255, 44, "Game folder…", kFolderHelp, 1, true},
                    {'B', 410, 236, 255, 44, "Disc image (.iso)…", kImageHelp, 2, true},
                    {'B', 175, 432, 210, 40, "Install", "Choose your game files first", 3, false},
                    {'B', 415, 432, 210, 40, "Quit", "Close the setup", 7, true}}});
  // Still the state of the case before, with one field changed: only Install's help and its
  // enabled flag may differ.
  s.sourceValidity = kSourceValid;
  cases.push_back({"page 0, a valid source",
                   s,
                   {{'B', 135, 236, 255, 44, "Game folder…", kFolderHelp, 1, true},
                    {'B', 410, 236, 255, 44, "Disc image (.iso)…", kImageHelp, 2, true},
                    {'B', 175, 432, 210, 40, "Install", "Install the game from the files you chose", 3, true},
                    {'B', 415, 432, 210, 40, "Quit", "Close the setup", 7, true}}});
  const char* repairHelp =
      "Makes the game's menu pictures again from your installed game files: if some are missing, or after an update";
  s = StateOn(1);
  // Kept in a variable because the next case wants the same rows except for the update button.
  std::vector<ControlRow> page1 = {
      {'B', 210, 226, 380, 40, "Play", "Start The Quimbles Kerbwick", 6, true},
      {'B', 210, 276, 380, 40, "Repair current build", repairHelp, 4, true},
      {'B',
       210,
       326,
       380,
       40,
       "Install again from disc files",
       "Choose your game files again and install from them",
       5,
       true},
      {'S',
       84,
       438,
       196,
       30,
       "Check for updates",
       "Look for a newer version on the GitHub page (it downloads and starts its installer)",
       17,
       true},
      {'S', 612, 438, 104, 30, "Quit", "Close the setup", 7, true}};
  cases.push_back({"page 1", s, page1});
  s.updateRunning = true;
  snprintf(s.updateText, sizeof(s.updateText), "%s", "Looking for a newer version…");
  // Row 3 is the update button. While a check runs it keeps its place and action, takes its help
  // from updateText and can't be pressed.
  page1[3] = {'S', 84, 438, 196, 30, "Checking…", "Looking for a newer version…", 17, false};
  cases.push_back({"page 1, an update check running", s, page1});
  s = StateOn(2);
  cases.push_back(
      {"page 2", s, {{'B', 295, 432, 210, 40, "Stop", "Stop the setup (you can run it again later)", 8, true}}});
  // After the press the button stays where it was with the same help, but has a new label and is
  // disabled.
  StoreWord(s.task.stopRequested, 1);
  cases.push_back({"page 2, stop pressed",
                   s,
                   {{'B', 295, 432, 210, 40, "Stopping…", "Stop the setup (you can run it again later)", 8, false}}});
  s = StateOn(3);
  cases.push_back({"page 3",
                   s,
                   {{'B', 230, 316, 340, 48, "Play", "Start the game (the setup closes)", 6, true},
                    {'S', 180, 430, 200, 32, "Open the log", kLogHelp, 9, true},
                    {'S', 420, 430, 200, 32, "Close", "Close the setup", 7, true}}});
  // A removal leaves page 3 with Close alone, as neither Play nor the log is offered then.
  StoreWord(s.task.kind, kTaskRemoval);
  cases.push_back({"page 3 after a removal", s, {{'B', 295, 420, 210, 40, "Close", "Close", 7, true}}});
  s = StateOn(4);
  cases.push_back({"page 4",
                   s,
                   {{'B', 175, 420, 210, 40, "Back", "Back to the start", 10, true},
                    {'B', 415, 420, 210, 40, "Open the log", kLogHelp, 9, true}}});
  s = StateOn(5);
  // With a folder set, the missing source is what keeps Install disabled, and its help says so.
  // Its action is 12 here, where page 0's Install has 3.
  snprintf(s.installFolder, sizeof(s.installFolder), "%s", "C:\\Games\\The Quimbles Kerbwick");
  cases.push_back({"page 5, a folder and no source",
                   s,
                   {{'S',
                     572,
                     214,
                     108,
                     32,
                     "Change…",
                     "Choose another folder (not Program Files: Windows does not let games save there)",
                     11,
                     true},
                    {'B', 135, 340, 255, 36, "Game folder…", kFolderHelp, 1, true},
                    {'B', 410, 340, 255, 36, "Disc image (.iso)…", kImageHelp, 2, true},
                    {'B', 175, 432, 210, 40, "Install", "Choose your game files first", 12, false},
                    {'B', 415, 432, 210, 40, "Quit", "Close without installing", 7, true}}});
  s = StateOn(6);
  // Both checkboxes carry action 15, so the action doesn't tell them apart; the next test checks
  // which flag each one changes.
  cases.push_back({"page 6",
                   s,
                   {{'C',
                     150,
                     300,
                     520,
                     24,
                     "Also delete my saved games and settings",
                     "Save Data, Screenshots and Kerbwick.ini (kept unless ticked)",
                     15,
                     true},
                    {'C',
                     150,
                     328,
                     520,
                     24,
                     "Also delete the installed game files",
                     "Game Data: the copy of your disc and the pictures made from it",
                     15,
                     true},
                    {'B', 175, 432, 210, 40, "Remove", "Remove the program from this PC", 14, true},
                    {'B', 415, 432, 210, 40, "Cancel", "Keep everything", 7, true}}});
  s = StateOn(7);
  cases.push_back({"page 7", s, {{'B', 295, 420, 210, 40, "Quit", "Close the setup", 7, true}}});
  for (const Case& c : cases) ExpectRows(Built(c.state), c.rows, c.name);
}

TEST(PageControls, PageSixsCheckboxesTargetTheirOwnFlags) {
  SetupState state = StateOn(6);
  SetupControl controls[kMaxPageControls];
  // Stops the test on another count, since the lines below read the first three controls.
  ASSERT_EQ(BuildPageControls(&state, controls), 4);
  // Compares addresses: the flag must be the field inside this very state, not a copy of its
  // value.
  EXPECT_EQ(CheckboxFlag(&state, controls[0].checkboxTarget), &state.deleteSaves);
  EXPECT_EQ(CheckboxFlag(&state, controls[1].checkboxTarget), &state.deleteGameFiles);
  // Control 2 is the Remove button, which has no flag to change.
  EXPECT_EQ(CheckboxFlag(&state, controls[2].checkboxTarget), nullptr);
}

TEST(PageControls, PageFivesInstallButtonFollowsItsTable) {
  const std::string update = "Put this version in the folder: your game files, saves and settings stay";
  const std::string into = "Install the game into this folder from your own files";
  const std::string firstFiles = "Choose your game files first";
  const std::string firstFolder = "Choose a folder to install into first";
  struct Case {
    bool present, folderSet, sourceValid;
    std::string label, help;
    bool enabled;
  };
  // All eight combinations of the three conditions. The label is "Update" only with a game present
  // and no valid source. Install is enabled when a folder is set and there is either a game
  // present or a valid source. A missing folder is named before missing files: with neither, the
  // help asks for the folder.
  const Case cases[] = {
      {true, true, false, "Update", update, true},
      {true, true, true, "Install", into, true},
      {true, false, false, "Update", firstFolder, false},
      {true, false, true, "Install", firstFolder, false},
      {false, true, false, "Install", firstFiles, false},
      {false, true, true, "Install", into, true},
      {false, false, false, "Install", firstFolder, false},
      {false, false, true, "Install", firstFolder, false},
  };
  for (const Case& c : cases) {
    SetupState state = StateOn(5);
    state.gamePresent = c.present;
    if (c.folderSet) snprintf(state.installFolder, sizeof(state.installFolder), "%s", "D:\\Kerbwick");
    state.sourceValidity = c.sourceValid ? kSourceValid : kSourceNotValid;
    std::vector<ControlRow> rows = Built(state);
    // Guards rows[3] below, the fourth of page 5's five controls, which is the install button.
    ASSERT_EQ(rows.size(), 5u);
    // Shows the case as three digits in the order present, folder, source: "110" is the first row.
    SCOPED_TRACE(std::to_string(c.present) + std::to_string(c.folderSet) + std::to_string(c.sourceValid));
    EXPECT_EQ(rows[3].label, c.label);
    EXPECT_EQ(rows[3].help, c.help);
    EXPECT_EQ(rows[3].enabled, c.enabled);
    // The action stays the same when the label reads "Update".
    EXPECT_EQ(rows[3].action, 12);
  }
}

TEST(PageControls, TitlesFollowThePageAndTheTask) {
  struct Case {
    int page;
    int kind;
    std::string title;
  };
  // The task's kind changes the title on pages 2 and 3. Page 4 is tried with a removal, whose
  // title must not turn into "Removed" there.
  const Case cases[] = {
      {0, kTaskInstall, "Choose your own copy of the game"},
      {1, kTaskInstall, "The game is installed here"},
      {2, kTaskInstall, "Installing"},
      {2, kTaskRepair, "Making the pictures again"},
      {2, kTaskProgramCopy, "Copying the program"},
      {2, kTaskRemoval, "Removing"},
      {3, kTaskInstall, "All done!"},
      {3, kTaskProgramCopy, "All done!"},
      {3, kTaskRemoval, "Removed"},
      {4, kTaskRemoval, "The setup stopped"},
      {5, kTaskInstall, "Install the game"},
      {6, kTaskInstall, "Remove The Quimbles Kerbwick?"},
      {7, kTaskInstall, "Some of the setup's files are missing"},
  };
  for (const Case& c : cases) {
    SetupState state = StateOn(c.page);
    StoreWord(state.task.kind, c.kind);
    EXPECT_EQ(std::string(PageTitle(&state)), c.title) << c.page << " " << c.kind;
  }
}

}  // namespace
