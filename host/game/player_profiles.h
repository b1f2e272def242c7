// The player profiles, as far as other parts of the host ask them. Until profiles are kept there is
// no profile, and the cheats of a profile go nowhere.
#pragma once

#include <stdint.h>

// Whether profiles are kept at all (not yet: the pages that make and choose them stay closed).
int PlayerProfilesAvailable();
// The number of profiles (0 while the profiles setting is off).
uint32_t ProfileCount();
// A profile's name, "" out of range.
const char* ProfileName(int32_t index);
// The profile in use, -1 when none is.
int32_t CurrentProfileIndex();
// Keeps the ticked cheats (a mask of the cheats table's rows) in the current profile.
void SetProfileCheats(uint32_t mask);
// Makes a profile of the name: its index, kProfileNameTaken when a profile has that name, or
// kProfilesNotKept while profiles are not kept.
enum : int32_t { kProfileNameTaken = -1, kProfilesNotKept = -2 };
int32_t CreateProfile(const char* name);
// Makes a profile the one in use (player 2's for Head to Head); 1 when it is.
int ChooseProfile(int32_t index, uint32_t player);
// Moves a profile and its saves to the Recycle Bin; 1 when it went.
int DeleteProfile(int32_t index);
