/*
 * Lists the places in the game that the installer changes, with what each must hold beforehand. A
 * text row gives the operand's address, the old pointer and the new text; call rows name a stub;
 * float rows give the pushed value. The rows work as checks as well as instructions, so a wrong
 * address or old value makes a patch be skipped with a warning.
 */
#include "game_patch_tables.h"

// The host's texts for the save screens; rows that show the same text share one string.
static constexpr char kOverwriteText[] = "This will overwrite your current game save data.";
static constexpr char kContinueText[] = "Would you like to continue?";
static constexpr char kSavingText[] = "Your save data is being saved, please wait.";
static constexpr char kLoadingText[] = "Your save data is loading, please wait.";
static constexpr char kEmptyText[] = "";

// The address is that of the operand, not of the instruction: for 0x7673c the byte checked before
// it is at 0x7673b. An old text used in several places needs a row for each, as 0x1c0820 does with
// three.
constexpr TextPointerRow kTextPointerRows[kTextPointerRowCount] = {
    {0x7673c, 0x1be9c8, kOverwriteText},
    {0x76737, 0x1be9f8, kContinueText},
    {0x8b7ec, 0x1c0820, kSavingText},
    {0x8b80b, 0x1c0820, kSavingText},
    {0x8b830, 0x1c0820, kSavingText},
    {0x8b7f3, 0x1c0804, kSavingText},
    {0x8b812, 0x1c0804, kSavingText},
    {0x8b837, 0x1c0804, kSavingText},
    {0x8b8f7, 0x1c0874, kEmptyText},
    {0x8b8fe, 0x1c0830, kEmptyText},
    {0x8b91a, 0x1c0858, kEmptyText},
    {0x8baa7, 0x1c08c8, kLoadingText},
    {0x8bac2, 0x1c08c8, kLoadingText},
    {0x8bad5, 0x1c08c8, kLoadingText},
    {0x8bb7c, 0x1c08d8, kEmptyText},
    {0x8bb8e, 0x1c0900, kEmptyText},
};

// mov ecx, [ebp + 0x110]
constexpr CallInsertRow kGreyBarInsert = {"grey bar", 0x8a509, 6, {0x8B, 0x8D, 0x10, 0x01, 0x00, 0x00}, kStubGreyBar};
// sub esp, 0x104
constexpr CallInsertRow kSavePageInsert = {
    "save page", 0x8a390, 6, {0x81, 0xEC, 0x04, 0x01, 0x00, 0x00}, kStubSavePage};
// cmp dword [0x20791c], 2: the game's mode word against a round of the main mode
constexpr CallInsertRow kRoundEndInsert = {
    "round end", 0x827d0, 7, {0x83, 0x3D, 0x1C, 0x79, 0x20, 0x00, 0x02}, kStubRoundEnd};

// The third value is the function the call must reach now; it is only compared. Where control goes
// afterwards is up to the stub.
constexpr CallRedirectRow kSaveQuestionRedirect = {"save question", 0x7d4ef, 0x953f0, kStubSaveQuestion};

// Redirection is per call site, so one function can get different stubs: 0x147c0 has one for the
// call at 0x7626e and another for the one at 0x794cb.
constexpr CallRedirectRow kRecordRedirects[kRecordRedirectCount] = {
    {"high scores", 0x7626e, 0x147c0, kStubRoundHighScores},
    {"Head to Head winner", 0x3b9d6, 0x118a0, kStubHeadToHeadWinner},
    {"high score lines", 0x76376, 0x15320, kStubHighScoreLine},
    {"high scores (Options)", 0x794cb, 0x147c0, kStubOptionsHighScores},
    {"high score lines (Options)", 0x7951a, 0x15320, kStubHighScoreLine},
    {"truck sound", 0x7a9cd, 0x597c0, kStubTruckSound},
    {"truck sound", 0x79b7a, 0x597c0, kStubTruckSound},
    {"truck sound", 0x79269, 0x597c0, kStubTruckSound},
    {"truck sound", 0x7937a, 0x597c0, kStubTruckSound},
    {"cheats cleared (0x14)", 0x870a7, 0x14790, kStubCheatsCleared},
    {"cheats cleared (0x15)", 0x870f0, 0x14790, kStubCheatsCleared},
    {"Free Drive pause", 0x4d1b1, 0x3eb80, kStubFreeDrivePause},
};

constexpr CallRedirectRow kEventRedirects[kEventRedirectCount] = {
    {"passenger in", 0x2607b, 0x118a0, kStubPassengerIn},
    {"trip done", 0x3e22b, 0x118a0, kStubTripDone},
    {"driver's pose", 0x1f5af, 0xb1c60, kStubDriverPose},
};

// TownCarHook is a bare jump to this same target, so the stack arguments and return address reach
// the car builder untouched.
constexpr CallRedirectRow kTrafficWeightRedirect = {"traffic weight", 0x9c729, 0x9e560, kStubTownCar};

constexpr PushFloatRow kDrawDistancePushes[kDrawDistancePushCount] = {
    {0x61ba3, 200.0f},
    {0x61cb0, 60.0f},
    {0x1e2a3, 400.0f},
    {0x1e083, 250.0f},
    {0x6ec51, 500.0f},
    {0x6ebcf, 400.0f},
};

// The position is the camera kind and must agree with the thunk arrays. Slot 1 is the same
// function in all three rows while slot 21 differs; for the first row it is read at 0x1c2534 +
// 0x54 = 0x1c2588.
constexpr CameraVtableRow kCameraVtables[kCameraKindCount] = {
    {0x1c2534, 0xd39d0, 0xb0560},
    {0x1c456c, 0xd39d0, 0xd3e10},
    {0x1c51e4, 0xd39d0, 0xe9060},
};
