/*
 * Ties the host to the game by rewriting the mapped image in one pass. Table rows name a site and
 * a stub; StubAddress turns the stub into an address, and the site helpers compare the old code
 * before they write. A site that does not match is logged and left, and the pass goes on with the
 * rest. The jump hooks made through HookFunction go in without that comparison. The camera step
 * also saves the game's own methods, which the thunks call.
 */
#include "game_patch_installer.h"

#include "audio/audio_input_redirects.h"
#include "game_patch_hooks.h"
#include "game_patch_sites.h"
#include "game_patch_tables.h"
#include "kernel/image/guest_patching.h"
#include "kernel/image/library_traps.h"
#include "kernel/image/xbe_loader.h"
#include "runtime/log.h"
#include "runtime/settings.h"

// Host and game share one 32-bit address space, so a function's address can go into the game's
// code as it is. A new enumerator needs its own case: without one the result is 0, and the site
// would be made to call address 0.
static uint32_t StubAddress(PatchStub stub) {
  switch (stub) {
    case kStubGreyBar: return (uint32_t)(uintptr_t)&GreyBarStub;
    case kStubSavePage: return (uint32_t)(uintptr_t)&SavePageStub;
    case kStubSaveQuestion: return (uint32_t)(uintptr_t)&SaveQuestionStub;
    case kStubRoundHighScores: return (uint32_t)(uintptr_t)&RoundHighScoresStub;
    case kStubHeadToHeadWinner: return (uint32_t)(uintptr_t)&HeadToHeadWinnerStub;
    case kStubHighScoreLine: return (uint32_t)(uintptr_t)&HighScoreLineStub;
    case kStubOptionsHighScores: return (uint32_t)(uintptr_t)&OptionsHighScoresStub;
    case kStubTruckSound: return (uint32_t)(uintptr_t)&TruckSoundStub;
    case kStubCheatsCleared: return (uint32_t)(uintptr_t)&OnCheatsCleared;
    case kStubFreeDrivePause: return (uint32_t)(uintptr_t)&FreeDrivePauseAllowed;
    case kStubPassengerIn: return (uint32_t)(uintptr_t)&PassengerInStub;
    case kStubTripDone: return (uint32_t)(uintptr_t)&TripDoneStub;
    case kStubDriverPose: return (uint32_t)(uintptr_t)&DriverPoseHook;
    case kStubRoundEnd: return (uint32_t)(uintptr_t)&RoundEndStub;
    case kStubTownCar: return (uint32_t)(uintptr_t)&TownCarHook;
    case kPatchStubCount: break;
  }
  return 0;
}

static void WarnLeftAlone(const char* name, uint32_t site) {
  LogMessage(kLogWarning, "%s patch: unexpected code at %08x, left alone", name, site);
}

static void InsertCall(const GuestImage& image, const CallInsertRow& row) {
  if (!PatchCallInsert(image, row, StubAddress(row.stub))) WarnLeftAlone(row.name, row.site);
}

static void RedirectCall(const GuestImage& image, const CallRedirectRow& row) {
  if (!PatchCallRedirect(image, row, StubAddress(row.stub))) WarnLeftAlone(row.name, row.site);
}

// An unchecked jump hook still stays inside the game's image.
static void HookFunction(const GuestImage& image, uint32_t site, uint32_t target) {
  // Five bytes is the room a near jump takes: the opcode and a 32-bit displacement.
  if (GuestImageAt(image, site, 5) != nullptr) WriteJump(site, target);
}

static void ScaleDrawDistances(const GuestImage& image) {
  float factor = gHostSettings.drawDistance;
  // Written as a negation so that a NaN setting also leaves the distances alone. Factors of 1 or
  // less do nothing, so distances can only grow.
  if (!(factor > 1.001f)) return;
  int32_t count = 0;
  for (const PushFloatRow& row : kDrawDistancePushes) {
    if (ScalePushedFloat(image, row, factor)) {
      count++;
    } else {
      LogMessage(kLogWarning, "draw distance: unexpected code at %08x, left alone", row.site);
    }
  }
  if (ScaleCameraFarPlane(image, factor)) {
    count++;
  } else {
    LogMessage(kLogWarning, "draw distance: unexpected constant at %08x, left alone", kCameraFarPlane);
  }
  LogMessage(kLogInfo,
             "draw distance: %.2f times the game's (%d distances, and the race cameras' far plane)",
             (double)factor,
             count);
}

typedef uint32_t(KW_THISCALL* CameraSlot1Thunk)(uint32_t camera, float first, float second);
typedef uint32_t(KW_THISCALL* CameraSlot21Thunk)(uint32_t camera);
// Indexed by camera kind, in the order of kCameraVtables. A vtable call passes the camera but not
// its kind, so each kind has a thunk of its own that supplies the number.
static constexpr CameraSlot1Thunk kCameraSlot1Thunks[kCameraKindCount] = {
    CameraSlot1Thunk0, CameraSlot1Thunk1, CameraSlot1Thunk2};
static constexpr CameraSlot21Thunk kCameraSlot21Thunks[kCameraKindCount] = {
    CameraSlot21Thunk0, CameraSlot21Thunk1, CameraSlot21Thunk2};

static void ReplaceCameraSlots(const GuestImage& image) {
  for (uint32_t kind = 0; kind < kCameraKindCount; kind++) {
    const CameraVtableRow& row = kCameraVtables[kind];
    uint32_t found[2];
    if (!CameraVtableMatches(image, row, found)) {
      LogMessage(kLogWarning,
                 "vr: camera %d's vtable at %08x is not as expected (%08x %08x); the head's view is turned by the "
                 "renderer only",
                 (int)kind,
                 row.vtable,
                 found[0],
                 found[1]);
      continue;
    }
    // Saved before the slots are overwritten, because the thunks reach the game's methods through
    // these words.
    gCameraGameSlot1[kind] = found[0];
    gCameraGameSlot21[kind] = found[1];
    // Slot 21 lies at 21 * 4 = 0x54, so 0x58 bytes reach exactly to its end.
    uint32_t* slots = (uint32_t*)GuestImageAt(image, row.vtable, 0x58);
    slots[1] = (uint32_t)(uintptr_t)kCameraSlot1Thunks[kind];
    slots[21] = (uint32_t)(uintptr_t)kCameraSlot21Thunks[kind];
  }
}

void InstallGamePatches() {
  TrapUnreplacedLibraryFunctions();
  // The image sits at its guest base, so guest addresses serve directly as host pointers.
  // gXbeImage must be filled in before this.
  GuestImage image = {(uint8_t*)(uintptr_t)gXbeImage.imageBase, gXbeImage.imageBase, gXbeImage.mappedSize};

  for (const TextPointerRow& row : kTextPointerRows) {
    // Only the pointer inside the instruction changes; the game's old text stays where it is.
    if (!PatchTextPointer(image, row, (uint32_t)(uintptr_t)row.text)) {
      LogMessage(kLogWarning, "text patch at %08x: unexpected code, left alone", row.operand);
    }
  }
  if (!PatchBytes(image, kGameFolderTextSite, kXboxHardDiskText, kGameFolderText, sizeof(kGameFolderText))) {
    LogMessage(kLogWarning, "text patch at %08x: unexpected text, left alone", kGameFolderTextSite);
  }
  InsertCall(image, kGreyBarInsert);
  InsertCall(image, kSavePageInsert);
  RedirectCall(image, kSaveQuestionRedirect);
  uint32_t stores = 0;
  // The count is set on failure too, so the warning can show how far the code differs from what
  // was expected.
  if (!PatchHighScoreDefaults(image, &stores)) {
    LogMessage(kLogWarning,
               "high scores patch: unexpected code at %08x (%u stores), the made-up entries stay",
               kHighScoreFunction,
               stores);
  }
  for (const CallRedirectRow& row : kRecordRedirects) RedirectCall(image, row);
  if (!ReplacePushedFloat(image, kNightFarPlane, kNightFarPlaneValue))
    WarnLeftAlone("night far plane", kNightFarPlane.site);
  for (const CallRedirectRow& row : kEventRedirects) RedirectCall(image, row);
  InsertCall(image, kRoundEndInsert);
  ScaleDrawDistances(image);
  RedirectCall(image, kTrafficWeightRedirect);
  // TrafficSpeedHook repeats the game's count test and jumps back to a fixed address in the game,
  // so the site has to hold the known code first.
  if (SiteHolds(image, kTrafficSpeedSite, kTrafficSpeedCode, sizeof(kTrafficSpeedCode))) {
    WriteJump(kTrafficSpeedSite, (uint32_t)(uintptr_t)&TrafficSpeedHook);
  } else {
    WarnLeftAlone("traffic speed", kTrafficSpeedSite);
  }
  // PlayerCarCheck, like the timer and debug print hooks below, never goes back to the function it
  // replaces, so the overwritten bytes are not needed again.
  HookFunction(image, kPlayerCarCheckSite, (uint32_t)(uintptr_t)&PlayerCarCheck);
  ReplaceCameraSlots(image);
  // The menu hooks come here once the host's menus exist.
  HookFunction(image, kGameTimerSite, (uint32_t)(uintptr_t)&GameTimerHook);
  HookFunction(image, kGameDebugPrintSite, (uint32_t)(uintptr_t)&GameDebugPrint);
  // Then the Direct3D table, once the host has it.
  InstallAudioInputRedirects();
  LogMessage(kLogInfo, "installed HLE hooks");
}
