// The achievements. Until they are written no event is counted.
#include "game/patches/game_patch_hooks.h"

void OnPassengerIn(uint32_t counted) {}
void OnTripDone(uint32_t bonusKind, uint32_t carsHit) {}
void OnRoundOver() {}
