/*
 * Turns the setup's state record into what a page offers: its buttons and checkboxes with their
 * places, texts, actions and enabled flags, and its title. BuildPageControls switches on the page
 * number and appends to the caller's array through Add; the order of the Add calls is the index
 * order that the focus uses. Page 5 leaves its install button to PageFiveInstallButton, which
 * decides from three facts alone. Nothing is kept between calls, so the list has to be built again
 * when the state changes.
 */
#include "pages/page_controls.h"

namespace {

constexpr const char kGameFolderHelp[] = "The folder with default.xbe and the .vpf files, copied from your own disc";
constexpr const char kDiscImageHelp[] = "A disc image (.iso) you made of your own disc";
constexpr const char kOpenLogHelp[] = "KerbwickSetup.log: everything the setup did";
constexpr const char kIntoFolderHelp[] = "Install the game into this folder from your own files";
constexpr const char kChooseFilesFirst[] = "Choose your game files first";
constexpr const char kChooseFolderFirst[] = "Choose a folder to install into first";

struct ControlList {
  SetupControl* controls;
  int32_t count;
};

void Add(ControlList* list, int32_t kind, float x, float y, float width, float height, const char* label,
         const char* help, int32_t action, bool enabled, int32_t checkbox = kCheckboxNone) {
  // A full list drops the control without a word, so the caller's array of kMaxPageControls is
  // never overrun; a page that outgrows the limit simply lacks its last controls.
  if (list->count >= kMaxPageControls) return;
  // The initialiser follows the field order of SetupControl, where the checkbox comes before
  // enabled, the reverse of this function's parameters.
  list->controls[list->count++] = {kind, x, y, width, height, label, help, action, checkbox, enabled};
}

constexpr int32_t B = kControlBigButton, S = kControlSmallButton, C = kControlCheckbox;

}  // namespace

// The button needs a folder and something to play from: either the game already there or a valid
// source. A present game without a valid source makes it an update, which leaves the game files as
// they are; a valid source makes it an install even over a present game.
InstallButton PageFiveInstallButton(bool gamePresent, bool installFolderSet, bool sourceValid) {
  if (gamePresent && installFolderSet) {
    if (!sourceValid)
      return {"Update", "Put this version in the folder: your game files, saves and settings stay", true};
    return {"Install", kIntoFolderHelp, true};
  }
  // Without a folder the button is disabled whatever the source, but its label already tells which
  // of the two it would be.
  if (gamePresent) return {sourceValid ? "Install" : "Update", kChooseFolderFirst, false};
  // No game is present from here on, so the source alone decides: a valid one enables the button,
  // otherwise the help names the missing step.
  if (installFolderSet) return {"Install", sourceValid ? kIntoFolderHelp : kChooseFilesFirst, sourceValid};
  return {"Install", kChooseFolderFirst, false};
}

int32_t BuildPageControls(const SetupState* state, SetupControl* controls) {
  ControlList list = {controls, 0};
  // A source not chosen yet and one found wrong count alike here: both leave the install button
  // disabled, and its help asks for the files.
  bool sourceValid = state->sourceValidity == kSourceValid;
  switch (state->page) {
    case kPageNumberChooseCopy:
      Add(&list, B, 135, 236, 255, 44, "Game folder…", kGameFolderHelp, kActionChooseFolder, true);
      Add(&list, B, 410, 236, 255, 44, "Disc image (.iso)…", kDiscImageHelp, kActionChooseImage, true);
      Add(&list,
          B,
          175,
          432,
          210,
          40,
          "Install",
          sourceValid ? "Install the game from the files you chose" : kChooseFilesFirst,
          kActionInstallFromSource,
          sourceValid);
      Add(&list, B, 415, 432, 210, 40, "Quit", "Close the setup", kActionClose, true);
      break;
    case kPageNumberInstalled:
      Add(&list, B, 210, 226, 380, 40, "Play", "Start The Quimbles Kerbwick", kActionPlay, true);
      Add(&list,
          B,
          210,
          276,
          380,
          40,
          "Repair current build",
          "Makes the game's menu pictures again from your installed game files: if some are missing, or after an update",
          kActionRepair,
          true);
      Add(&list,
          B,
          210,
          326,
          380,
          40,
          "Install again from disc files",
          "Choose your game files again and install from them",
          kActionFirstPageZero,
          true);
      // The help may point straight into state->updateText, so the list must not outlive the
      // record, and a changed text shows without a rebuild. The button is disabled while a check
      // runs, so a second one cannot be started from it.
      Add(&list,
          S,
          84,
          438,
          196,
          30,
          state->updateRunning ? "Checking…" : "Check for updates",
          state->updateText[0] != 0
              ? state->updateText
              : "Look for a newer version on the GitHub page (it downloads and starts its installer)",
          kActionCheckUpdates,
          !state->updateRunning);
      Add(&list, S, 612, 438, 104, 30, "Quit", "Close the setup", kActionClose, true);
      break;
    case kPageNumberProgress: {
      // After the stop is requested the button stays in its place but disabled, with a label that
      // shows the request was taken, until the page changes.
      bool pressed = LoadWord(state->task.stopRequested) != 0;
      Add(&list,
          B,
          295,
          432,
          210,
          40,
          pressed ? "Stopping…" : "Stop",
          "Stop the setup (you can run it again later)",
          kActionStop,
          !pressed);
      break;
    }
    case kPageNumberDone:
      // The done page serves two kinds of task: after a removal there is nothing left to play, so
      // it offers only Close.
      if (LoadWord(state->task.kind) == kTaskRemoval) {
        Add(&list, B, 295, 420, 210, 40, "Close", "Close", kActionClose, true);
      } else {
        Add(&list, B, 230, 316, 340, 48, "Play", "Start the game (the setup closes)", kActionPlay, true);
        Add(&list, S, 180, 430, 200, 32, "Open the log", kOpenLogHelp, kActionOpenLog, true);
        Add(&list, S, 420, 430, 200, 32, "Close", "Close the setup", kActionClose, true);
      }
      break;
    case kPageNumberFailed:
      Add(&list, B, 175, 420, 210, 40, "Back", "Back to the start", kActionBackToStart, true);
      Add(&list, B, 415, 420, 210, 40, "Open the log", kOpenLogHelp, kActionOpenLog, true);
      break;
    case kPageNumberInstallFolder: {
      Add(&list,
          S,
          572,
          214,
          108,
          32,
          "Change…",
          "Choose another folder (not Program Files: Windows does not let games save there)",
          kActionChooseInstallFolder,
          true);
      Add(&list, B, 135, 340, 255, 36, "Game folder…", kGameFolderHelp, kActionChooseFolder, true);
      Add(&list, B, 410, 340, 255, 36, "Disc image (.iso)…", kDiscImageHelp, kActionChooseImage, true);
      // An empty folder text stands for no folder chosen. The page's own Add call takes label,
      // help and enabled from the one result, so the three cannot disagree.
      InstallButton install = PageFiveInstallButton(state->gamePresent, state->installFolder[0] != 0, sourceValid);
      Add(&list, B, 175, 432, 210, 40, install.label, install.help, kActionInstallProgram, install.enabled);
      Add(&list, B, 415, 432, 210, 40, "Quit", "Close without installing", kActionClose, true);
      break;
    }
    case kPageNumberRemove:
      // Both checkboxes share one action; the checkbox value passed last is what tells them apart,
      // and CheckboxFlag turns it into the flag in the record when the box is drawn. They are
      // added before the buttons, so they come first in the focus order.
      Add(&list,
          C,
          150,
          300,
          520,
          24,
          "Also delete my saved games and settings",
          "Save Data, Screenshots and Kerbwick.ini (kept unless ticked)",
          kActionToggled,
          true,
          kCheckboxDeleteSaves);
      Add(&list,
          C,
          150,
          328,
          520,
          24,
          "Also delete the installed game files",
          "Game Data: the copy of your disc and the pictures made from it",
          kActionToggled,
          true,
          kCheckboxDeleteGameFiles);
      Add(&list, B, 175, 432, 210, 40, "Remove", "Remove the program from this PC", kActionRemove, true);
      Add(&list, B, 415, 432, 210, 40, "Cancel", "Keep everything", kActionClose, true);
      break;
    case kPageNumberSetupMissing:
      Add(&list, B, 295, 420, 210, 40, "Quit", "Close the setup", kActionClose, true);
      break;
  }
  return list.count;
}

// The task's kind matters only on the progress and done pages. A kind without a title of its own
// there falls back to "Installing" or "All done!".
const char* PageTitle(const SetupState* state) {
  int32_t kind = LoadWord(state->task.kind);
  switch (state->page) {
    case kPageNumberChooseCopy: return "Choose your own copy of the game";
    case kPageNumberInstalled: return "The game is installed here";
    case kPageNumberProgress:
      if (kind == kTaskRepair) return "Making the pictures again";
      if (kind == kTaskProgramCopy) return "Copying the program";
      if (kind == kTaskRemoval) return "Removing";
      return "Installing";
    case kPageNumberDone: return kind == kTaskRemoval ? "Removed" : "All done!";
    case kPageNumberFailed: return "The setup stopped";
    case kPageNumberInstallFolder: return "Install the game";
    case kPageNumberRemove: return "Remove The Quimbles Kerbwick?";
    case kPageNumberSetupMissing: return "Some of the setup's files are missing";
  }
  // A page number without a case gets an empty text, not null, because the caller draws the result
  // without a test.
  return "";
}
