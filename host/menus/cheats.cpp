// The ticked set: from the cheats setting at start-up, flipped one row at a time by the Cheats page,
// and kept in the current profile or the settings file.
#include "cheats.h"

#include "game/player_profiles.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "runtime/string_routines.h"

enum : uint32_t {
  kCheatRowMask = (1u << kCheatRows) - 1,
};

void SetTickedCheats(uint32_t mask) {
  HostPageState& pages = gHostPageState;
  mask &= kCheatRowMask;
  pages.tickedCheats.store(mask, std::memory_order_relaxed);
  for (PageWord& enteredBy : pages.cheatEnteredBy) enteredBy.store(0, std::memory_order_relaxed);
  if (mask == 0) return;
  char list[kCheatListBytes];
  FormatCheatList(mask, list, sizeof(list));
  LogMessage(kLogInfo, "cheats: ticked: %s", list);
}

void ToggleCheat(uint32_t row) {
  if (row >= kCheatRows) return;
  HostPageState& pages = gHostPageState;
  uint32_t ticked = pages.tickedCheats.load(std::memory_order_relaxed) ^ (1u << row);
  pages.cheatEnteredBy[row].store(0, std::memory_order_relaxed);
  bool on = (ticked & (1u << row)) != 0;
  if (on && kCheatRowTable[row].kind == kCheatCharacter) {
    for (uint32_t other = 0; other < kCheatRows; other++) {
      if (other == row || kCheatRowTable[other].kind != kCheatCharacter || (ticked & (1u << other)) == 0) continue;
      // A character the game itself entered for a player stays.
      if (pages.cheatEnteredBy[other].load(std::memory_order_relaxed) != 0) continue;
      ticked &= ~(1u << other);
      LogMessage(kLogInfo, "cheats: %s off (one character at a time)", kCheatRowTable[other].name);
    }
  }
  pages.tickedCheats.store(ticked, std::memory_order_relaxed);
  LogMessage(kLogInfo, "cheats: %s %s", kCheatRowTable[row].name, on ? "on" : "off");
  SaveTickedCheats();
}

void SaveTickedCheats() {
  uint32_t ticked = gHostPageState.tickedCheats.load(std::memory_order_relaxed);
  if (gHostSettings.profiles != 0) {
    if (CurrentProfileIndex() >= 0) SetProfileCheats(ticked);
    return;
  }
  char list[kCheatListBytes];
  FormatCheatList(ticked, list, sizeof(list));
  SettingsWriteKey("cheats", list);
}

void ApplyCheatsSetting() {
  char value[kCheatListBytes * 2];
  if (SettingsReadKey("cheats", value, sizeof(value)) != kFileOk) return;
  // As every value the settings file gives, compared in lower case.
  for (char* c = value; *c != 0; c++) *c = CharToLower(*c);
  SetTickedCheats(ParseCheatList(value));
}
