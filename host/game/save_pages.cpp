// The save pages and high scores. Until they are written the game keeps its own texts, pages and
// tables: each body leaves the game as it is.
#include "game/patches/game_patch_hooks.h"

void GreyBarLocationText(uint32_t location, char* buffer) {}
void TrackSavePage(uint32_t page) {}
uint32_t AskBeforeRaceSave() { return 0; }
void OnRoundHighScores() {}
void OnHeadToHeadWinner(uint32_t screen) {}
void CleanHighScores() {}
