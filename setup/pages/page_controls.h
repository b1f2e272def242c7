// Each page's controls, in focus order, and its title: what the current record offers.
#pragma once

#include "pages/setup_state.h"

enum SetupPageNumber {
  kPageNumberChooseCopy = 0,
  kPageNumberInstalled = 1,
  kPageNumberProgress = 2,
  kPageNumberDone = 3,
  kPageNumberFailed = 4,
  kPageNumberInstallFolder = 5,
  kPageNumberRemove = 6,
  kPageNumberSetupMissing = 7,
};

// RunAction's codes.
enum SetupAction {
  kActionNone = 0,
  kActionChooseFolder = 1,
  kActionChooseImage = 2,
  kActionInstallFromSource = 3,
  kActionRepair = 4,
  kActionFirstPageZero = 5,
  kActionPlay = 6,
  kActionClose = 7,
  kActionStop = 8,
  kActionOpenLog = 9,
  kActionBackToStart = 10,
  kActionChooseInstallFolder = 11,
  kActionInstallProgram = 12,
  kActionRemove = 14,
  kActionToggled = 15,
  kActionFocusMoved = 16,
  kActionCheckUpdates = 17,
};

// The current page's controls (at most kMaxPageControls); texts may point into the record.
int32_t BuildPageControls(const SetupState* state, SetupControl* controls);
const char* PageTitle(const SetupState* state);

// Page 5's install button by what is known of the folder and the source.
struct InstallButton {
  const char* label;
  const char* help;
  bool enabled;
};
InstallButton PageFiveInstallButton(bool gamePresent, bool installFolderSet, bool sourceValid);
