/*
 * Counts matching frames in a row and turns the 30th into at most one action; one frame that does
 * not match starts the count again.
 */
#include "new_game_detector.h"

enum : uint32_t { kPromptA = 1, kPromptB = 2, kPromptX = 4, kTitleState = 4, kMenuState = 8 };

static bool LooksLikeNewGame(const NewGameSignals& s) {
  if (s.state != kTitleState && s.state != kMenuState) return false;
  if ((s.promptMask & (kPromptA | kPromptB)) != kPromptA || s.menuDrawRecent != 0) return false;
  if (s.mainMenuNew != 0) return s.frameNumber - s.lastKind3TitleFrame <= kNewGameTitleFrames;
  return (s.promptMask & kPromptX) != 0;
}

NewGameAction StepNewGameDetector(NewGameDetector* detector, const NewGameSignals& s) {
  if (!LooksLikeNewGame(s)) {
    detector->frames = 0;
    return kNewGameNothing;
  }
  detector->frames++;
  if (detector->frames < kNewGameFrames || detector->fired != 0) return kNewGameNothing;
  // Set before the checks below, so a loaded save or unready pages use up the run's only chance,
  // and nothing opens later.
  detector->fired = 1;
  if (s.savedGameLoaded != 0 || s.hostPagesReady == 0) return kNewGameNothing;
  if (s.difficultyPrompt != 0) return kNewGameAskDifficulty;
  if (s.saveLocationSignsReady != 0 && s.saveLocationCount != 0) return kNewGameOpenSaveLocationSign;
  return kNewGameNothing;
}
