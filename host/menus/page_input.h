// The pad on the host's pages, inside XpadGetState: port 0 drives the open page (port 1 the Profiles
// sign while player 2 chooses), and the game then gets a neutral pad. Presses count on their edges
// only: each port remembers its last A, B, START and X (1 at the start, so that a button held as a
// page opens does not count) and its last directions. Game pad thread only.
//
// The keyboard reaches the pages as the controllers core maps it: arrows are the D-pad, Enter is
// START and Esc is B. So START does what A does on every page, and every page can be left or
// finished with Esc or Enter.
#pragma once

#include <stdint.h>

#include <atomic>

#include "input/controllers.h"

struct PageEdges {
  uint32_t a, b, start, x;
  int32_t vertical, horizontal;  // +1 up / right, -1 down / left, 0 none
};

// The presses of one read: a direction once per push, a button on its change to pressed.
struct PagePresses {
  int32_t vertical, horizontal;
  uint32_t a, b, start, x;
};

enum : uint64_t { kOverwriteWait = 80000000 };  // 8 s for the game's Save Game pages to answer

struct PageInput {
  PageEdges edges[2];
  // After a press closed a page, the pad stays from the game until A, B, START and X are up, so that
  // the game never sees the end of that press as a press of its own.
  uint32_t holdUntilReleased[2];
  uint64_t overwriteSince;    // when the overwrite question (state 3) began, 0 not yet
  uint32_t overwritePresses;  // presses went into the Save Game pages for it
  int32_t profileToDelete;    // the profile the delete question asks about
  uint32_t textEntry;         // the window's text entry is on for a name
};
extern PageInput gPageInput;

// The start signs' words, which the frame end (opening them) and the pad thread (closing them) share.
struct StartSignWords {
  std::atomic<uint32_t> opened;              // once a run
  std::atomic<uint32_t> changelogReturnsTo;  // the Profiles mode the Changelog returns to, 0 none
};
extern StartSignWords gStartSigns;

// Back to the start: every button remembered as held, the start signs not opened yet.
void ResetPageInput();

PagePresses TakePagePresses(uint32_t port, const GamepadState& pad);

// The page input of one read on port 0 or 1, with the pad as the controllers core gave it; state
// becomes the game's share: neutral while a page takes the pad, and on port 0 the timed sequence's
// step while one plays. Returns 1 when a page took the pad. now is HostClockNow.
uint32_t RunPageInput(uint32_t port, GamepadState* state, uint32_t connectedPads, uint64_t now);

// The Profiles sign at start has been run through: Changelog first (a new version), Welcome, Setup
// sign, the profiles. Exposed for the openers.
void OpenNextStartSign(uint32_t after);
enum StartSign : uint32_t { kStartSignChangelog = 1, kStartSignWelcome, kStartSignSetup, kStartSignProfiles };

// The host keyboard over the game's save-name page, with the game's name when the grid can type it
// (letters only, at most 15), else its first letter; 1 when it opened.
int OpenSaveNameKeyboard();

// The quit line of a page: "quit: to Windows", then the host ends with 0.
[[noreturn]] void QuitToWindows();
