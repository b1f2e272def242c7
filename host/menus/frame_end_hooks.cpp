/*
 * Gives each hook an empty body or a zero answer. The answers also steer the callers: a null
 * banner and a zero achievement count keep their drawing hooks from being called, and
 * NewPauseMenuOn at 0 leaves the fly-by prompt unshifted.
 */
#include "frame_end_hooks.h"

void HdTexturesTick() {}
uint32_t NewPauseMenuOn() { return 0; }

void DrawHostControlsPage(HostResource*) {}
void DrawNewPauseMenuPages(HostResource*) {}
void DrawNewOptionsPages(HostResource*) {}
void DrawMainMenuOverlay(HostResource*) {}
void DrawQuitQuestionSigns(HostResource*) {}
void DrawRestartQuestionSigns(HostResource*) {}
void DrawAchievementPopUp(HostResource*, const char*) {}

void DrawDifficultyPage(HostResource*) {}
void DrawSaveLocationSign(HostResource*) {}
void DrawWelcomePage(HostResource*) {}
void DrawSetupSign(HostResource*) {}
void DrawProfileSign(HostResource*) {}
void DrawSaveNameKeyboard(HostResource*) {}
void DrawAchievementsPage(HostResource*) {}
void DrawControllerIconsPage(HostResource*) {}
void DrawSupportPage(HostResource*) {}
void DrawStartupOptionsPage(HostResource*) {}
void DrawCheatsPage(HostResource*) {}
void LayOutChangelog() {}
void DrawChangelogPage(HostResource*) {}

// At 0 the new-game detector cannot choose the save-location sign.
uint32_t SaveLocationCount() { return 0; }
uint32_t AchievementCount() { return 0; }
const char* AchievementBanner() { return nullptr; }
