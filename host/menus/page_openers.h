// What opens the host's pages and what they list: the openers and availability tests, the rows of
// the Profiles and Setup signs, and the name-entry grid. Openers run on the game's pad or menu thread
// and write the page state.
#pragma once

#include <stdint.h>

void OpenDifficultyPage();
// 1 when the Profiles sign opened in its choose (or new-name) mode.
int OpenChangeProfilePage();
void OpenHeadToHeadPlayer2Page();
void OpenAchievementsPage();
void OpenControllerIconsPage();
void OpenSupportPage();
void OpenStartupOptionsPage();
void OpenCheatsPage();
void OpenChangelogPage();
// The Profiles sign at start (the Changelog first, the Welcome page, the Setup sign, the profiles):
// once a run, at the first front-end frame.
void OpenStartSignsOnce();

int ProfilesSignAvailable();
int ControllerIconsPageAvailable();
int SupportPageAvailable();
int StartupOptionsPageAvailable();
int CheatsPageAvailable();
int SaveNameKeyboardAvailable();
int SaveLocationSignsReady();
int ChangelogPageAvailable();
uint32_t ChangelogLineCount();
// Fewer than 7 frames since the draw recording last saw the game's menu marker.
int WithinSevenFrames();
// Whether the player's own icon (which = 2: icon_own.ico) or the game's (icon.ico) is in the PC data
// folder as a file.
int IconFileExists(uint32_t which);

// The Difficulty page's row for the game's difficulty word (values above 2 give 0).
uint32_t DifficultyChoiceOf(uint32_t gameDifficulty);
// The Controller Icons page's row for a button_prompts value: playstation 1, nintendo 2, others 0.
uint32_t IconsRowOf(int32_t buttonPrompts);

enum : int32_t {
  kProfileRowGuest = -2,
  kProfileRowNew = -3,
  kProfileSignRowsMax = 12,  // 10 profiles, Guest, new
  kSetupSignRowsMax = 9,
};
// The Profiles sign's rows in a mode: profile indexes, then Guest in mode 3 (player 2 chooses, without
// player 1's profile), then "make a new profile".
uint32_t ProfilesSignRows(uint32_t mode, int32_t (&rows)[kProfileSignRowsMax]);
// The Setup sign's rows; the pad rows only while a pad is connected.
uint32_t SetupSignRows(uint32_t connectedPads, int32_t (&rows)[kSetupSignRowsMax]);

// The name-entry grid: letter rows, the digit row (not in letters-only mode) and the special keys
// (a blank, not in letters-only mode; Delete; Done).
enum : uint8_t {
  kNameKeyDelete = 0xFF,
  kNameKeyDone = 0xFE,
  kNameTextMax = 15,
};
uint32_t NameGridLastRow(int lettersOnly);
uint32_t NameGridRowLength(int lettersOnly, uint32_t row);
uint8_t NameGridCharAt(int lettersOnly, uint32_t row, uint32_t column);
// Moves the page state's grid cursor: rows stop at the grid's edges, columns wrap within the row.
void MoveNameGridCursor(int lettersOnly, int32_t rowStep, int32_t columnStep);
// The character a typed key adds to text, or 0 when it is refused: letters upper-cased; in
// letters-only mode nothing else, otherwise digits and one blank between words; at most 15.
char FilterNameEntryChar(int lettersOnly, char typed, const char* text);
