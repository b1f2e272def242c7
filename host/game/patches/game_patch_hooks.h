// What the patched game code reaches in the host: the stubs (assembly, game_patch_stubs.S), the host
// functions that sites call or jump to directly, and the bodies that the stubs call.
#pragma once

#include <stdint.h>

#include "runtime/platform.h"

extern "C" {
// Stubs. Each keeps the game's registers and continues in the game as the patch tables say.
void GreyBarStub();
void SavePageStub();
void SaveQuestionStub();
void RoundHighScoresStub();
void HeadToHeadWinnerStub();
void HighScoreLineStub();
void OptionsHighScoresStub();
void TruckSoundStub();
void PassengerInStub();
void TripDoneStub();
void RoundEndStub();

// What the truck-sound stub reads at each call: non-zero while the new main menu is on.
extern const int32_t* const gMainMenuSetting;

// Host functions that the game's sites call or jump to.
uint32_t OnCheatsCleared();
uint32_t FreeDrivePauseAllowed();
uint32_t GameTimerHook();
void KW_STDCALL GameDebugPrint(const char* text);

// The race cameras: the thunks of the vtable slots, the driver-pose call and the car check.
KW_THISCALL uint32_t CameraSlot1Thunk0(uint32_t camera, float first, float second);
KW_THISCALL uint32_t CameraSlot1Thunk1(uint32_t camera, float first, float second);
KW_THISCALL uint32_t CameraSlot1Thunk2(uint32_t camera, float first, float second);
KW_THISCALL uint32_t CameraSlot21Thunk0(uint32_t camera);
KW_THISCALL uint32_t CameraSlot21Thunk1(uint32_t camera);
KW_THISCALL uint32_t CameraSlot21Thunk2(uint32_t camera);
KW_THISCALL uint32_t DriverPoseHook(uint32_t object, uint32_t argument);
KW_THISCALL uint32_t PlayerCarCheck(uint32_t object);
// The game's own slot-1 and slot-21 methods of each camera kind, kept by the installer.
extern uint32_t gCameraGameSlot1[3];
extern uint32_t gCameraGameSlot21[3];

// Traffic: the jump at the town-car limit test and the call of the car builder (assembly).
void TrafficSpeedHook();
void TownCarHook();

// Bodies the stubs call, with the values the stubs pass.
void GreyBarLocationText(uint32_t location, char* buffer);
void TrackSavePage(uint32_t page);
uint32_t AskBeforeRaceSave();
void OnRoundHighScores();
void OnHeadToHeadWinner(uint32_t screen);
void CleanHighScores();
void OnPassengerIn(uint32_t counted);
void OnTripDone(uint32_t bonusKind, uint32_t carsHit);
void OnRoundOver();
void SyncGameCheatWord();
}
