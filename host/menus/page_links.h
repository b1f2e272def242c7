// What the host's pages ask of features that are not written yet: each link is null until its
// feature lands, and a null link answers "not available" (nothing to show, nothing done). The pages
// read them on the game's pad and frame threads; they are set once at start-up.
#pragma once

#include <stdint.h>

#include "menus/pages/timed_presses.h"

// The HD-texture job's status as the HD Textures page shows it.
struct HdJobStatus {
  uint32_t state;  // 5 finished, 6 stopped, 3 waiting for the race to end, 1 preparing, 0 not started
  uint32_t done, total;
  uint32_t running;
  uint32_t deleting;
  uint32_t haveTextures;  // some are made: there is something to delete
};

// The update check's states as the Support page shows them.
enum : uint32_t { kUpdateIdle = 0, kUpdateChecking = 1, kUpdateFound = 3, kUpdateDownloading = 6 };

struct PageLinks {
  // The HD-texture job: fills the status, 0 when there is no job.
  int (*hdStatus)(HdJobStatus* out);
  int (*hdStartOrPause)();
  int (*hdDelete)();
  // The update check: its state, and a press of the Support page's action row (1 when taken).
  uint32_t (*updateStatus)();
  int (*updateAction)();
  // Shortcuts (0 desktop, 1 Start menu) and the Steam shortcut: 1 when the change was made.
  int (*setShortcut)(uint32_t which, int on);
  int (*setSteamShortcut)(int on);
  // Refreshes the Setup sign's state words when the sign opens.
  void (*setupSignRefresh)();
  // The achievements of the profile in use.
  uint32_t (*achievementCount)();
  // The save locations, and the presses that take the game's Save Game pages through an overwrite
  // of the chosen save (their count; 0 when there are none to give).
  uint32_t (*saveLocationCount)();
  uint32_t (*saveOverwritePresses)(TimedPressStep* steps, uint32_t capacity);
  // The pause menu's stored press sequences (0, 1, 2): their count, 0 when there are none.
  uint32_t (*pauseSequence)(uint32_t which, TimedPressStep* steps, uint32_t capacity);
  // The game's save-name buffer and the length its page declares; null until the page is located.
  char* (*saveNameBuffer)(uint32_t* length);
};
extern PageLinks gPageLinks;

// The HD job's status, all 0 while there is no job.
HdJobStatus HdTexturesStatus();
