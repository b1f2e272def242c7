/* The title's runs of the game's code as the host's patch installer left it: every patched site runs
   with known values in every general register and the flags, and what comes back (and what the game's
   function behind it saw) is checked against what the site's own instructions would have done. */
#include <stdint.h>

#include "address_map.h"
#include "title_block.h"
#include "title_calls.h"
#include "title_patches.h"

#define ADDRESS(pointer) ((uint32_t)(uintptr_t)(pointer))
#define COUNT(array) (sizeof(array) / sizeof((array)[0]))

enum {
  kScoreEvent,
  kClearCheats,
  kHighScores,
  kHighScoreLine,
  kPauseTest,
  kFrontEndSound,
  kSaveQuestion,
  kCarBuilder,
  kCamera0Slot21,
  kDriverPose,
  kCameraSlot1,
  kCamera1Slot21,
  kCamera2Slot21,
};
_Static_assert(kCamera2Slot21 + 1 == KW_PATCH_RECORDER_COUNT, "one record per recorder");

/* Mismatch bits of a site's check: 1 << register for a register (or the flags) left wrong, and these. */
enum {
  kWrongCallCount = 1 << 9,
  kWrongArguments = 1 << 10,
  kWrongReturnAddress = 1 << 11,
  kWrongEntryRegisters = 1 << 12,
  kWrongEntryStack = 1 << 13,
  kWrongEffect = 1 << 14,
};

static uint32_t WordAt(uint32_t address) { return *(const volatile uint32_t*)(uintptr_t)address; }
static void SetWord(uint32_t address, uint32_t value) { *(volatile uint32_t*)(uintptr_t)address = value; }
static GameCallRecord* Recorder(uint32_t index) {
  return (GameCallRecord*)(uintptr_t)(KW_PATCH_RECORDS + KW_PATCH_RECORD_SIZE * index);
}

void RecordGameCall(uint32_t index, const uint32_t* frame) {
  if (index >= KW_PATCH_RECORDER_COUNT) return;
  GameCallRecord* record = Recorder(index);
  static const uint8_t kPushalOrder[8] = {kRegEdi, kRegEsi, kRegEbp, kRegEsp, kRegEbx, kRegEdx, kRegEcx, kRegEax};
  for (uint32_t i = 0; i < 8; i++) record->entry[kPushalOrder[i]] = frame[i];
  record->entry[kRegEsp] += 4; /* pushal saw it below the flags */
  record->entry[kRegFlags] = frame[8];
  record->returnAddress = frame[9];
  for (uint32_t i = 0; i < 4; i++) record->arguments[i] = frame[10 + i];
  record->calls++;
}

/* ---- Running a site ---- */

enum { kFlagsSet = 0x8D7, kFlagsClear = 0x002 }; /* OF SF ZF AF PF CF, or none of them */

/* What ebp points at in every run; the grey bar's site reads +0x20 and +0x110 of it. */
static uint32_t gFrame[0x120 / 4];

static void RunSite(SiteRun* run, uint32_t entry, uint32_t ecx, uint32_t flags, uint32_t count,
                    const uint32_t* arguments) {
  SiteRun fresh = {0};
  *run = fresh;
  run->entry = entry;
  run->argumentCount = count;
  for (uint32_t i = 0; i < count && i < 4; i++) run->arguments[i] = arguments[i];
  run->before[kRegEax] = 0xEAEA0001;
  run->before[kRegEcx] = ecx;
  run->before[kRegEdx] = 0xEDED0003;
  run->before[kRegEbx] = 0xEBEB0004;
  run->before[kRegEbp] = ADDRESS(gFrame);
  run->before[kRegEsi] = 0x5E5E0006;
  run->before[kRegEdi] = 0xD1D10007;
  run->before[kRegFlags] = flags;
  RunPatchedSite(run);
}

enum { kSentinelEcx = 0xECEC0002 };

/* The registers (and, when asked, the flags) that differ from expected; esp as an offset from the site's. */
static uint32_t WrongAfter(const SiteRun* run, const uint32_t* expected, int withFlags) {
  uint32_t wrong = 0;
  for (uint32_t r = 0; r < kRegFlags; r++) {
    uint32_t got = r == kRegEsp ? run->after[r] - run->espAtSite : run->after[r];
    if (got != expected[r]) wrong |= 1u << r;
  }
  if (withFlags && run->after[kRegFlags] != expected[kRegFlags]) wrong |= 1u << kRegFlags;
  return wrong;
}

/* What a site that comes back untouched leaves: every register as it was. */
static void Unchanged(const SiteRun* run, uint32_t* expected) {
  for (uint32_t r = 0; r < kRegCount; r++) expected[r] = run->before[r];
  expected[kRegEsp] = 0;
}

/* The game's function was reached exactly once more, with the site's arguments. */
static uint32_t WrongCall(const SiteRun* run, uint32_t recorder, uint32_t callsBefore) {
  const GameCallRecord* record = Recorder(recorder);
  uint32_t wrong = record->calls != callsBefore + 1 ? kWrongCallCount : 0;
  for (uint32_t i = 0; i < run->argumentCount; i++) {
    if (record->arguments[i] != run->arguments[i]) wrong |= kWrongArguments;
  }
  return wrong;
}

/* A stub that keeps every general register and tail-jumps to the game's function: that function
   sees the site's registers, stack, arguments and return address, and its result comes back. */
static uint32_t WrongPassThrough(const SiteRun* run, uint32_t site, uint32_t recorder, uint32_t callsBefore,
                                 uint32_t pops) {
  const GameCallRecord* record = Recorder(recorder);
  uint32_t wrong = WrongCall(run, recorder, callsBefore);
  for (uint32_t r = 0; r < kRegFlags; r++) {
    if (r != kRegEsp && record->entry[r] != run->before[r]) wrong |= kWrongEntryRegisters;
  }
  if (record->entry[kRegEsp] != run->espAtSite - 4) wrong |= kWrongEntryStack;
  if (record->returnAddress != site + 5) wrong |= kWrongReturnAddress;
  uint32_t expected[kRegCount];
  Unchanged(run, expected);
  expected[kRegEax] = record->result;
  expected[kRegEsp] = pops;
  return wrong | WrongAfter(run, expected, 0);
}

/* A host function the site calls: it keeps what a host function keeps and calls the game's method on
   its object. */
static uint32_t WrongHostCall(const SiteRun* run, uint32_t recorder, uint32_t callsBefore, uint32_t object,
                              uint32_t pops, uint32_t result) {
  uint32_t wrong = WrongCall(run, recorder, callsBefore);
  if (Recorder(recorder)->entry[kRegEcx] != object) wrong |= kWrongEntryRegisters;
  static const uint8_t kKept[] = {kRegEbx, kRegEbp, kRegEsi, kRegEdi};
  for (uint32_t i = 0; i < COUNT(kKept); i++) {
    if (run->after[kKept[i]] != run->before[kKept[i]]) wrong |= 1u << kKept[i];
  }
  if (run->after[kRegEsp] - run->espAtSite != pops) wrong |= 1u << kRegEsp;
  if (run->after[kRegEax] != result) wrong |= 1u << kRegEax;
  return wrong;
}

/* ---- The sites ---- */

typedef struct PassThroughSite {
  const char* name;
  uint32_t site;
  uint32_t recorder;
  uint32_t pops;
  uint32_t argumentCount;
} PassThroughSite;

static const PassThroughSite kPassThroughSites[] = {
    {"patch: save question reaches the game's question", KW_PATCH_SITE_SAVE_QUESTION, kSaveQuestion, 0, 2},
    {"patch: high scores reach the game's screen", KW_PATCH_SITE_HIGH_SCORES, kHighScores, 0, 2},
    {"patch: Head to Head winner reaches the game's function", KW_PATCH_SITE_HEAD_TO_HEAD_WINNER, kScoreEvent, 0, 2},
    {"patch: a high score line reaches the game's", KW_PATCH_SITE_HIGH_SCORE_LINES, kHighScoreLine, 0, 2},
    {"patch: Options high scores reach the game's screen", KW_PATCH_SITE_OPTIONS_HIGH_SCORES, kHighScores, 0, 2},
    {"patch: passenger in reaches the game's function", KW_PATCH_SITE_PASSENGER_IN, kScoreEvent, 0, 2},
    {"patch: trip done reaches the game's function", KW_PATCH_SITE_TRIP_DONE, kScoreEvent, 0, 2},
    {"patch: traffic weight reaches the game's car builder", KW_PATCH_SITE_TRAFFIC_WEIGHT, kCarBuilder, 16, 4},
};

static void CheckPassThroughSites(void) {
  static const uint32_t kArguments[4] = {0xA1600001, 0xA1600002, 0xA1600003, 0xA1600004};
  for (uint32_t i = 0; i < COUNT(kPassThroughSites); i++) {
    const PassThroughSite* site = &kPassThroughSites[i];
    Recorder(site->recorder)->result = 0x600D0000 + i;
    uint32_t calls = Recorder(site->recorder)->calls;
    SiteRun run;
    RunSite(&run, site->site, kSentinelEcx, kFlagsSet, site->argumentCount, kArguments);
    uint32_t wrong = WrongPassThrough(&run, site->site, site->recorder, calls, site->pops);
    RecordCheck(site->name, wrong == 0, wrong, 0);
  }
}

/* An empty high-score entry gets an empty line and the game is not asked for it. */
static void CheckEmptyHighScoreLine(void) {
  char line[8] = "XXXXXXX";
  uint32_t arguments[2] = {0, ADDRESS(line)};
  uint32_t calls = Recorder(kHighScoreLine)->calls;
  SiteRun run;
  RunSite(&run, KW_PATCH_SITE_OPTIONS_HIGH_SCORE_LINES, kSentinelEcx, kFlagsSet, 2, arguments);
  uint32_t expected[kRegCount];
  Unchanged(&run, expected);
  uint32_t wrong = WrongAfter(&run, expected, 0);
  if (Recorder(kHighScoreLine)->calls != calls) wrong |= kWrongCallCount;
  if (line[0] != 0 || line[1] != 'X') wrong |= kWrongEffect;
  RecordCheck("patch: an empty high score line is empty and keeps the registers", wrong == 0, wrong, 0);
}

/* Silent while the new main menu is on, the game's sound otherwise; either way the game's registers. */
static void CheckTruckSounds(void) {
  static const uint32_t kSites[] = {
      KW_PATCH_SITE_TRUCK_SOUND_1, KW_PATCH_SITE_TRUCK_SOUND_2, KW_PATCH_SITE_TRUCK_SOUND_3};
  static const uint32_t kSound[1] = {11};
  uint32_t wrong = 0;
  for (uint32_t i = 0; i < COUNT(kSites); i++) {
    uint32_t calls = Recorder(kFrontEndSound)->calls;
    SiteRun run;
    RunSite(&run, kSites[i], kSentinelEcx, kFlagsSet, 1, kSound);
    if (Recorder(kFrontEndSound)->calls == calls) {
      uint32_t expected[kRegCount];
      Unchanged(&run, expected);
      wrong |= WrongAfter(&run, expected, 0);
    } else {
      wrong |= WrongPassThrough(&run, kSites[i], kFrontEndSound, calls, 0);
    }
  }
  Call("patch: a truck sound through a call keeps the convention", KW_PATCH_TRUCK_SOUND_CALL, 0, 0, 1, 12);
  RecordCheck("patch: truck sounds keep the registers", wrong == 0, wrong, 0);
}

/* What the cheat word holds once the game has cleared it: the cheats the host keeps ticked come back
   (an image of its own sets it). */
uint32_t gCheatWordAfterClear = 0;

static void CheckCheatsCleared(void) {
  static const uint32_t kSites[] = {KW_PATCH_SITE_CHEATS_CLEARED_1, KW_PATCH_SITE_CHEATS_CLEARED_2};
  uint32_t wrong = 0;
  SetWord(KW_PATCH_CHEAT_WORD, 0x12);
  Recorder(kClearCheats)->result = 0x600DC1EA;
  for (uint32_t i = 0; i < COUNT(kSites); i++) {
    uint32_t calls = Recorder(kClearCheats)->calls;
    SiteRun run;
    RunSite(&run, kSites[i], kSentinelEcx, kFlagsSet, 0, 0);
    wrong |= WrongHostCall(&run, kClearCheats, calls, KW_PATCH_CHEATS_OBJECT, 0, 0x600DC1EA);
  }
  if (WordAt(KW_PATCH_CHEAT_WORD) != gCheatWordAfterClear) wrong |= kWrongEffect;
  RecordCheck("patch: cheats cleared calls the game's method on its object", wrong == 0, wrong, 0);
  CheckEqual("patch: the cheat word after the game cleared it", WordAt(KW_PATCH_CHEAT_WORD), gCheatWordAfterClear);
}

/* The game's own pause test first; in Free Drive (cheat bit 2) the pause is allowed unless the kind is 4. */
static void CheckFreeDrivePause(void) {
  static const struct {
    uint32_t game, cheats, kind, allowed;
  } kCases[] = {{1, 0, 0, 1}, {0, 2, 0, 1}, {0, 2, 4, 0}, {0, 0, 0, 0}, {0, 0x12, 1, 1}};
  uint32_t wrong = 0;
  for (uint32_t i = 0; i < COUNT(kCases); i++) {
    Recorder(kPauseTest)->result = kCases[i].game;
    SetWord(KW_PATCH_CHEAT_WORD, kCases[i].cheats);
    SetWord(KW_PATCH_PAUSE_KIND, kCases[i].kind);
    uint32_t calls = Recorder(kPauseTest)->calls;
    SiteRun run;
    RunSite(&run, KW_PATCH_SITE_FREE_DRIVE_PAUSE, kSentinelEcx, kFlagsSet, 0, 0);
    wrong |= WrongHostCall(&run, kPauseTest, calls, KW_PATCH_PAUSE_OBJECT, 0, kCases[i].allowed);
  }
  SetWord(KW_PATCH_CHEAT_WORD, 0);
  SetWord(KW_PATCH_PAUSE_KIND, 0);
  RecordCheck("patch: Free Drive pause answers from the game's test and the cheat", wrong == 0, wrong, 0);
}

static void CheckDriverPose(void) {
  static const uint32_t kArgument[1] = {0xA1600001};
  Recorder(kDriverPose)->result = 0x600D9053;
  uint32_t calls = Recorder(kDriverPose)->calls;
  SiteRun run;
  RunSite(&run, KW_PATCH_SITE_DRIVER_POSE, kSentinelEcx, kFlagsSet, 1, kArgument);
  uint32_t wrong = WrongHostCall(&run, kDriverPose, calls, kSentinelEcx, 4, 0x600D9053);
  RecordCheck("patch: driver's pose calls the game's with its object and argument", wrong == 0, wrong, 0);
}

/* A site whose instruction moved into a stub leaves what that instruction leaves, run from the title. */
static uint32_t WrongAgainstReference(uint32_t site, void (*reference)(void), uint32_t ecx, uint32_t flags,
                                      uint32_t count, const uint32_t* arguments, int withFlags) {
  SiteRun patched, original;
  RunSite(&original, ADDRESS(reference), ecx, flags, count, arguments);
  RunSite(&patched, site, ecx, flags, count, arguments);
  uint32_t expected[kRegCount];
  for (uint32_t r = 0; r < kRegCount; r++) expected[r] = original.after[r];
  expected[kRegEsp] = original.after[kRegEsp] - original.espAtSite;
  return WrongAfter(&patched, expected, withFlags);
}

static void CheckMovedInstructions(void) {
  gFrame[0x20 / 4] = 1;
  gFrame[0x110 / 4] = 0x6BA70110;
  uint32_t wrong = WrongAgainstReference(KW_PATCH_SITE_GREY_BAR, ReferenceGreyBar, kSentinelEcx, kFlagsSet, 0, 0, 0);
  RecordCheck("patch: grey bar loads ecx and keeps the registers", wrong == 0, wrong, 0);

  wrong = WrongAgainstReference(KW_PATCH_SITE_SAVE_PAGE, ReferenceSavePage, kSentinelEcx, kFlagsSet, 0, 0, 0);
  RecordCheck("patch: save page reserves its stack and keeps the registers", wrong == 0, wrong, 0);

  /* A round of the main mode and another mode, each from other flags. */
  SetWord(KW_PATCH_MODE_WORD, 2);
  wrong = WrongAgainstReference(KW_PATCH_SITE_ROUND_END, ReferenceRoundEnd, kSentinelEcx, kFlagsClear, 0, 0, 1);
  SetWord(KW_PATCH_MODE_WORD, 1);
  wrong |= WrongAgainstReference(KW_PATCH_SITE_ROUND_END, ReferenceRoundEnd, kSentinelEcx, kFlagsSet, 0, 0, 1);
  SetWord(KW_PATCH_MODE_WORD, 0);
  RecordCheck("patch: round end compares the mode and keeps the registers and flags", wrong == 0, wrong, 0);
}

/* The jump at the town-car test: below the game's limit the game's own path, else 5.0 at +0x150. */
static void CheckTrafficSpeed(void) {
  static const uint32_t kCounts[] = {3, 15, 40};
  static const uint32_t kArgument[1] = {0xA1600001};
  uint32_t wrong = 0;
  SetWord(KW_PATCH_TRAFFIC_LIMIT, 15);
  for (uint32_t i = 0; i < COUNT(kCounts); i++) {
    SetWord(KW_PATCH_TOWN_CAR_COUNT, kCounts[i]);
    uint32_t original[0x160 / 4] = {0}, patched[0x160 / 4] = {0};
    SiteRun run, reference;
    RunSite(&reference, ADDRESS(ReferenceTrafficCall), ADDRESS(original), kFlagsSet, 1, kArgument);
    RunSite(&run, KW_PATCH_TRAFFIC_CALL, ADDRESS(patched), kFlagsSet, 1, kArgument);
    uint32_t expected[kRegCount];
    for (uint32_t r = 0; r < kRegCount; r++) expected[r] = reference.after[r];
    expected[kRegEcx] = ADDRESS(patched);
    expected[kRegEsp] = reference.after[kRegEsp] - reference.espAtSite;
    wrong |= WrongAfter(&run, expected, 0);
    if (patched[0x150 / 4] != original[0x150 / 4] || patched[0x154 / 4] != original[0x154 / 4]) wrong |= kWrongEffect;
  }
  SetWord(KW_PATCH_TOWN_CAR_COUNT, 0);
  SetWord(KW_PATCH_TRAFFIC_LIMIT, 0);
  RecordCheck("patch: traffic speed answers as the game's test", wrong == 0, wrong, 0);
}

/* The jump at the car check: with no camera view of the host on, the host answers as the game's own
   check does, for the player's car of each model and for the other cars. */
static void CheckCarCheck(void) {
  static const char kRedbrick[] = "redbrick", kSedan[] = "fsedan", kLonger[] = "redbricks";
  static uint32_t player[0xA4 / 4], other[0xA4 / 4], model[0x58 / 4], owner[0x124 / 4];
  static const struct {
    uint32_t* car;
    uint8_t flag;  /* +0xa1 */
    uint32_t view; /* +0x9c */
    const char* name;
    uint32_t answer;
  } kCases[] = {
      {player, 0, 3, kRedbrick, 1},
      {player, 0, 3, kSedan, 0},
      {player, 0, 3, kLonger, 0},
      {player, 0, 2, kSedan, 1},
      {player, 1, 3, kSedan, 1},
      {other, 0, 3, kRedbrick, 0},
      {other, 0, 1, kSedan, 1},
  };
  SetWord(KW_PATCH_PLAYER_CAR, ADDRESS(player));
  SetWord(KW_PATCH_PLAYER_CAR_OWNER, ADDRESS(owner));
  owner[0x120 / 4] = ADDRESS(model);
  uint32_t wrong = 0;
  for (uint32_t i = 0; i < COUNT(kCases); i++) {
    uint32_t* car = kCases[i].car;
    ((uint8_t*)car)[0xA1] = kCases[i].flag;
    car[0x9C / 4] = kCases[i].view;
    model[0x54 / 4] = ADDRESS(kCases[i].name);
    uint32_t game =
        Call("patch: the game's car check keeps the convention", ADDRESS(ReferenceCarCheck), 0, ADDRESS(car), 0);
    uint32_t host = Call("patch: the car check keeps the convention", KW_PATCH_PLAYER_CAR_CHECK, 0, ADDRESS(car), 0);
    if (game != kCases[i].answer || host != game) wrong |= 1u << i;
  }
  SetWord(KW_PATCH_PLAYER_CAR, 0);
  SetWord(KW_PATCH_PLAYER_CAR_OWNER, 0);
  RecordCheck("patch: the car check answers as the game's", wrong == 0, wrong, 0);
}

/* Each camera kind's slots now lead through the host to the game's own methods. */
static void CheckCameraSlots(void) {
  static const struct {
    const char* name;
    uint32_t vtable, slot21Recorder;
  } kKinds[] = {
      {"patch: camera 0's slots reach the game's methods", KW_PATCH_CAMERA0_VTABLE, kCamera0Slot21},
      {"patch: camera 1's slots reach the game's methods", KW_PATCH_CAMERA1_VTABLE, kCamera1Slot21},
      {"patch: camera 2's slots reach the game's methods", KW_PATCH_CAMERA2_VTABLE, kCamera2Slot21},
  };
  for (uint32_t i = 0; i < COUNT(kKinds); i++) {
    uint32_t camera[8] = {0};
    uint32_t wrong = 0;
    uint32_t slot1 = WordAt(kKinds[i].vtable + 4), slot21 = WordAt(kKinds[i].vtable + 0x54);
    if (slot1 < KW_IMAGE_END || slot21 < KW_IMAGE_END) wrong |= kWrongEffect;
    uint32_t calls = Recorder(kCameraSlot1)->calls;
    Call("patch: a camera's slot 1 keeps the convention", slot1, 8, ADDRESS(camera), 2, 0x3F800000, 0x40000000);
    const GameCallRecord* record = Recorder(kCameraSlot1);
    if (record->calls != calls + 1) wrong |= kWrongCallCount;
    if (record->entry[kRegEcx] != ADDRESS(camera)) wrong |= kWrongEntryRegisters;
    if (record->arguments[0] != 0x3F800000 || record->arguments[1] != 0x40000000) wrong |= kWrongArguments;
    calls = Recorder(kKinds[i].slot21Recorder)->calls;
    Call("patch: a camera's slot 21 keeps the convention", slot21, 0, ADDRESS(camera), 0);
    record = Recorder(kKinds[i].slot21Recorder);
    if (record->calls != calls + 1) wrong |= kWrongCallCount;
    if (record->entry[kRegEcx] != ADDRESS(camera)) wrong |= kWrongEntryRegisters;
    RecordCheck(kKinds[i].name, wrong == 0, wrong, 0);
  }
}

/* The made-up entries' stores now store nothing but zeroes, the register ones included. */
static void CheckHighScoreDefaults(void) {
  uint8_t record[0x100];
  for (uint32_t i = 0; i < sizeof(record); i++) record[i] = 0xFF;
  Call("patch: the high-score defaults keep the convention", KW_PATCH_HIGH_SCORE_DEFAULTS, 0, 0, 1, ADDRESS(record));
  uint32_t stored = 0;
  for (uint32_t at = 0x74; at < 0xC4; at++) {
    if (at != 0x87) stored |= record[at]; /* every byte but the one after CL's */
  }
  RecordCheck("patch: the high-score defaults store no made-up entries", stored == 0, stored, 0);
}

/* ---- The jump hooks on the game's timer and debug print ---- */

static void CheckTimer(void) {
  uint32_t first = Call("patch: the game's timer keeps the convention", KW_PATCH_GAME_TIMER, 0, 0, 0);
  CheckEqual("patch: the game's timer starts at 0", first, 0);
  uint32_t last = first, backwards = 0;
  for (uint32_t i = 0; i < 20000000 && last == first; i++) {
    uint32_t now = Call("patch: the game's timer keeps the convention", KW_PATCH_GAME_TIMER, 0, 0, 0);
    backwards |= now < last;
    last = now;
  }
  RecordCheck("patch: the game's timer counts milliseconds up", last > first && !backwards, last, first + 1);
}

static void CheckDebugPrint(void) {
  static char longText[1501];
  for (uint32_t i = 0; i < 1499; i++) longText[i] = 'a' + i % 26;
  longText[1499] = '\n';
  static const char* const kTexts[] = {"title: the game's debug print\r\n", 0, "\n", longText};
  for (uint32_t i = 0; i < COUNT(kTexts); i++) {
    Call("patch: the game's debug print keeps the convention", KW_PATCH_DEBUG_PRINT, 4, 0, 1, ADDRESS(kTexts[i]));
  }
}

/* ---- Texts ---- */

static int SameText(const char* a, const char* b) {
  while (*a != 0 && *a == *b) a++, b++;
  return *a == *b;
}

static void CheckTexts(void) {
  static const char kOverwrite[] = "This will overwrite your current game save data.";
  static const char kContinue[] = "Would you like to continue?";
  static const char kSaving[] = "Your save data is being saved, please wait.";
  static const char kLoading[] = "Your save data is loading, please wait.";
  static const struct {
    uint32_t operand;
    const char* text;
  } kRows[] = {
      {0x7673C, kOverwrite},
      {0x76737, kContinue},
      {0x8B7EC, kSaving},
      {0x8B80B, kSaving},
      {0x8B830, kSaving},
      {0x8B7F3, kSaving},
      {0x8B812, kSaving},
      {0x8B837, kSaving},
      {0x8B8F7, ""},
      {0x8B8FE, ""},
      {0x8B91A, ""},
      {0x8BAA7, kLoading},
      {0x8BAC2, kLoading},
      {0x8BAD5, kLoading},
      {0x8BB7C, ""},
      {0x8BB8E, ""},
  };
  uint32_t wrong = 0, unshared = 0;
  for (uint32_t i = 0; i < COUNT(kRows); i++) {
    const char* text = (const char*)(uintptr_t)WordAt(kRows[i].operand);
    if (ADDRESS(text) < KW_IMAGE_END || !SameText(text, kRows[i].text)) wrong++;
    for (uint32_t j = 0; j < i; j++) {
      if (kRows[j].text == kRows[i].text && WordAt(kRows[j].operand) != WordAt(kRows[i].operand)) unshared++;
    }
  }
  CheckEqual("patch: the save screens' texts are the host's", wrong, 0);
  CheckEqual("patch: rows with one text share one string", unshared, 0);

  static const char kGameFolder[15] = "Game Folder\0\0\0";
  uint32_t differ = 0;
  for (uint32_t i = 0; i < sizeof(kGameFolder); i++) {
    differ += *(const volatile char*)(uintptr_t)(KW_PATCH_HARD_DISK_TEXT + i) != kGameFolder[i];
  }
  CheckEqual("patch: the hard disk is the game folder", differ, 0);
  CheckEqual("patch: the night far plane is 20000", WordAt(KW_PATCH_NIGHT_FAR_PLANE + 1), 0x469C4000);
}

void CheckGamePatches(void) {
  CheckTexts();
  CheckMovedInstructions();
  CheckPassThroughSites();
  CheckEmptyHighScoreLine();
  CheckTruckSounds();
  CheckCheatsCleared();
  CheckFreeDrivePause();
  CheckDriverPose();
  CheckTrafficSpeed();
  CheckCarCheck();
  CheckCameraSlots();
  CheckHighScoreDefaults();
  CheckTimer();
  CheckDebugPrint();
}
