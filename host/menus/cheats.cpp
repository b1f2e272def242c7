// The cheats table and the ticked set. The host owns the bits of the rows it has ticked in the game's
// cheat word: a row unticked here takes its bits out again, while bits the game set on its own (and
// bit 0x4, which is never the host's) stay as the game left them.
#include "cheats.h"

#include <atomic>

#include "game/game_addresses.h"
#include "game/patches/game_patch_hooks.h"
#include "game/player_profiles.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "runtime/string_routines.h"

constexpr CheatRow kCheatRowTable[kCheatRows] = {
    {"Free Drive",
     "free_drive",
     "No time limit, traffic or passengers; the horn starts and stops a stopwatch",
     0x2,
     kCheatNormal},
    {"Night", "night", "A night sky over Grellport", 0x8, kCheatNormal},
    {"Side-by-Side Split Screen",
     "side_by_side",
     "Head to Head's two views side by side, not one above the other",
     0x80,
     kCheatNormal},
    {"Cardboard People",
     "cardboard_people",
     "Pedestrians and passengers as flat cardboard cut-outs",
     0x100,
     kCheatNormal},
    {"Extra Cameras",
     "extra_cameras",
     "The camera button adds an overhead view and three fixed cameras",
     0x10,
     kCheatNormal},
    {"Extra Cameras Plus",
     "extra_cameras_plus",
     "As Extra Cameras, with an overhead view that follows the car",
     0x410,
     kCheatNormal},
    {"Slow Motion", "slow_motion", "The races run in slow motion", 0x200, kCheatNormal},
    {"No Map", "no_map", "No map in the corner in races", 0x8000, kCheatNormal},
    {"Redudad Launch",
     "redudad_launch",
     "Hold the gas and the handbrake, then let go of the handbrake to launch",
     0x10000,
     kCheatNormal},
    {"Red Brick", "red_brick", "Drive the Red Brick, whoever you choose", 0x1, kCheatCharacter},
    {"Thimbold", "thimbold", "Drive as Thimbold, whoever you choose", 0x20, kCheatCharacter},
    {"Nuclear Bus", "nuclear_bus", "Drive the Nuclear Bus, whoever you choose", 0x40, kCheatCharacter},
    {"Pilgrim Jossa",
     "pilgrim_jossa",
     "Drive as Pilgrim Jossa, whoever you choose (also on Thanksgiving)",
     0x800,
     kCheatCharacter},
    {"Christmas Dellu",
     "christmas_dellu",
     "Drive as Christmas Dellu, whoever you choose (also on 25 December)",
     0x1000,
     kCheatCharacter},
    {"New Year's Wobbet",
     "new_years_wobbet",
     "Drive as New Year's Wobbet, whoever you choose (also on 1 January)",
     0x2000,
     kCheatCharacter},
    {"Halloween Tiggs",
     "halloween_tiggs",
     "Drive as Halloween Tiggs, whoever you choose (also on 31 October)",
     0x4000,
     kCheatCharacter},
};

enum : uint32_t {
  kCheatRowMask = (1u << kCheatRows) - 1,
  kNeverTheHostsBit = 0x4,
  kCharacterWordCount = 15,  // bit indexes 0 to 14
  kNobodyEntered = 0xFFFFFFFF,
  kCheatListBytes = 320,  // every key joined by ", "
};

// The ticked rows' bits as last written into the game's word: the bits the host owns there.
static std::atomic<uint32_t> gHostCheatBits;

static uint32_t BitIndex(uint32_t bits) {
  uint32_t index = 0;
  while (index < 31 && (bits & (1u << index)) == 0) index++;
  return index;
}

static bool IsCheatSeparator(char c) { return c == ' ' || c == '\t' || c == ','; }

static bool KeyEquals(const char* key, const char* word, uint32_t length) {
  for (uint32_t i = 0; i < length; i++) {
    if (key[i] != word[i]) return false;
  }
  return key[length] == 0;
}

uint32_t ParseCheatList(const char* text) {
  uint32_t mask = 0;
  const char* at = text;
  while (at != nullptr && *at != 0) {
    while (*at != 0 && IsCheatSeparator(*at)) at++;
    const char* word = at;
    while (*at != 0 && !IsCheatSeparator(*at)) at++;
    uint32_t length = (uint32_t)(at - word);
    if (length == 0) continue;
    for (uint32_t row = 0; row < kCheatRows; row++) {
      if (KeyEquals(kCheatRowTable[row].key, word, length)) mask |= 1u << row;
    }
  }
  return mask;
}

void FormatCheatList(uint32_t mask, char* out, uint32_t size) {
  if (size == 0) return;
  out[0] = 0;
  bool first = true;
  for (uint32_t row = 0; row < kCheatRows; row++) {
    if ((mask & (1u << row)) == 0) continue;
    if (!first) StrAppendBounded(out, ", ", size);
    StrAppendBounded(out, kCheatRowTable[row].key, size);
    first = false;
  }
  if (first) StrCopyBounded(out, "none", size);
}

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

// The game's own bits tick rows, most bits first, so that 0x410 ticks Extra Cameras Plus alone and
// 0x10 Extra Cameras.
static uint32_t RowsOfGameBits(uint32_t bits) {
  uint32_t rows = 0;
  for (uint32_t pass = 0; pass < 2; pass++) {
    for (uint32_t row = 0; row < kCheatRows; row++) {
      uint32_t rowBits = kCheatRowTable[row].bits;
      bool several = (rowBits & (rowBits - 1)) != 0;
      if (several != (pass == 0) || (bits & rowBits) != rowBits) continue;
      rows |= 1u << row;
      bits &= ~rowBits;
    }
  }
  return rows;
}

void SyncCheatWords(uint32_t* cheatWord, uint32_t* characterWords) {
  HostPageState& pages = gHostPageState;
  uint32_t word = *cheatWord;
  uint32_t hostBits = gHostCheatBits.load(std::memory_order_relaxed);

  uint32_t gameRows = RowsOfGameBits(word & ~kNeverTheHostsBit & ~hostBits);
  uint32_t ticked = pages.tickedCheats.load(std::memory_order_relaxed);
  for (uint32_t row = 0; row < kCheatRows; row++) {
    uint32_t bit = 1u << row;
    if ((gameRows & bit) == 0 || (ticked & bit) != 0) continue;
    ticked |= bit;
    // The game's word for a character says who entered it; it is kept while the row stays ticked.
    if (kCheatRowTable[row].kind == kCheatCharacter) {
      uint32_t index = BitIndex(kCheatRowTable[row].bits);
      pages.cheatEnteredBy[row].store(characterWords[index], std::memory_order_relaxed);
    }
  }
  pages.tickedCheats.store(ticked, std::memory_order_relaxed);

  uint32_t tickedBits = 0;
  for (uint32_t row = 0; row < kCheatRows; row++) {
    if ((ticked & (1u << row)) != 0) tickedBits |= kCheatRowTable[row].bits;
  }
  tickedBits &= ~kNeverTheHostsBit;
  if (tickedBits == 0 && hostBits == 0) return;  // nothing of the host's in the game's words

  uint32_t written = (word & ~(hostBits & ~tickedBits)) | tickedBits;
  *cheatWord = written;
  gHostCheatBits.store(tickedBits, std::memory_order_relaxed);
  for (uint32_t row = 0; row < kCheatRows; row++) {
    if (kCheatRowTable[row].kind != kCheatCharacter) continue;
    uint32_t index = BitIndex(kCheatRowTable[row].bits);
    if (index >= kCharacterWordCount) continue;
    bool on = (ticked & (1u << row)) != 0;
    characterWords[index] = on ? pages.cheatEnteredBy[row].load(std::memory_order_relaxed) : kNobodyEntered;
  }
  pages.cheatWordWritten.store(written, std::memory_order_relaxed);
  if (pages.cheatWordLogged.exchange(written, std::memory_order_relaxed) != written) {
    LogMessage(kLogInfo, "cheats: the game's cheat word %08x", written);
  }
}

void SyncGameCheatWord() {
  SyncCheatWords((uint32_t*)(uintptr_t)GAME_CHEAT_WORD, (uint32_t*)(uintptr_t)GAME_CHARACTER_CHEAT_WORDS);
}

void ApplyCheatsSetting() {
  char value[kCheatListBytes * 2];
  if (SettingsReadKey("cheats", value, sizeof(value)) != kFileOk) return;
  // As every value the settings file gives, compared in lower case.
  for (char* c = value; *c != 0; c++) *c = CharToLower(*c);
  SetTickedCheats(ParseCheatList(value));
}
