// The cheats table and the text form of a ticked set: the keys of Kerbwick.ini's cheats setting.
#include "cheats.h"

#include "runtime/string_routines.h"

// A row's place here is its bit in a ticked mask, so moving a row changes what a mask already
// given to a profile means; the bits field is the separate value for the game's word. The header's
// extern declaration gives this constexpr table external linkage.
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

static bool IsCheatSeparator(char c) { return c == ' ' || c == '\t' || c == ','; }

// The word does not end in a zero, so the key is tested for its end instead: extra_cameras matches
// the first 13 characters of extra_cameras_plus and is turned away by the underscore after them.
static bool KeyEquals(const char* key, const char* word, uint32_t length) {
  for (uint32_t i = 0; i < length; i++) {
    if (key[i] != word[i]) return false;
  }
  return key[length] == 0;
}

// Walks the text once and sets a bit per known key, so order and repeats do not matter: "night,
// no_map" gives bits 1 and 7, 0x82. Unknown words add nothing, and a null text gives 0.
uint32_t ParseCheatList(const char* text) {
  uint32_t mask = 0;
  const char* at = text;
  while (at != nullptr && *at != 0) {
    while (*at != 0 && IsCheatSeparator(*at)) at++;
    const char* word = at;
    while (*at != 0 && !IsCheatSeparator(*at)) at++;
    uint32_t length = (uint32_t)(at - word);
    // Separators at the end of the text leave an empty word here; the loop's test then ends the
    // walk.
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
    // The comma goes in front of a key, so the list does not end in one.
    if (!first) StrAppendBounded(out, ", ", size);
    StrAppendBounded(out, kCheatRowTable[row].key, size);
    first = false;
  }
  // With first still set, no row was in the mask. ParseCheatList knows no key of this name and
  // reads it back as 0.
  if (first) StrCopyBounded(out, "none", size);
}
