// The rows each host page lists, for its pad input and its drawing alike, and the pages' own
// constants (visible rows, the settings' words each row writes).
#pragma once

#include <stdint.h>

enum : uint32_t {
  kDifficultyRows = 3,  // easy, medium, hard
  kIconsRows = 3,       // auto, playstation, nintendo
  kWelcomeRows = 2,     // show again, don't show again
  kSupportRows = 1,     // the update action
  kCheatsVisibleRows = 8,
  kAchievementsVisibleRows = 5,
  kChangelogVisibleLines = 14,
  kLayoutPageRows = 4,  // modern, classic, switch, the keyboard's keys
};

extern const char* const kDifficultyNames[kDifficultyRows];
extern const char* const kIconsRowKeys[kIconsRows];  // the button_prompts values
extern const char* const kLayoutKeys[3];             // the controller_layout values

// Startup Options rows.
enum StartupRow : int32_t {
  kStartupSkipLogos = 0,
  kStartupWelcome = 1,
  kStartupDisplay = 2,     // Flat Screen, VR Headset, VR Fast Handoff
  kStartupResolution = 3,  // 720p ... Custom
  kStartupPostSetup = 4,
};
enum : uint32_t { kStartupRows = 5 };

// The Setup sign's row codes (SetupSignRows lists them).
enum SetupRow : int32_t {
  kSetupDesktopShortcut = 0,
  kSetupStartMenuShortcut = 1,
  kSetupSteam = 2,
  kSetupControllerLayout = 4,
  kSetupControllerIcons = 5,
  kSetupChangelog = 6,
  kSetupContinue = 7,
  kSetupSkipLogos = 8,
  kSetupHdTextures = 9,
};

// HD Textures page rows.
enum HdRow : int32_t { kHdMake = 0, kHdWorks = 1, kHdDelete = 2, kHdBack = 3 };
enum : uint32_t { kHdRowsMax = 4 };
// The Works row's hd_when values: only in menus, in menus and races, also when the game is closed.
enum : uint32_t { kHdWhenCount = 3 };
extern const char* const kHdWhenValues[kHdWhenCount];
// Make, Works, Delete, Back; without Delete while the job reports nothing to delete.
uint32_t HdTexturesPageRows(int32_t (&rows)[kHdRowsMax]);

// The row after a push up (vertical +1) or down (-1) in a list of count rows, kept inside it.
uint32_t MoveRow(uint32_t row, uint32_t count, int32_t vertical);
// The first row shown so that row stays among visible rows from scroll.
uint32_t ScrollToShow(uint32_t row, uint32_t scroll, uint32_t visible);
