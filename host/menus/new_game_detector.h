// The new-game detector: the game's screens of a new game's set-up, held for 30 frames, open the
// Difficulty page (or the save-location sign) once per run, unless a saved game was loaded first.
// Fed each frame end with what the frame showed; portable, so that its rule reads as a table.
#pragma once

#include <stdint.h>

enum : uint32_t { kNewGameFrames = 30, kNewGameTitleFrames = 4 };

struct NewGameSignals {
  uint32_t state;       // the game's state word
  uint32_t promptMask;  // the frame's prompt pictures: bit 0 A, 1 B, 2 X, 3 Y
  uint32_t menuDrawRecent;
  uint32_t mainMenuNew;
  uint32_t frameNumber, lastKind3TitleFrame;
  uint32_t savedGameLoaded;
  uint32_t hostPagesReady;
  uint32_t difficultyPrompt;
  uint32_t saveLocationSignsReady;
  uint32_t saveLocationCount;
};

struct NewGameDetector {
  uint32_t frames;  // in a row that looked like a new game's set-up
  uint8_t fired;    // once per run, never cleared
};

enum NewGameAction : uint32_t { kNewGameNothing, kNewGameOpenSaveLocationSign, kNewGameAskDifficulty };

NewGameAction StepNewGameDetector(NewGameDetector* detector, const NewGameSignals& signals);
