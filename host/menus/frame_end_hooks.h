// What the frame end asks of pages and parts still to come: each hook here draws nothing, or answers
// 0 (no title, no count), until the part that owns it lands and fills its body. The frame end has
// already tested the gate that it documents for each one, and set the page's backdrop and layout.
#pragma once

#include <stdint.h>

struct HostResource;

// The HD-texture job's supervision, once a frame; raises the rescan request when it reports new files.
void HdTexturesTick();
// The menu hooks: the new pause menu is on, the new Options screen is active.
uint32_t NewPauseMenuOn();

// The overlays on the game's own screens.
void DrawHostControlsPage(HostResource* target);
void DrawNewPauseMenuPages(HostResource* target);  // itself checks its page, the 0.2 s and pictures
void DrawNewOptionsPages(HostResource* target);    // itself checks the screen, its page and row
void DrawMainMenuOverlay(HostResource* target);    // with the corner picture, when it loaded
void DrawQuitQuestionSigns(HostResource* target);
void DrawRestartQuestionSigns(HostResource* target);
void DrawAchievementPopUp(HostResource* target, const char* title);

// The pages.
void DrawDifficultyPage(HostResource* target);
void DrawSaveLocationSign(HostResource* target);
void DrawWelcomePage(HostResource* target);
void DrawSetupSign(HostResource* target);
void DrawProfileSign(HostResource* target);
void DrawSaveNameKeyboard(HostResource* target);
void DrawAchievementsPage(HostResource* target);
void DrawControllerIconsPage(HostResource* target);
void DrawSupportPage(HostResource* target);
void DrawStartupOptionsPage(HostResource* target);
void DrawCheatsPage(HostResource* target);
void LayOutChangelog();
void DrawChangelogPage(HostResource* target);

// Answers of the game's parts.
uint32_t SaveLocationCount();
uint32_t AchievementCount();
// The title of an achievement won a moment ago, or null.
const char* AchievementBanner();
