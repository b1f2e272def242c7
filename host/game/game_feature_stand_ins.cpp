// What the game patches reach in parts of the host that are not written yet: the save pages and high
// scores, the achievements, the cheats, the race cameras and the traffic weight. Each stands in the
// form that leaves the game as it is without that part, and moves to its own file when it is written.
#include "game_addresses.h"
#include "game_patch_hooks.h"
#include "guest_calls.h"
#include "platform.h"
#include "string_routines.h"

#define KW_TEXT(x) #x
#define KW_NUMBER(x) KW_TEXT(x)

// ---- Save pages and high scores: the game's own texts, pages and tables. ----

void GreyBarLocationText(uint32_t location, char* buffer) {}
void TrackSavePage(uint32_t page) {}
uint32_t AskBeforeRaceSave() { return 0; }
void OnRoundHighScores() {}
void OnHeadToHeadWinner(uint32_t screen) {}
void CleanHighScores() {}

// ---- Achievements: no events are counted. ----

void OnPassengerIn(uint32_t counted) {}
void OnTripDone(uint32_t bonusKind, uint32_t carsHit) {}
void OnRoundOver() {}

// ---- Cheats: the game's cheat word is its own. ----

void SyncGameCheatWord() {}

// ---- Race cameras: the game's own methods and poses. ----

static uint32_t CameraUpdateSlot1(uint32_t camera, float first, float second, uint32_t kind) {
  return CallGuestMethod2(gCameraGameSlot1[kind], camera, __builtin_bit_cast(uint32_t, first),
                          __builtin_bit_cast(uint32_t, second));
}

static uint32_t CameraUpdateSlot21(uint32_t camera, uint32_t kind) {
  return CallGuestMethod0(gCameraGameSlot21[kind], camera);
}

KW_THISCALL uint32_t CameraSlot1Thunk0(uint32_t camera, float first, float second) {
  return CameraUpdateSlot1(camera, first, second, 0);
}
KW_THISCALL uint32_t CameraSlot1Thunk1(uint32_t camera, float first, float second) {
  return CameraUpdateSlot1(camera, first, second, 1);
}
KW_THISCALL uint32_t CameraSlot1Thunk2(uint32_t camera, float first, float second) {
  return CameraUpdateSlot1(camera, first, second, 2);
}
KW_THISCALL uint32_t CameraSlot21Thunk0(uint32_t camera) { return CameraUpdateSlot21(camera, 0); }
KW_THISCALL uint32_t CameraSlot21Thunk1(uint32_t camera) { return CameraUpdateSlot21(camera, 1); }
KW_THISCALL uint32_t CameraSlot21Thunk2(uint32_t camera) { return CameraUpdateSlot21(camera, 2); }

KW_THISCALL uint32_t DriverPoseHook(uint32_t object, uint32_t argument) {
  return CallGuestMethod1(GAME_DRIVER_POSE, object, argument);
}

// The car check without the host's camera views: no special view, and no bumper view or model that
// sets the player's car apart.
KW_THISCALL uint32_t PlayerCarCheck(uint32_t object) {
  const uint8_t* car = (const uint8_t*)(uintptr_t)object;
  uint32_t kind;
  MemCopy(&kind, car + 0x9c, 4);
  return car[0xa1] != 0 || kind != 3;
}

// ---- Traffic: the game's own limit, and its car builder as it is. ----

// The game's own test, which the jump at its start replaces: a count below the game's limit goes on
// in the game; otherwise the object's +0x150 gets 5.0 and the method returns, removing its argument.
asm(".text\n"
    "\t.globl _TrafficSpeedHook\n"
    "_TrafficSpeedHook:\n"
    "\tmov " KW_NUMBER(GAME_TOWN_CAR_COUNT) ", %eax\n"
    "\tcmp " KW_NUMBER(GAME_TRAFFIC_LIMIT) ", %eax\n"
    "\tjl " KW_NUMBER(GAME_TRAFFIC_BELOW_LIMIT) "\n"
    "\tmovl $0x40a00000, 0x150(%ecx)\n"
    "\tret $4\n"
    "\t.globl _TownCarHook\n"
    "_TownCarHook:\n"
    "\tjmp " KW_NUMBER(GAME_CAR_BUILDER) "\n");
