// The player profiles. Until they are kept, there is none.
#include "player_profiles.h"

int PlayerProfilesAvailable() { return 0; }
uint32_t ProfileCount() { return 0; }
const char* ProfileName(int32_t) { return ""; }
int32_t CurrentProfileIndex() { return -1; }
void SetProfileCheats(uint32_t) {}
int32_t CreateProfile(const char*) { return kProfilesNotKept; }
int ChooseProfile(int32_t, uint32_t) { return 0; }
int DeleteProfile(int32_t) { return 0; }
