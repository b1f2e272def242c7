// The rows of the patches on the game's code: where each site is, what it must hold and what takes
// its place. Host stubs are named by PatchStub; the installer knows their addresses.
#pragma once

#include <stdint.h>

enum PatchStub : uint32_t {
  kStubGreyBar,
  kStubSavePage,
  kStubSaveQuestion,
  kStubRoundHighScores,
  kStubHeadToHeadWinner,
  kStubHighScoreLine,
  kStubOptionsHighScores,
  kStubTruckSound,
  kStubCheatsCleared,
  kStubFreeDrivePause,
  kStubPassengerIn,
  kStubTripDone,
  kStubDriverPose,
  kStubRoundEnd,
  kStubTownCar,
  kPatchStubCount,
};

// The 32-bit operand at operand must be oldPointer; it then points at text.
struct TextPointerRow {
  uint32_t operand;
  uint32_t oldPointer;
  const char* text;
};

// An instruction of length bytes at site that moves into a stub: the site calls the stub instead.
struct CallInsertRow {
  const char* name;
  uint32_t site;
  uint32_t length;
  uint8_t expected[8];
  PatchStub stub;
};

// A call at site that reaches target; it then reaches the stub.
struct CallRedirectRow {
  const char* name;
  uint32_t site;
  uint32_t target;
  PatchStub stub;
};

// A push of the float value at site (0x68 and the float's bits).
struct PushFloatRow {
  uint32_t site;
  float value;
};

// Slots 1 and 21 of a race camera's vtable.
struct CameraVtableRow {
  uint32_t vtable;
  uint32_t slot1;
  uint32_t slot21;
};

inline constexpr uint32_t kTextPointerRowCount = 16;
extern const TextPointerRow kTextPointerRows[kTextPointerRowCount];

inline constexpr uint32_t kGameFolderTextSite = 0x1c148c;
inline constexpr char kXboxHardDiskText[15] = "Xbox hard disk";
inline constexpr char kGameFolderText[15] = "Game Folder\0\0\0";

extern const CallInsertRow kGreyBarInsert;
extern const CallInsertRow kSavePageInsert;
extern const CallInsertRow kRoundEndInsert;

extern const CallRedirectRow kSaveQuestionRedirect;
inline constexpr uint32_t kRecordRedirectCount = 12;
extern const CallRedirectRow kRecordRedirects[kRecordRedirectCount];  // high scores, sounds, cheats, pause
inline constexpr uint32_t kEventRedirectCount = 3;
extern const CallRedirectRow kEventRedirects[kEventRedirectCount];  // passenger in, trip done, driver's pose
extern const CallRedirectRow kTrafficWeightRedirect;

inline constexpr PushFloatRow kNightFarPlane = {0x45e17, 400.0f};
inline constexpr float kNightFarPlaneValue = 20000.0f;

inline constexpr uint32_t kDrawDistancePushCount = 6;
extern const PushFloatRow kDrawDistancePushes[kDrawDistancePushCount];
// The race cameras' far plane: the constant, and the load that reads it.
inline constexpr uint32_t kCameraFarPlane = 0x1bdc00;
inline constexpr float kCameraFarPlaneValue = 300.0f;
inline constexpr uint32_t kCameraFarPlaneLoad = 0x62108;

// The traffic test at the function start: the town-car count and its compare with the game's limit.
inline constexpr uint32_t kTrafficSpeedSite = 0x344a0;
inline constexpr uint8_t kTrafficSpeedCode[11] = {0xA1, 0xE0, 0x74, 0x20, 0x00, 0x3B, 0x05, 0x08, 0x1D, 0x1F, 0x00};

inline constexpr uint32_t kPlayerCarCheckSite = 0x48e20;
inline constexpr uint32_t kGameTimerSite = 0x960b2;
inline constexpr uint32_t kGameDebugPrintSite = 0x137bd0;

inline constexpr uint32_t kCameraKindCount = 3;
extern const CameraVtableRow kCameraVtables[kCameraKindCount];
