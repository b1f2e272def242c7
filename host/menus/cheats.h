// The cheats the host's Cheats page ticks: the table of the game's cheats, the ticked set (kept in the
// page state, a bit per row), its text form in Kerbwick.ini, and the sync with the game's cheat word.
#pragma once

#include <stdint.h>

#include "menus/pages/host_page_state.h"

enum CheatKind : uint8_t {
  kCheatNormal = 0,
  kCheatCharacter = 1,  // one character at a time
};

struct CheatRow {
  const char* name;
  const char* key;
  const char* description;
  uint32_t bits;  // in the game's cheat word
  CheatKind kind;
};

extern const CheatRow kCheatRowTable[kCheatRows];

enum : uint32_t { kCheatListBytes = 320 };  // every key joined by ", "

// The rows whose keys the text names (separated by blanks, tabs or commas; compared exactly).
uint32_t ParseCheatList(const char* text);
// The keys of the rows in mask joined by ", ", or "none".
void FormatCheatList(uint32_t mask, char* out, uint32_t size);
void SetTickedCheats(uint32_t mask);
// Flips a row (0-15), keeping one character at a time, and saves the ticked set.
void ToggleCheat(uint32_t row);
// Into the current profile with profiles on, else into the cheats setting.
void SaveTickedCheats();

// The sync on the game's words: cheatWord is the game's cheat word, characterWords the word of each
// bit index of the character cheats (15 words). The game thread's frame end and the game's own
// clearing of its cheats call it, one at a time.
void SyncCheatWords(uint32_t* cheatWord, uint32_t* characterWords);
// The ticked cheats from the cheats setting, at start-up when profiles are off.
void ApplyCheatsSetting();
