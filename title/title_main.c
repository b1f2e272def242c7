/* The test title: an Xbox executable of our own that stands in for the game in the host's tests and in
   the demo. It reaches the host only as the game does: through its kernel thunk table, through the
   library functions at the game's addresses and through the game's fs: reads. Every call it makes
   goes through MakeCheckedCall, so a host function that breaks the calling convention shows at its
   call. Its checks land in the block at KW_TITLE_BLOCK, and go to DbgPrint once the kernel has it. */
#include <stdarg.h>
#include <stdint.h>

#include "address_map.h"
#include "title_block.h"
#include "title_calls.h"
#include "title_checked_call.h"
#include "title_patches.h"

/* ---- Kernel imports ---- */

enum { kOrdinalDbgPrint = 8, kOrdinalNotExported = 7 };

/* Each word starts as 0x80000000 or'ed with the import's ordinal, so DbgPrint, ordinal 8, starts
   as 0x80000008. Binding replaces the word with an address. */
#define KW_TITLE_IMPORT_WORD(name, ordinal) 0x80000000u | (ordinal),
/* The extra word stays zero and ends the table. */
__attribute__((used)) uint32_t KernelThunkTable[kImportCount + 1] = {KW_TITLE_IMPORTS(KW_TITLE_IMPORT_WORD) 0};

/* ---- The block, the scenario and the data the image copy is checked with. ---- */

#define THISCALL __attribute__((thiscall))
/* Declared ahead of their bodies because the initialiser of gTitleBlock takes their addresses. */
static THISCALL uint32_t Method0(TitleMethodRecord* self);
static THISCALL uint32_t Method1(TitleMethodRecord* self, uint32_t a);
static THISCALL uint32_t Method2(TitleMethodRecord* self, uint32_t a, uint32_t b);
static THISCALL uint32_t Method3(TitleMethodRecord* self, uint32_t a, uint32_t b, uint32_t c);
static THISCALL uint32_t Method6(TitleMethodRecord* self, uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e,
                                 uint32_t f);

/* The block has a section of its own, so that it can be placed apart from the other data. The
   method slots do not follow the argument counts: slot 4 holds the method with six arguments. */
__attribute__((section(".kwblock"), used)) TitleBlock gTitleBlock = {
    .magic = KW_TITLE_BLOCK_MAGIC,
    .methods = {(uint32_t)(uintptr_t)Method0,
                (uint32_t)(uintptr_t)Method1,
                (uint32_t)(uintptr_t)Method2,
                (uint32_t)(uintptr_t)Method3,
                (uint32_t)(uintptr_t)Method6},
};

/* Set by the XBE tool for the images that end differently. */
__attribute__((used)) volatile uint32_t gTitleScenario = KW_SCENARIO_CHECKS;

/* Volatile makes CheckImage load these words from memory; without it the compiler could fold the
   check into a constant. */
static volatile uint32_t gInitialised[4] = {0x1234ABCD, 0x5678EF01, 0x0BADF00D, 0x600DCAFE};
/* Having no initialiser, these 4096 bytes are zero-filled data. Nothing may write to them, or the
   check in CheckImage loses its meaning. */
static volatile uint32_t gZeroFilled[1024];

/* ---- Checks ---- */

void RecordCheck(const char* name, int passed, uint32_t got, uint32_t expected) {
  TitleBlock* block = &gTitleBlock;
  /* Failures are counted before the test for a full list, so failedCount also covers failures that
     no longer get an entry. */
  if (!passed) block->failedCount++;
  if (block->checkCount >= KW_TITLE_MAX_CHECKS) return;
  TitleCheck* check = &block->checks[block->checkCount++];
  /* The block keeps the address of the name, not its text, so names must outlive the run, as
     string literals do. */
  check->name = (uint32_t)(uintptr_t)name;
  check->passed = passed != 0;
  check->got = got;
  check->expected = expected;
}

void CheckEqual(const char* name, uint32_t got, uint32_t expected) {
  RecordCheck(name, got == expected, got, expected);
}

/* Copies the arguments into an array for MakeCheckedCall and returns eax. A check is recorded only
   when the convention was broken, so good calls take no room in the list. Every variable argument
   must be a 32-bit word; a float goes in as its bits. */
uint32_t Call(const char* what, uint32_t function, uint32_t calleePops, uint32_t ecx, uint32_t count, ...) {
  uint32_t arguments[10] = {0};
  va_list list;
  va_start(list, count);
  /* The array has ten slots, so count may be at most 10. */
  for (uint32_t i = 0; i < count && i < 10; i++) arguments[i] = va_arg(list, uint32_t);
  va_end(list);
  CheckedCall call = {0};
  call.function = function;
  call.argumentCount = count;
  call.arguments = arguments;
  call.ecx = ecx;
  call.calleePops = calleePops;
  uint32_t eax = MakeCheckedCall(&call);
  /* The check is recorded as failed whatever the two numbers say; they show how far esp moved and
     how far it should have. A callee that should remove 16 bytes and removes none gives got 0,
     expected 16. */
  if (!CheckedCallKeptConvention(&call)) RecordCheck(what, 0, call.espAfter - call.espAtCall, calleePops);
  return eax;
}

/* A thiscall made from the game's code range (the host's stack walks look for such return addresses). */
static uint32_t GameCall(const char* what, uint32_t function, void* object, uint32_t count, const uint32_t* arguments) {
  /* The 0 for calleePops concerns the four words handed to KW_TITLE_GAME_CALL, which leaves them
     to its caller. The method's own arguments travel as a count and an array. */
  return Call(
      what, KW_TITLE_GAME_CALL, 0, 0, 4, function, (uint32_t)(uintptr_t)object, count, (uint32_t)(uintptr_t)arguments);
}

static uint8_t ByteAt(uint32_t address) { return *(const volatile uint8_t*)(uintptr_t)address; }
/* The address need not be aligned: IsMissingExportStub reads the word one byte into an
   instruction, which x86 allows. */
static uint32_t WordAt(uint32_t address) { return *(const volatile uint32_t*)(uintptr_t)address; }

/* ---- The image as the loader left it ---- */

static void CheckImage(void) {
  /* One wrong word among the four changes the xor, so a single check covers them all. */
  uint32_t initialised = gInitialised[0] ^ gInitialised[1] ^ gInitialised[2] ^ gInitialised[3];
  CheckEqual("image: initialised data copied", initialised, 0x1234ABCDu ^ 0x5678EF01u ^ 0x0BADF00Du ^ 0x600DCAFEu);
  uint32_t any = 0;
  /* Or'ing the words keeps every stray bit, and the check then shows those bits as its got value. */
  for (uint32_t i = 0; i < 1024; i++) any |= gZeroFilled[i];
  CheckEqual("image: zero-filled data is zero", any, 0);
}

/* ---- Kernel imports ---- */

static int IsMissingExportStub(uint32_t address, uint32_t ordinal) {
  /* The stub is recognised by its code: push of a 32-bit value (0x68), then a relative call (0xE8)
     five bytes on. For ordinal 7 the bytes are 68 07 00 00 00 E8. */
  return ByteAt(address) == 0x68 && WordAt(address + 1) == ordinal && ByteAt(address + 5) == 0xE8;
}

static void CheckKernelImports(void) {
  /* A word counts as unbound if it is zero or still has its top bit set, so bound addresses must
     lie below 0x80000000. */
  uint32_t unbound = 0;
  for (uint32_t i = 0; i < kImportCount; i++)
    unbound += KernelThunkTable[i] == 0 || (KernelThunkTable[i] & 0x80000000u);
  CheckEqual("kernel: every thunk word rewritten", unbound, 0);
  CheckEqual("kernel: import #7 is the stub for a missing export",
             IsMissingExportStub(KernelThunkTable[kImportNotExported], kOrdinalNotExported),
             1);
}

/* ---- fs: reads ---- */

typedef struct FsRead {
  const char* name;
  /* Address of the instruction that reads fs:, where CheckFsReads expects to find a call. */
  uint32_t site;
  uint32_t offset;
} FsRead;

typedef struct FsGroup {
  /* Code that runs the group's reads and stores their results, in the order of the list, in the
     array passed to it. */
  uint32_t function;
  /* Unused entries have a null name, which ends a shorter group; a full group of six ends by the
     index. */
  FsRead reads[6];
} FsGroup;

/* The first group must contain a +0x20 read, because CheckFsReads learns the control block's
   address from it and needs that address for every other offset. */
static const FsGroup kFsGroups[] = {
    {KW_FS_GROUP_95E72, {{"fs: 00095e72 (+0x20)", 0x95E72, 0x20}}},
    {KW_FS_GROUP_98305, {{"fs: 00098305 (+0x20)", 0x98305, 0x20}}},
    {KW_FS_GROUP_98321, {{"fs: 00098321 (+0x28)", 0x98321, 0x28}, {"fs: 00098327 edi (+0x04)", 0x98327, 0x04}}},
    {KW_FS_GROUP_983C9,
     {{"fs: 000983c9 movzx (+0x24)", 0x983C9, 0x24},
      {"fs: 000983d5 (+0x28)", 0x983D5, 0x28},
      {"fs: 000983e0 ecx (+0x04)", 0x983E0, 0x04},
      {"fs: 000983f1 movzx (+0x24)", 0x983F1, 0x24},
      {"fs: 000983fd (+0x28), eax kept past 98403", 0x983FD, 0x28},
      {"fs: 00098403 ecx (+0x04)", 0x98403, 0x04}}},
    {KW_FS_GROUP_9BF9C, {{"fs: 0009bf9c (+0x28)", 0x9BF9C, 0x28}}},
    {KW_FS_GROUP_9C078, {{"fs: 0009c078 (+0x28)", 0x9C078, 0x28}}},
    {KW_FS_GROUP_12C841,
     {{"fs: 0012c841 movzx (+0x24)", 0x12C841, 0x24},
      {"fs: 0012c857 (+0x28), eax kept past 12c868", 0x12C857, 0x28},
      {"fs: 0012c868 ecx (+0x04)", 0x12C868, 0x04}}},
    {KW_FS_GROUP_12C8CF,
     {{"fs: 0012c8cf movzx (+0x24)", 0x12C8CF, 0x24},
      {"fs: 0012c8e3 (+0x28), eax kept past 12c8f4", 0x12C8E3, 0x28},
      {"fs: 0012c8f4 ecx (+0x04)", 0x12C8F4, 0x04}}},
    {KW_FS_GROUP_12C9F9, {{"fs: 0012c9f9 ecx (+0x04)", 0x12C9F9, 0x04}}},
    {KW_FS_GROUP_159D84, {{"fs: 00159d84 (+0x20)", 0x159D84, 0x20}}},
    {KW_FS_GROUP_17CB53, {{"fs: 0017cb53 movzx (+0x24)", 0x17CB53, 0x24}}},
    {KW_FS_GROUP_17E2C1, {{"fs: 0017e2c1 (+0x58)", 0x17E2C1, 0x58}, {"fs: 0017e2e6 (+0x58)", 0x17E2E6, 0x58}}},
};

/* What the control block holds at an offset the game reads: +0x20 the address of its own +0x28,
   +0x28 the current thread, +0x04 the stack base (its own +0x300 while the thread has no TLS data),
   +0x24 the IRQL byte and +0x58 nothing yet. */
static uint32_t ExpectedControlValue(uint32_t block, uint32_t offset) {
  /* With the block at 0x10000, +0x20 gives 0x10028 and +0x04 gives 0x10300. Offsets 0x24 and 0x58
     fall to the default, 0. */
  switch (offset) {
    case 0x20: return block + 0x28;
    /* Read from memory at each check, since the current thread's address is not known in advance. */
    case 0x28: return WordAt(block + 0x28);
    case 0x04: return block + 0x300;
    default: return 0;
  }
}

static void CheckFsReads(void) {
  uint32_t block = 0;
  for (uint32_t g = 0; g < sizeof(kFsGroups) / sizeof(kFsGroups[0]); g++) {
    const FsGroup* group = &kFsGroups[g];
    /* Cleared for each group, so a result that was never stored shows as 0 and not as a value of
       the group before. */
    uint32_t values[6] = {0};
    Call("fs: a group of reads keeps the convention", group->function, 0, 0, 1, (uint32_t)(uintptr_t)values);
    for (uint32_t i = 0; i < 6 && group->reads[i].name != 0; i++) {
      const FsRead* read = &group->reads[i];
      if (block == 0 && read->offset == 0x20) {
        /* The field holds its block's address plus 0x28, so subtracting 0x28 gives the block. This
           first read therefore matches its expected value by construction; later +0x20 reads are
           compared with the block found here. */
        block = values[i] - 0x28;
        gTitleBlock.controlBlock = block;
      }
      uint32_t expected = ExpectedControlValue(block, read->offset);
      /* The host must have replaced the read with a call, opcode 0xE8. An unpatched site fails
         even when its value is right, so a failed check can show equal got and expected values. */
      int patched = ByteAt(read->site) == 0xE8;
      RecordCheck(read->name, patched && block != 0 && values[i] == expected, values[i], expected);
    }
  }
}

/* ---- Trapped library functions: each returns 0 and removes its own stack bytes. ---- */

static void CheckTraps(void) {
  uint32_t object = 0;
  /* The second pass shows that the trap still answers after it has been hit once. Its four
     arguments make the 16 bytes the callee removes. */
  for (int i = 0; i < 2; i++) {
    uint32_t result = Call("trap: DSOUND CDirectSoundBuffer_Play keeps the convention",
                           KW_DSOUND_BUFFER_PLAY,
                           16,
                           0,
                           4,
                           (uint32_t)(uintptr_t)&object,
                           0,
                           0,
                           1);
    CheckEqual(i == 0 ? "trap: DSOUND CDirectSoundBuffer_Play returns 0"
                      : "trap: DSOUND CDirectSoundBuffer_Play returns 0 again",
               result,
               0);
  }
  CheckEqual("trap: DSOUND DirectSoundDoWork returns 0",
             Call("trap: DSOUND DirectSoundDoWork keeps the convention", KW_DSOUND_DO_WORK, 0, 0, 0),
             0);
  CheckEqual("trap: DSOUND DirectSoundEnterCriticalSection returns 0",
             Call("trap: DSOUND DirectSoundEnterCriticalSection keeps the convention",
                  KW_DSOUND_ENTER_CRITICAL_SECTION,
                  0,
                  0,
                  0),
             0);
  /* 0x3F800000 is 1.0f as bits. Passed as a float, it would be widened to a double and take two
     argument words. */
  CheckEqual("trap: DSOUND CDirectSound_SetDistanceFactor returns 0",
             Call("trap: DSOUND CDirectSound_SetDistanceFactor keeps the convention",
                  KW_DSOUND_SET_DISTANCE_FACTOR,
                  12,
                  0,
                  3,
                  (uint32_t)(uintptr_t)&object,
                  0x3F800000u,
                  0),
             0);
  CheckEqual("trap: XPP XInitDevices returns 0",
             Call("trap: XPP XInitDevices keeps the convention", KW_XPP_INIT_DEVICES, 8, 0, 2, 0, 0),
             0);
}

/* ---- Game functions the host may trace, and the title's own ones. ---- */

/* The fields TraceHandler reads for "LoadManager::Update". */
typedef struct LoadManager {
  uint8_t unused[0x10];
  uint8_t active; /* +0x10 */
  uint8_t unused11[3];
  uint32_t timer; /* +0x14 */
  uint8_t unused18;
  uint8_t flag19; /* +0x19 */
  uint8_t unused1a[2];
  uint32_t mode;  /* +0x1C */
  uint32_t event; /* +0x20 */
} LoadManager;
/* These offsets are shared with the reader on the host's side, so a field that moves must stop the
   build. */
_Static_assert(__builtin_offsetof(LoadManager, active) == 0x10, "LoadManager layout");
_Static_assert(__builtin_offsetof(LoadManager, timer) == 0x14, "LoadManager layout");
_Static_assert(__builtin_offsetof(LoadManager, flag19) == 0x19, "LoadManager layout");
_Static_assert(__builtin_offsetof(LoadManager, mode) == 0x1C, "LoadManager layout");
_Static_assert(__builtin_offsetof(LoadManager, event) == 0x20, "LoadManager layout");

static void CheckGameFunctions(void) {
  uint32_t gameState = 2;
  static const uint32_t kStates[] = {4, 8, 0x20};
  /* Must equal the starting gameState: the three calls should return 2, 4 and 8, and leave 0x20
     stored. */
  uint32_t previous = 2, wrong = 0;
  for (uint32_t i = 0; i < 3; i++) {
    uint32_t was = GameCall("Game::SetState keeps the convention", KW_GAME_SET_STATE, &gameState, 1, &kStates[i]);
    wrong += was != previous;
    previous = kStates[i];
  }
  CheckEqual("Game::SetState returns the previous state", wrong, 0);
  CheckEqual("Game::SetState stores the state", gameState, 0x20);

  LoadManager load = {0};
  static const uint32_t kOtherEvent[] = {1, 2, 3, 4, 0x10};
  static const uint32_t kLoadEvent[] = {5, 6, 7, 8, 0x2000};
  uint32_t sum =
      GameCall("LoadManager::HandleEvent keeps the convention", KW_LOAD_MANAGER_HANDLE_EVENT, &load, 5, kOtherEvent);
  sum += GameCall("LoadManager::HandleEvent keeps the convention", KW_LOAD_MANAGER_HANDLE_EVENT, &load, 5, kLoadEvent);
  /* Each call returns its first argument plus its fifth: 0x11 and 0x2005, together 0x2016. An
     argument list shifted by one would change the sum. */
  CheckEqual("LoadManager::HandleEvent sees its five arguments", sum, (1 + 0x10) + (5 + 0x2000));
  CheckEqual("LoadManager::HandleEvent keeps the event", load.event, 0x2000);

  /* 130 updates; the active byte changes before the 70th. */
  load.mode = 3;
  uint32_t timerWrong = 0;
  for (uint32_t i = 1; i <= 130; i++) {
    /* Changing the active byte halfway must not disturb the count. */
    if (i == 70) load.active = 1;
    uint32_t was = GameCall("LoadManager::Update keeps the convention", KW_LOAD_MANAGER_UPDATE, &load, 0, 0);
    /* Update returns the timer as it was before the step, so call 1 gives 0 and call 130 gives
       129. */
    timerWrong += was != i - 1;
  }
  CheckEqual("LoadManager::Update counts its timer", timerWrong, 0);

  uint32_t ticks = 0;
  static const uint32_t kAmount[] = {3};
  for (uint32_t i = 0; i < 410; i++) GameCall("Title::Tick keeps the convention", KW_TITLE_TICK, &ticks, 1, kAmount);
  /* 410 calls that add 3 each make 1230. */
  CheckEqual("Title::Tick adds 410 times", ticks, 1230);
  uint32_t counted = 0, last = 0;
  for (uint32_t i = 0; i < 120; i++)
    last = GameCall("Title::Count keeps the convention", KW_TITLE_COUNT, &counted, 0, 0);
  /* Count returns the value after its step, unlike Update, so the last of 120 calls gives 120. */
  CheckEqual("Title::Count counts 120 times", last, 120);
}

/* ---- Methods the host calls into (its guest calls). ---- */

static uint32_t RecordMethodCall(TitleMethodRecord* self, uint32_t count, const uint32_t* arguments) {
  /* Stored so that the object pointer that arrived in ecx can be compared with the record's own
     address. */
  self->self = (uint32_t)(uintptr_t)self;
  self->argumentCount = count;
  /* An FNV-1a style hash taken over whole words, so the result depends on the arguments' values
     and their order. Without arguments it is this starting value. */
  uint32_t result = 0x811C9DC5u;
  for (uint32_t i = 0; i < count; i++) {
    /* Slots from count upwards keep what an earlier call left there; argumentCount tells how many
       belong to this one. */
    self->arguments[i] = arguments[i];
    result = (result ^ arguments[i]) * 16777619u;
  }
  self->calls++;
  return result;
}

/* The null array is never read, because the loop does not run for a count of 0. */
static THISCALL uint32_t Method0(TitleMethodRecord* self) { return RecordMethodCall(self, 0, 0); }

/* As a thiscall it takes self in ecx and removes its own stack arguments, here 4 bytes; Method6
   removes 24. */
static THISCALL uint32_t Method1(TitleMethodRecord* self, uint32_t a) {
  uint32_t arguments[1] = {a};
  return RecordMethodCall(self, 1, arguments);
}

static THISCALL uint32_t Method2(TitleMethodRecord* self, uint32_t a, uint32_t b) {
  uint32_t arguments[2] = {a, b};
  return RecordMethodCall(self, 2, arguments);
}

static THISCALL uint32_t Method3(TitleMethodRecord* self, uint32_t a, uint32_t b, uint32_t c) {
  uint32_t arguments[3] = {a, b, c};
  return RecordMethodCall(self, 3, arguments);
}

static THISCALL uint32_t Method6(TitleMethodRecord* self, uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e,
                                 uint32_t f) {
  uint32_t arguments[6] = {a, b, c, d, e, f};
  return RecordMethodCall(self, 6, arguments);
}

/* ---- Reporting through DbgPrint, once the kernel answers it. ---- */

static void ReportThroughDbgPrint(void) {
  uint32_t dbgPrint = KernelThunkTable[kImportDbgPrint];
  /* Without a real DbgPrint nothing is printed, and the results can still be read from the block. */
  if (IsMissingExportStub(dbgPrint, kOrdinalDbgPrint)) return;
  const TitleBlock* block = &gTitleBlock;
  /* The count is read again on each pass: a DbgPrint call that breaks the convention adds a check,
     which this loop then prints too. */
  for (uint32_t i = 0; i < block->checkCount; i++) {
    const TitleCheck* check = &block->checks[i];
    /* DbgPrint takes variable arguments, so the caller removes them and calleePops is 0. */
    Call("kernel: DbgPrint keeps the convention",
         dbgPrint,
         0,
         0,
         5,
         (uint32_t)(uintptr_t) "title: %s: %s (got %08x, expected %08x)\n",
         check->name,
         (uint32_t)(uintptr_t)(check->passed ? "ok" : "FAILED"),
         check->got,
         check->expected);
  }
  /* Both totals are taken before this call, so a convention failure in the call itself is missing
     from the line. The failed total can also exceed the FAILED lines once the list is full. */
  Call("kernel: DbgPrint keeps the convention",
       dbgPrint,
       0,
       0,
       3,
       (uint32_t)(uintptr_t) "title: %u checks, %u failed\n",
       block->checkCount,
       block->failedCount);
}

/* ---- Entry point ---- */

void TitleEntry(void) {
  TitleBlock* block = &gTitleBlock;
  block->scenario = gTitleScenario;
  /* Set before the first check, so a title that stops midway is still marked as running. */
  block->state = KW_TITLE_RUNNING;
  CheckImage();
  /* Comes before the steps that call through the thunk table, so an unbound import is on record
     before it is used. */
  CheckKernelImports();
  CheckFsReads();
  CheckTraps();
  CheckGameFunctions();
  CheckKernelObjects();
  if (block->scenario != KW_SCENARIO_PATCH_SITES_UNRUN) CheckGamePatches();
  if (block->scenario == KW_SCENARIO_FILES) CheckFiles();
  if (block->scenario == KW_SCENARIO_AUDIO) CheckAudio();
  /* Prints what has been recorded so far. Checks added by the scenarios below stay in the block
     and are not printed here. */
  ReportThroughDbgPrint();
  if (block->scenario == KW_SCENARIO_PADS) RunPadScenario();
  if (block->scenario == KW_SCENARIO_AUDIO_PLAN) RunSoundPlan();
  if (block->scenario == KW_SCENARIO_MISSING_IMPORT) {
    static const char kWhat[] = "kernel import #7";
    /* The name and state are written before the call because it may not return; the block then
       tells where the title stopped. The two branches below follow the same order. */
    block->lastCall = (uint32_t)(uintptr_t)kWhat;
    block->state = KW_TITLE_LAST_CALL;
    Call(kWhat, KernelThunkTable[kImportNotExported], 0, 0, 0);
  } else if (block->scenario == KW_SCENARIO_OUT_OF_HANDLES) {
    static const char kWhat[] = "NtCreateEvent until the handles run out";
    block->lastCall = (uint32_t)(uintptr_t)kWhat;
    block->state = KW_TITLE_LAST_CALL;
    FillHandleTable();
  } else if (block->scenario == KW_SCENARIO_D3D_TRAP) {
    static const char kWhat[] = "D3D CDevice_KickOff";
    block->lastCall = (uint32_t)(uintptr_t)kWhat;
    block->state = KW_TITLE_LAST_CALL;
    Call(kWhat, KW_D3D_CDEVICE_KICKOFF, 0, 0, 0);
  }
  /* These are called whatever the scenario is and receive its number; RunFrameScenario and
     RunMeshScenario return at once when it is not theirs. */
  RunKernelExportScenario(block->scenario);
  RunDirect3DScenario(block->scenario);
  RunDrawScenario(block->scenario);
  RunProgramScenario(block->scenario);
  RunWideScenario(block->scenario);
  RunFrameScenario(block->scenario);
  RunRenderScenario(block->scenario);
  RunMeshScenario(block->scenario);
  RunTexturedScenario(block->scenario);
  RunSceneScenario(block->scenario);
  RunTitleScreenScenario(block->scenario);
  /* Written last, so this state means that every step above returned. It replaces
     KW_TITLE_LAST_CALL if such a call came back after all. */
  block->state = KW_TITLE_CHECKED;
}

/* The compiler may call these for block copies and fills; the title carries no runtime. */
void* memset(void* destination, int value, unsigned int count) {
  /* Volatile keeps the compiler from turning the loop into a call to memset, which would make the
     function call itself without end. */
  volatile uint8_t* out = (volatile uint8_t*)destination;
  for (unsigned int i = 0; i < count; i++) out[i] = (uint8_t)value;
  return destination;
}

void* memcpy(void* destination, const void* source, unsigned int count) {
  volatile uint8_t* out = (volatile uint8_t*)destination;
  const uint8_t* in = (const uint8_t*)source;
  /* Copies upwards byte by byte, so the regions must not overlap: with the destination just above
     the source, bytes already written would be copied again. */
  for (unsigned int i = 0; i < count; i++) out[i] = in[i];
  return destination;
}
