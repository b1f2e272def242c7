// Which of the host's pages is open, with its rows and modes, the readiness of their pictures and
// the notice line. The openers and the pad input write it on the game thread that reads the pad; the
// frame end, the draw recorder and the controllers core read it on other game threads. Each word is
// an atomic read and written whole (relaxed: no field orders another); each text is published so
// that a reader sees the old text or the new one, never a mix. Every field starts at 0.
#pragma once

#include <stdint.h>

#include <atomic>

typedef std::atomic<uint32_t> PageWord;

inline uint32_t Read(const PageWord& word) { return word.load(std::memory_order_relaxed); }
inline void Write(PageWord& word, uint32_t value) { word.store(value, std::memory_order_relaxed); }

// A NUL-terminated text of at most Bytes - 1 characters behind a sequence word, odd while a writer
// changes it: a reader copies the text and keeps the copy only when the word did not move meanwhile.
template <uint32_t Bytes>
struct PageText {
  static_assert(Bytes % 4 == 0);
  std::atomic<uint32_t> sequence;
  std::atomic<uint32_t> words[Bytes / 4];
};

enum : uint32_t {
  kProfileNameBytes = 16,
  kNoticeBytes = 64,
  kCheatRows = 16,
  kNoticeDuration = 20000000,  // 2 s in HostClockNow units
};

struct HostPageState {
  // Readiness: set by the picture loader once a page's pictures have all loaded.
  PageWord hostPagesReady;  // the 16 Difficulty pictures: the gate of every host page
  PageWord hostFontReady;
  PageWord saveLocationSignsReady;
  PageWord profilesTitleReady;
  PageWord iconsTitleReady, supportTitleReady, startupTitleReady, cheatsTitleReady;
  PageWord changelogTitleReady;  // the Changelog title and the big sign
  PageWord achievementsTitleReady, welcomeTitleReady, setupTitleReady, postSetupTitleReady, hdTexturesTitleReady;
  PageWord controlsPicturesReady;

  // Difficulty page.
  PageWord difficultyOpen;
  PageWord difficultyAsked;
  // 1 when the page was opened by the new-game detector, where B does not close it; 0 when it was
  // opened from the main menu.
  PageWord difficultyAtNewGame;
  PageWord difficultyChoice;  // 0 easy, 1 medium, 2 hard

  // Profiles sign. Modes: 0 closed, 1 choose, 2 type a new name, 3 player 2 chooses, 4 player 2
  // types a name, 5 delete question, 6 Welcome, 7 Setup sign, 8 hidden behind the first Changelog.
  PageWord profilesMode;
  PageWord profilesRow;
  PageText<kProfileNameBytes> profileNameText;
  PageWord nameGridColumn, nameGridRow;
  PageWord profileNameTaken;
  PageWord profilesFromChangeProfile;
  PageWord setupFromStartupOptions;

  // Save-location sign.
  PageWord saveLocationSignOpen;  // 0 closed, 1 or 2 its two stages
  PageWord saveLocationRow;
  PageWord saveLocationQuestionRow;
  PageWord saveLocationQuestion;  // 0 none, 1 overwrite or new, 2 note or new location, 3 overwrite

  // Other pages.
  PageWord achievementsOpen;
  PageWord achievementsScroll;       // first line the pad input wants
  PageWord achievementsScrollShown;  // first line drawn, moving toward the wanted one
  PageWord iconsOpen, iconsRow;      // rows 0 auto, 1 playstation, 2 nintendo
  PageWord supportOpen;
  PageWord startupOpen, startupRow;
  PageWord cheatsOpen, cheatsRow, cheatsScroll;
  PageWord changelogOpen, changelogScroll;
  PageWord changelogLineCount;  // laid out by the drawing, read for scrolling

  // Cheats.
  PageWord tickedCheats;                // bit i: row i of the cheats table
  PageWord cheatEnteredBy[kCheatRows];  // what the game's word for a ticked row receives
  PageWord cheatWordWritten, cheatWordLogged;

  // Notice and overlays.
  PageText<kNoticeBytes> noticeText;
  std::atomic<uint64_t> noticeExpiry;  // HostClockNow time until which the notice shows
  PageWord flyByPausePrompts;
  PageWord controlsPageOpen;
  PageWord controlsLayoutShown;  // 0 modern, 1 classic, 2 switch, 3 keyboard
  PageWord saveNameKeyboardOpen;

  // Setup sign.
  PageWord setupDesktopShortcut, setupStartMenuShortcut;
  PageWord setupIconChoice;  // 0 the game's icon, 1 the built-in one, 2 the player's own
  PageWord setupIconBusy, setupIconResult;
  PageWord setupSteamShortcut;  // -1 (all ones) without Steam
  PageWord setupSteamBusy, setupSteamResult;
  PageWord setupLayoutPageOpen, setupLayoutRow;
  PageWord hdTexturesPageOpen, hdTexturesRow;
  PageWord hdTexturesQuestion;
  PageText<kProfileNameBytes> setupProfileName;

  // Pause-menu question signs.
  PageWord quitQuestionShown, restartQuestionShown;
};

extern HostPageState gHostPageState;

// Whether one of the host's pages is open (at most one is).
int AnyHostPageOpen();

// Publishes text, cut to Bytes - 1 characters. Writers take turns on the sequence word.
void PublishPageText(std::atomic<uint32_t>* sequence, std::atomic<uint32_t>* words, uint32_t bytes, const char* text);
// Copies the last whole text published into out (bytes long).
void ReadPageText(const std::atomic<uint32_t>* sequence, const std::atomic<uint32_t>* words, uint32_t bytes, char* out);

template <uint32_t Bytes>
inline void PublishPageText(PageText<Bytes>* field, const char* text) {
  PublishPageText(&field->sequence, field->words, Bytes, text);
}
template <uint32_t Bytes>
inline void ReadPageText(const PageText<Bytes>* field, char (&out)[Bytes]) {
  ReadPageText(&field->sequence, field->words, Bytes, out);
}

// The notice line: text (at most 63 characters) shows for 2 s from now.
void ShowNotice(const char* text);
// 1 with the notice's text in out while it shows at time now (a HostClockNow value), else 0.
int NoticeShowing(uint64_t now, char (&out)[kNoticeBytes]);
