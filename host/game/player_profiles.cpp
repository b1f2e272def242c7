// The player profiles. Until they are kept, there is none.
#include "player_profiles.h"

uint32_t ProfileCount() { return 0; }
int32_t CurrentProfileIndex() { return -1; }
void SetProfileCheats(uint32_t) {}
