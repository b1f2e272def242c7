/* The Direct3D self-test: every row of the game's Direct3D library called through the checked call
   at its own address (where the host's jump now leads to the host), and what the
   game would see afterwards checked in its memory and in what the calls gave back. Each finding is
   reported at once through DbgPrint as "d3d row <row> <name>: <what>: ok|FAILED (got <x>, expected
   <y>)", which the tests read from the host's log. Frames 1 to 3 make a few calls more, for the
   call report of --debug-frame 1. */
#include <stdint.h>

#include "address_map.h"
#include "title_block.h"
#include "title_calls.h"
#include "title_checked_call.h"

/* Arguments travel as 32-bit words, so pointers are cast through uintptr_t and must fit in 32
   bits, as they do on the title's own platform. */
#define ADDRESS(pointer) ((uint32_t)(uintptr_t)(pointer))

/* Invoke and Report index kRows by position, so entry n has to describe row n. The row field
   itself plays no part in the lookup. */
typedef struct D3DRow {
  uint32_t row;
  uint32_t address;
  /* Stack bytes the row's function must remove itself. Invoke hands this to the checked call,
     which compares it with how far the stack pointer really moved. */
  uint32_t pops;
  const char* name;
} D3DRow;

/* #name turns the bare name in the table into the string that Report prints, so the table can list
   names without quotes. */
#define KW_D3D_ROW_ENTRY(row, address, pops, name) {row, address, pops, #name},
static const D3DRow kRows[] = {KW_D3D_ROWS(KW_D3D_ROW_ENTRY)};
enum { kRowCount = sizeof(kRows) / sizeof(kRows[0]) };
/* This catches an entry added or lost at build time. It does not catch two entries swapped, which
   would make the checks call the wrong address. */
_Static_assert(kRowCount == 108, "the Direct3D table has 108 rows");

/* Positions in kRows, used both to call a row and to label its findings. Rows without a name here
   are either named in the later enum or called by plain number. */
enum {
  kRowCreateDevice = 1,
  kRowRegisterShadow = 2,
  kRowFirstDirectState = 3,
  kRowNoOp27 = 27,
  kRowNoOp28 = 28,
  kRowStageState28 = 29,
  kRowStageState = 30,
  kRowStageState29 = 31,
  kRowStageState30 = 32,
  kRowRenderStateNotInline = 33,
  kRowStageStateNotInline = 34,
  kRowDeviceCaps = 35,
  kRowCreationParameters = 36,
  kRowSetGamma = 37,
  kRowGetGamma = 38,
  kRowSetTransform = 43,
  kRowGetTransform = 44,
  kRowGetViewport = 45,
  kRowSetMaterial = 46,
  kRowGetLight = 47,
  kRowRelease = 48,
  kRowNoOpNoArg = 49,
  kRowVisibility = 50,
  kRowReset = 51,
  kRowSetRenderTarget = 52,
  kRowGetBackBuffer = 53,
  kRowSetViewport = 55,
  kRowSetLight = 56,
  kRowLightEnable = 57,
  kRowSetTexture = 58,
  kRowSetPalette = 59,
  kRowSetIndices = 60,
  kRowClear = 61,
  kRowCreateVertexShader = 62,
  kRowSetStreamSource = 63,
  kRowSetVertexShader = 64,
  kRowSetConstant = 65,
  kRowDirect3DCaps = 77,
  kRowCheckFormat = 78,
  kRowSwap = 79,
  kRowDrawVertices = 85,
  kRowDrawIndexed = 86,
  kRowDrawRectPatch = 87,
  kRowNoOpB = 88,
  kRowCreatePixelShader = 89,
  kRowSetPixelShader = 90,
  kRowFirstStub = 93,
  kRowSelectVertexShader = 101,
  kRowRunningCounter = 105,
};

/* Running totals over the whole scenario, raised in Report and printed once by the last line of
   RunDirect3DScenario. */
static uint32_t gChecks, gFailed;
/* Set by Invoke once a row's call has come back, whatever it returned. The scenario's last loop
   turns a row left at 0 into a failed check. */
static uint8_t gCalled[kRowCount];

/* The caller decides passed, and got and expected are only printed. A check such as "writes the
   device" can therefore pass with any non-zero got while the line shows 1 as expected. */
static void Report(uint32_t row, const char* what, int passed, uint32_t got, uint32_t expected) {
  gChecks++;
  if (!passed) gFailed++;
  /* The 7 counts the words after it, the format and its six values, and must change along with
     them. */
  Call("d3d: DbgPrint keeps the convention",
       KernelThunkTable[kImportDbgPrint],
       0,
       0,
       7,
       ADDRESS("d3d row %u %s: %s: %s (got %08x, expected %08x)\n"),
       row,
       ADDRESS(kRows[row].name),
       ADDRESS(what),
       ADDRESS(passed ? "ok" : "FAILED"),
       got,
       expected);
}

/* Compares whole 32-bit words. Floats are passed through FloatBits first, so they have to match
   bit for bit, and 0.0 and -0.0 would count as different. */
static void Expect(uint32_t row, const char* what, uint32_t got, uint32_t expected) {
  Report(row, what, got == expected, got, expected);
}

/* A call at the row's address with its stack arguments (ecx and edx loaded too), its convention
   checked. A result of the stand-in's own value means the host never took the call. */
static uint32_t Invoke(uint32_t row, uint32_t ecx, uint32_t edx, uint32_t count, const uint32_t* arguments) {
  /* Zeroing the record clears the fields MakeCheckedCall fills, so nothing left on the stack can
     pass for a result. */
  CheckedCall call = {0};
  call.function = kRows[row].address;
  call.argumentCount = count;
  call.arguments = arguments;
  call.ecx = ecx;
  call.edx = edx;
  call.calleePops = kRows[row].pops;
  uint32_t eax = MakeCheckedCall(&call);
  /* Only a broken convention is reported, so the many calls made in loops add no lines and no
     checks when they behave. If a register was lost but the stack was right, the FAILED line shows
     two equal numbers. */
  if (!CheckedCallKeptConvention(&call)) {
    Report(row, "keeps the convention", 0, call.espAfter - call.espAtCall, kRows[row].pops);
  }
  /* The value looked for differs by row: for row 29 it is 0xBAD0 + 29 = 0xBAED. No row may be
     given a check whose proper result equals this number, or it would be reported as not taken. */
  if (eax == 0xBAD0u + row) Report(row, "the host takes the call", 0, eax, 0);
  gCalled[row] = 1;
  return eax;
}

/* The argument list appears twice in the expansion, but sizeof does not evaluate its operand, so
   calls inside the arguments run once. Three arguments make a 12-byte array, and 12 / 4 gives a
   count of 3. A float must go through FloatBits, or it would be converted to an integer. */
#define D3D(row, ...) Invoke((row), 0, 0, sizeof((const uint32_t[]){__VA_ARGS__}) / 4, (const uint32_t[]){__VA_ARGS__})
/* A row without stack arguments needs its own macro, because the array in D3D takes its size from
   at least one element. */
#define D3D0(row) Invoke((row), 0, 0, 0, 0)

/* Volatile forces a real load each time. Without it a word written by SetWord and read straight
   back could be answered by the compiler from the value it had just stored, and the check would
   prove nothing about memory. */
static uint32_t WordAt(uint32_t address) { return *(const volatile uint32_t*)(uintptr_t)address; }
static void SetWord(uint32_t address, uint32_t value) { *(volatile uint32_t*)(uintptr_t)address = value; }
static uint32_t RenderState(uint32_t n) { return WordAt(KW_D3D_RENDER_STATES + 4 * n); }
/* Each stage takes 128 bytes, 32 states of 4 bytes. Stage 2 state 7 lies at 2 * 128 + 4 * 7 = 284.
   Nothing here checks the range: state 32 of stage 0 would read state 0 of stage 1. */
static uint32_t StageState(uint32_t stage, uint32_t state) {
  return WordAt(KW_D3D_STAGE_STATES + 128 * stage + 4 * state);
}
/* The volatile stores keep the loop as written, so it is not dropped as dead and not turned into a
   call to memset. */
static void Fill(void* at, uint8_t value, uint32_t count) {
  for (uint32_t i = 0; i < count; i++) ((volatile uint8_t*)at)[i] = value;
}
/* Compares bytes, so floats count as equal only with the same bits, and any padding in a struct
   would count too. A count of 0 gives 1. */
static uint32_t Equal(const void* a, const void* b, uint32_t count) {
  for (uint32_t i = 0; i < count; i++) {
    if (((const volatile uint8_t*)a)[i] != ((const volatile uint8_t*)b)[i]) return 0;
  }
  return 1;
}
/* The game's device words from the index data word to the end of the render states. */
enum { kDeviceWordCount = (KW_D3D_DEVICE_WORDS_END - KW_D3D_INDEX_DATA) / 4 };
/* There is one note, and each NoteDeviceWords overwrites it. ChangedDeviceWords therefore speaks
   of the time since the latest note. */
static uint32_t gWordsBefore[kDeviceWordCount];
static void NoteDeviceWords(void) {
  for (uint32_t i = 0; i < kDeviceWordCount; i++) gWordsBefore[i] = WordAt(KW_D3D_INDEX_DATA + 4 * i);
}
/* How many device words differ from the note, the word at except (0: none) left out. */
static uint32_t ChangedDeviceWords(uint32_t except) {
  /* Counts words, not writes: a call that stores the value a word already held goes unseen. The
     test values are therefore chosen to differ from what the words hold. */
  uint32_t changed = 0;
  for (uint32_t i = 0; i < kDeviceWordCount; i++) {
    uint32_t address = KW_D3D_INDEX_DATA + 4 * i;
    /* except is an address, not an index. No word in the range lies at address 0, so passing 0
       leaves none out. */
    if (address != except) changed += WordAt(address) != gWordsBefore[i];
  }
  return changed;
}

/* Six words without padding, 24 bytes, which CheckRoundTrips relies on when it compares two of
   them with Equal. */
typedef struct Viewport {
  uint32_t x, y, width, height;
  float minZ, maxZ;
} Viewport;

/* The presentation parameters' first words: size, back-buffer format and count, multisample. */
typedef struct Presentation {
  uint32_t words[16];
} Presentation;

/* Has to run before the other checks. It creates the device they use, and it reads the state
   CreateDevice leaves before CheckStageStates and CheckRoundTrips change it. */
static void CheckDevice(void) {
  /* Row 0 is called twice and only the second result is checked, so the check covers a repeated
     call. */
  D3D(0, 0x80000, 0x2000);
  Expect(0, "returns 0", D3D(0, 0x80000, 0x2000), 0);

  /* These numbers come back in later checks: 640 x 480 as the viewport and the back buffer's size,
     and 0x1E as its format, 30. The words not listed are 0. */
  Presentation presentation = {{640, 480, 0x1E, 1, 0, 1, 0, 0, 1, 0x2A, 0, 60, 1}};
  /* Starts at 0 so that a non-zero value afterwards can only come from the call. */
  uint32_t device = 0;
  Expect(
      kRowCreateDevice, "returns 0", D3D(kRowCreateDevice, 0, 1, 0, 0x40, ADDRESS(&presentation), ADDRESS(&device)), 0);
  Report(kRowCreateDevice, "writes the device", device != 0, device, 1);

  Viewport viewport;
  /* Most expected fields here are small or 0, so the buffer is filled with 0xEE first. A field the
     call leaves alone then reads 0xEEEEEEEE and fails. */
  Fill(&viewport, 0xEE, sizeof(viewport));
  Expect(kRowGetViewport, "returns 0", D3D(kRowGetViewport, ADDRESS(&viewport)), 0);
  Expect(kRowGetViewport, "after CreateDevice: x", viewport.x, 0);
  Expect(kRowGetViewport, "after CreateDevice: y", viewport.y, 0);
  Expect(kRowGetViewport, "after CreateDevice: width", viewport.width, 640);
  Expect(kRowGetViewport, "after CreateDevice: height", viewport.height, 480);
  Expect(kRowGetViewport, "after CreateDevice: minimum z", FloatBits(viewport.minZ), FloatBits(0.0f));
  Expect(kRowGetViewport, "after CreateDevice: maximum z", FloatBits(viewport.maxZ), FloatBits(1.0f));
  Expect(kRowCreateDevice, "stage 0 colour operation", StageState(0, 12), 4);
  Expect(kRowCreateDevice, "stage 0 alpha operation", StageState(0, 16), 2);
  uint32_t others = 0;
  /* Each comparison adds 1 when the word is wrong, so one check covers six words, and the number
     reported tells how many were off. */
  for (uint32_t stage = 1; stage < 4; stage++) others += (StageState(stage, 12) != 1) + (StageState(stage, 16) != 1);
  Expect(kRowCreateDevice, "stages 1 to 3 colour and alpha operations 1", others, 0);

  float matrix[16];
  uint32_t wrong = 0;
  /* The step of 73 visits 0, 73, 146 and so on up to 7 * 73 = 511, so both the first and the last
     transform are among the eight samples. */
  for (uint32_t index = 0; index < 512; index += 73) {
    /* Filled again for each index, since the identity read in the round before would otherwise
       pass for a call that wrote nothing. */
    Fill(matrix, 0xEE, sizeof(matrix));
    D3D(kRowGetTransform, index, ADDRESS(matrix));
    /* In a row of 16 floats the diagonal of a 4 x 4 matrix lies at 0, 5, 10 and 15, the multiples
       of 5. */
    for (uint32_t i = 0; i < 16; i++) wrong += FloatBits(matrix[i]) != FloatBits(i % 5 == 0 ? 1.0f : 0.0f);
  }
  Expect(kRowGetTransform, "transforms identity after CreateDevice", wrong, 0);

  uint8_t ramp[768];
  Expect(kRowGetGamma, "returns 0", D3D(kRowGetGamma, ADDRESS(ramp)), 0);
  wrong = 0;
  /* 768 bytes are three ramps of 256. The cast wraps i, so entry 256 is expected to be 0 again,
     the start of the second ramp. */
  for (uint32_t i = 0; i < 768; i++) wrong += ramp[i] != (uint8_t)i;
  Expect(kRowGetGamma, "ramps identity after CreateDevice", wrong, 0);

  /* The register shadow is the host's own: the call shows only in its convention. */
  Invoke(kRowRegisterShadow, 0x358, 0x01010101, 0, 0);
  /* This row takes its two values in ecx and edx and nothing on the stack, which is why it goes
     through Invoke and not D3D. */
  Invoke(kRowRegisterShadow, 0x2304, 0xFFFFFFFF, 0, 0);
}

static void CheckRenderStates(void) {
  uint32_t wrongResult = 0, wrongWord = 0, others = 0;
  for (uint32_t row = kRowFirstDirectState; row < kRowFirstDirectState + 24; row++) {
    /* Row 3 gives state 117 and row 26 gives state 140. The row and state numbers have to run in
       step for this to hold. */
    uint32_t state = 117 + row - kRowFirstDirectState;
    /* Each state gets a value of its own, 0x5EA70075 for state 117, so a word stored in a
       neighbour's place cannot match. */
    uint32_t value = 0x5EA70000u + state;
    /* Noted anew before each call, so that the words set by earlier rounds do not count as changes
       of this one. */
    NoteDeviceWords();
    wrongResult += D3D(row, value) != value;
    wrongWord += RenderState(state) != value;
    others += ChangedDeviceWords(KW_D3D_RENDER_STATES + 4 * state);
  }
  Expect(kRowFirstDirectState, "rows 3 to 26 return their value", wrongResult, 0);
  Expect(kRowFirstDirectState, "rows 3 to 26 set render states 117 to 140", wrongWord, 0);
  Expect(kRowFirstDirectState, "rows 3 to 26 change no other word", others, 0);

  NoteDeviceWords();
  D3D(kRowRenderStateNotInline, 12, 0xABCD);
  Expect(kRowRenderStateNotInline, "render state 12", RenderState(12), 0xABCD);
  /* 48 is 4 * 12, the byte offset of render state 12, the one word allowed to change. */
  Expect(kRowRenderStateNotInline, "no other word", ChangedDeviceWords(KW_D3D_RENDER_STATES + 48), 0);
  NoteDeviceWords();
  D3D(kRowRenderStateNotInline, 160, 0x1234);
  Expect(kRowRenderStateNotInline, "render state 160 changes nothing", ChangedDeviceWords(0), 0);
  /* The note ends just before this address, so ChangedDeviceWords cannot see it and the word is
     read by itself. Expecting 0 relies on nothing having written there earlier. */
  Expect(kRowRenderStateNotInline, "nor the word after the states", WordAt(KW_D3D_DEVICE_WORDS_END), 0);
}

static void CheckStageStates(void) {
  /* One note covers the five calls that follow. They set five different words, so the later count
     has to be exactly 5: more means a stray write, fewer means a store that changed nothing. */
  NoteDeviceWords();
  D3D(kRowStageState, 2, 7, 0x77);
  Expect(kRowStageState, "stage 2 state 7", StageState(2, 7), 0x77);
  D3D(kRowStageStateNotInline, 3, 31, 0x3131);
  Expect(kRowStageStateNotInline, "stage 3 state 31", StageState(3, 31), 0x3131);
  D3D(kRowStageState28, 1, 0x28);
  Expect(kRowStageState28, "stage 1 state 28", StageState(1, 28), 0x28);
  D3D(kRowStageState29, 1, 0x29);
  Expect(kRowStageState29, "stage 1 state 29", StageState(1, 29), 0x29);
  D3D(kRowStageState30, 3, 0x30);
  Expect(kRowStageState30, "stage 3 state 30", StageState(3, 30), 0x30);
  Expect(kRowStageState, "nothing else", ChangedDeviceWords(0), 5);

  NoteDeviceWords();
  D3D(kRowStageState, 4, 0, 0xDEAD);
  /* An unchecked state 32 would not leave the table but land on the next stage's state 0, 128
     bytes on. Such a write shows up in the count of changed words. */
  D3D(kRowStageState, 0, 32, 0xDEAD);
  D3D(kRowStageStateNotInline, 4, 0, 0xDEAD);
  D3D(kRowStageStateNotInline, 1, 32, 0xDEAD);
  D3D(kRowStageState28, 4, 0xDEAD);
  D3D(kRowStageState29, 4, 0xDEAD);
  /* 0xFFFFFFFF is -1 to a signed comparison, which would let it pass a test for less than 4. The
     address would then wrap to 8 bytes before the stage table: -128 + 4 * 30. */
  D3D(kRowStageState30, 0xFFFFFFFF, 0xDEAD);
  Expect(kRowStageState, "stage 4 and state 32 change nothing", ChangedDeviceWords(0), 0);
}

static void CheckCaps(void) {
  /* The record is 53 words, 212 bytes. The 54th word of each row is a guard that keeps its 0xCC
     bytes unless the call writes too far. */
  uint32_t caps[2][54];
  Fill(caps, 0xCC, sizeof(caps));
  Expect(kRowDeviceCaps, "returns 0", D3D(kRowDeviceCaps, ADDRESS(caps[0])), 0);
  Expect(kRowDirect3DCaps, "returns 0", D3D(kRowDirect3DCaps, 0, 1, ADDRESS(caps[1])), 0);
  Expect(kRowDirect3DCaps, "the same record as the device's", Equal(caps[0], caps[1], 212), 1);
  Expect(kRowDeviceCaps, "nothing past 212 bytes", caps[0][53], 0xCCCCCCCC);
  Expect(kRowDeviceCaps, "device type", caps[0][0], 1);
  Expect(kRowDeviceCaps, "adapter", caps[0][1], 0);
  Expect(kRowDeviceCaps, "presentation intervals", caps[0][5], 0x8000000F);
  Expect(kRowDeviceCaps, "maximum texture width", caps[0][22], 4096);
  Expect(kRowDeviceCaps, "maximum vertex w", caps[0][28], FloatBits(1e10f));
  Expect(kRowDeviceCaps, "guard band left", caps[0][29], FloatBits(-1e6f));
  Expect(kRowDeviceCaps, "maximum streams", caps[0][47], 16);
  Expect(kRowDeviceCaps, "maximum pixel shader value", caps[0][52], FloatBits(1.0f));
  Expect(kRowCheckFormat, "returns 0", D3D(kRowCheckFormat, 0, 1, 0x1E, 0, 3, 6), 0);

  /* The four values expected below, 0, 1, 0 and 0x40, are the first four arguments CheckDevice
     gave CreateDevice. The fifth word keeps its 9 as a guard. */
  uint32_t parameters[5] = {9, 9, 9, 9, 9};
  Expect(kRowCreationParameters, "returns 0", D3D(kRowCreationParameters, ADDRESS(parameters)), 0);
  Expect(kRowCreationParameters, "adapter", parameters[0], 0);
  Expect(kRowCreationParameters, "device type", parameters[1], 1);
  Expect(kRowCreationParameters, "window", parameters[2], 0);
  Expect(kRowCreationParameters, "behaviour", parameters[3], 0x40);
  Expect(kRowCreationParameters, "nothing past four words", parameters[4], 9);
}

static void CheckRoundTrips(void) {
  uint8_t ramp[768], back[768];
  /* No entry equals the identity ramp's: i * 5 + 3 - i is 4i + 3, which is odd and so no multiple
     of 256. A SetGamma that did nothing is therefore noticed. */
  for (uint32_t i = 0; i < 768; i++) ramp[i] = (uint8_t)(i * 5 + 3);
  Expect(kRowSetGamma, "returns 0", D3D(kRowSetGamma, 0, ADDRESS(ramp)), 0);
  D3D(kRowGetGamma, ADDRESS(back));
  Expect(kRowSetGamma, "the ramp comes back", Equal(ramp, back, 768), 1);

  float matrix[16], got[16], other[16];
  /* Quarter steps from -1.0 to 2.75 are exact in binary, so the matrix can be compared byte for
     byte. */
  for (uint32_t i = 0; i < 16; i++) matrix[i] = (float)i * 0.25f - 1.0f;
  Expect(kRowSetTransform, "returns 0", D3D(kRowSetTransform, 511, ADDRESS(matrix)), 0);
  D3D(kRowGetTransform, 511, ADDRESS(got));
  Expect(kRowSetTransform, "transform 511 comes back", Equal(matrix, got, 64), 1);
  /* Transform 0 is noted before the write to 512. If the index were cut to nine bits, 512 would
     become 0 and the matrix would land there; reading transform 0 again afterwards shows it. */
  D3D(kRowGetTransform, 0, ADDRESS(other));
  D3D(kRowSetTransform, 512, ADDRESS(matrix));
  Fill(got, 0xEE, sizeof(got));
  D3D(kRowGetTransform, 512, ADDRESS(got));
  uint32_t untouched = 1;
  for (uint32_t i = 0; i < 16; i++) untouched &= FloatBits(got[i]) == 0xEEEEEEEEu;
  Expect(kRowGetTransform, "transform 512 writes nothing", untouched, 1);
  D3D(kRowGetTransform, 0, ADDRESS(got));
  Expect(kRowSetTransform, "transform 512 changes nothing", Equal(other, got, 64), 1);

  /* The size differs from the device's 640 x 480 and no two fields are equal, so neither an
     ignored call nor swapped fields can pass. */
  Viewport viewport = {8, 16, 320, 200, 0.125f, 0.5f}, viewportBack;
  Expect(kRowSetViewport, "returns 0", D3D(kRowSetViewport, ADDRESS(&viewport)), 0);
  D3D(kRowGetViewport, ADDRESS(&viewportBack));
  Expect(kRowSetViewport, "the viewport comes back", Equal(&viewport, &viewportBack, 24), 1);

  uint8_t material[68];
  Fill(material, 0x3C, sizeof(material));
  Expect(kRowSetMaterial, "returns 0", D3D(kRowSetMaterial, ADDRESS(material)), 0);

  uint8_t light[104], lightBack[104], seventh[104];
  /* The bytes run from 17 to 120, all different, so a part of the light that is lost or moved
     shows in the comparison. */
  for (uint32_t i = 0; i < 104; i++) light[i] = (uint8_t)(i + 17);
  Expect(kRowSetLight, "returns 0", D3D(kRowSetLight, 3, ADDRESS(light)), 0);
  Expect(kRowGetLight, "returns 0", D3D(kRowGetLight, 3, ADDRESS(lightBack)), 0);
  Expect(kRowSetLight, "light 3 comes back", Equal(light, lightBack, 104), 1);
  /* Light 7 is the last one in range, the neighbour a write to light 8 could spoil. Its bytes are
     kept here, whatever they are, and compared after that write. */
  D3D(kRowGetLight, 7, ADDRESS(seventh));
  D3D(kRowSetLight, 8, ADDRESS(light));
  Fill(lightBack, 0xEE, sizeof(lightBack));
  D3D(kRowGetLight, 8, ADDRESS(lightBack));
  uint32_t clean = 1;
  for (uint32_t i = 0; i < 104; i++) clean &= lightBack[i] == 0xEE;
  Expect(kRowGetLight, "light 8 writes nothing", clean, 1);
  D3D(kRowGetLight, 7, ADDRESS(lightBack));
  Expect(kRowSetLight, "light 8 changes nothing", Equal(seventh, lightBack, 104), 1);
  Expect(kRowLightEnable, "returns 0", D3D(kRowLightEnable, 3, 1), 0);
  Expect(kRowLightEnable, "light 8 returns 0", D3D(kRowLightEnable, 8, 1), 0);
}

/* An index buffer as the game holds one: the data address at +4. */
typedef struct FakeIndexBuffer {
  uint32_t common, data, words[116];
} FakeIndexBuffer;

static void CheckSlots(void) {
  uint32_t result = 0;
  /* The call may write the first two words, the time stamp; the third is a guard. */
  uint32_t stamp[3] = {0xEEEEEEEE, 0xEEEEEEEE, 0xEEEEEEEE};
  Expect(kRowVisibility, "returns 0", D3D(kRowVisibility, 0, ADDRESS(&result), ADDRESS(stamp)), 0);
  Expect(kRowVisibility, "result", result, 1000);
  Expect(kRowVisibility, "time stamp", stamp[0] | stamp[1], 0);
  Expect(kRowVisibility, "nothing past the time stamp", stamp[2], 0xEEEEEEEE);
  Expect(kRowVisibility, "null pointers", D3D(kRowVisibility, 0, 0, 0), 0);

  uint32_t backBuffer = 0;
  Expect(kRowGetBackBuffer, "returns 0", D3D(kRowGetBackBuffer, 0, 0, ADDRESS(&backBuffer)), 0);
  Report(kRowGetBackBuffer, "the back buffer", backBuffer != 0, backBuffer, 1);
  /* Without this test a failed GetBackBuffer would lead to reads at address 0 and end the run
     instead of giving one FAILED line. */
  if (backBuffer != 0) {
    /* The low 16 bits are the reference count, here 2, and the upper half holds the type bits of a
       surface. */
    Expect(kRowGetBackBuffer, "a surface with one reference more", WordAt(backBuffer), 0x1050002);
    Expect(kRowGetBackBuffer, "the host's tag", WordAt(backBuffer + 24), 0x4B574431);
    Expect(kRowGetBackBuffer, "its pixels at +4", WordAt(backBuffer + 4) != 0, 1);
  }
  Expect(kRowSetRenderTarget, "returns 0", D3D(kRowSetRenderTarget, 0, 0), 0);
  Expect(kRowSetRenderTarget, "the back buffer back", D3D(kRowSetRenderTarget, backBuffer, 0), 0);
  Expect(kRowSetTexture, "returns 0", D3D(kRowSetTexture, 0, 0), 0);
  Expect(kRowSetTexture, "stage 4 returns 0", D3D(kRowSetTexture, 4, backBuffer), 0);
  Expect(kRowSetPalette, "returns 0", D3D(kRowSetPalette, 1, 0), 0);

  /* The data word is only compared as a number and points to no real indices. It must be unbound
     again before any draw, which the SetIndices call with 0 below does. */
  static FakeIndexBuffer indices = {0x1010001, 0x00C0FFEE, {0}};
  /* The word is spoiled first so that the check after SetIndices proves a store, not a value left
     from earlier. */
  SetWord(KW_D3D_INDEX_DATA, 0xEEEEEEEE);
  Expect(kRowSetIndices, "returns the data", D3D(kRowSetIndices, ADDRESS(&indices), 4), 0x00C0FFEE);
  Expect(kRowSetIndices, "0x1788B4 holds the data", WordAt(KW_D3D_INDEX_DATA), 0x00C0FFEE);
  Expect(kRowSetIndices, "none: returns 0", D3D(kRowSetIndices, 0, 0), 0);
  Expect(kRowSetIndices, "none: 0x1788B4 is 0", WordAt(KW_D3D_INDEX_DATA), 0);

  Expect(kRowSetStreamSource, "returns 0", D3D(kRowSetStreamSource, 0, 0, 24), 0);
  /* Streams run from 0 to 15, matching the maximum of 16 the caps report. One past the end must
     still return 0. */
  Expect(kRowSetStreamSource, "stream 16 returns 0", D3D(kRowSetStreamSource, 16, 0, 24), 0);
  Expect(kRowClear, "returns 0", D3D(kRowClear, 0, 0, 0xF1, 0xFF000000, FloatBits(1.0f), 0), 0);
  Expect(kRowRelease, "returns 0", D3D0(kRowRelease), 0);
  Expect(kRowReset, "returns 0", D3D(kRowReset, ADDRESS(&indices)), 0);
}

/* What the resource rows give the game: records it reads at their first words (+0 the count and
   type, +4 the data, +12 the format word, +16 the size word) and pixels it reaches by locking. */
enum {
  kRowCreateTexture = 39,
  kRowCreateVolumeTexture = 40,
  kRowCreateCubeTexture = 41,
  kRowCreateImageSurface = 42,
  kRowCopyRects = 54,
  kRowAddRef = 66,
  kRowResourceRelease = 67,
  kRowSurfaceGetDesc = 68,
  kRowSurfaceLockRect = 69,
  kRowTextureGetLevelDesc = 70,
  kRowTextureGetSurfaceLevel = 71,
  kRowTextureLockRect = 72,
  kRowCubeGetSurface = 73,
  kRowCubeLockRect = 74,
  kRowVolumeGetLevelDesc = 75,
  kRowVolumeLockBox = 76,
  kRowCreateIndexBuffer = 80,
  kRowPaletteLock = 81,
  kRowCreateVertexBuffer = 82,
  kRowVertexBufferLock = 83,
  kRowCreatePalette = 84,
  kRowSwizzleRect = 91,
  kRowSwizzleBox = 92,
  kRowGetType = 103,
};

/* The formats are the ones the game passes when it creates a resource. kInvalidCall is Direct3D's
   D3DERR_INVALIDCALL, and kTag is the word at +24 of a surface. */
enum {
  kFormatSwizzled565 = 5,
  kFormatSwizzled8888 = 6,
  kFormatLinear8888 = 18,
  kInvalidCall = 0x8876086Cu,
  kTag = 0x4B574431u,
};

typedef struct Locked {
  uint32_t pitch, bits;
} Locked;

/* Seven words in the order the surface and texture descriptions use. A volume's has the same
   length but ends in the depth, so CheckOtherResources reads that one as plain words. */
typedef struct Desc {
  uint32_t format, type, usage, size, multisample, width, height;
} Desc;

/* The count is the low half of a resource's first word. The upper half holds the type and must be
   masked off before comparing. */
static uint32_t Count16(uint32_t resource) { return WordAt(resource) & 0xFFFF; }

/* Gives back 0 when the call wrote no texture. The caller owns the one reference and has to
   release it. With 0 levels the whole chain down to 1 x 1 is made. */
static uint32_t MakeTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t format) {
  uint32_t texture = 0;
  Expect(kRowCreateTexture,
         "returns 0",
         D3D(kRowCreateTexture, width, height, levels, 0, format, 0, ADDRESS(&texture)),
         0);
  return texture;
}

static uint32_t MakeSurface(uint32_t width, uint32_t height, uint32_t format) {
  uint32_t surface = 0;
  Expect(kRowCreateImageSurface, "returns 0", D3D(kRowCreateImageSurface, width, height, format, ADDRESS(&surface)), 0);
  return surface;
}

/* The result of the call is not reported here. A lock that wrote nothing shows as a pitch of
   0xEEEEEEEE and a data address of 0. */
static Locked LockLevel(uint32_t texture, uint32_t level) {
  Locked locked = {0xEEEEEEEE, 0};
  D3D(kRowTextureLockRect, texture, level, ADDRESS(&locked), 0, 0);
  return locked;
}

static Locked LockSurface(uint32_t surface) {
  Locked locked = {0xEEEEEEEE, 0};
  D3D(kRowSurfaceLockRect, surface, ADDRESS(&locked), 0, 0);
  return locked;
}

static void CheckTextureLayouts(void) {
  /* 100 pixels of 32 bits are 400 bytes, a linear format's rows lie on 64 bytes. */
  uint32_t linear = MakeTexture(100, 4, 1, kFormatLinear8888);
  /* 448 is 7 * 64, the first multiple of 64 that holds the 400 bytes. */
  Expect(kRowTextureLockRect, "100 wide, linear 32-bit: pitch", LockLevel(linear, 0).pitch, 448);
  Expect(kRowTextureLockRect, "the data word is the lock's", LockLevel(linear, 0).bits, WordAt(linear + 4));
  Expect(kRowCreateTexture, "a texture with one reference", WordAt(linear), 0x1040001);
  /* The size word packs three values less one: 0x063 is the width 100 - 1, the 3 above it is the
     height 4 - 1, and the top byte 6 is the pitch 448 / 64 - 1. */
  Expect(kRowCreateTexture, "linear: the size word", WordAt(linear + 16), 0x06003063);
  /* The byte at bits 8 to 15 is 0x12, the format 18, and the digit above it is the number of
     levels, 1. */
  Expect(kRowCreateTexture, "linear: the format word", WordAt(linear + 12), 0x11220);
  Expect(kRowGetType, "a texture", D3D(kRowGetType, linear), 3);

  uint32_t tiny = MakeTexture(1, 1, 1, kFormatSwizzled565);
  /* One 16-bit pixel takes 2 bytes, but a pitch is never expected below 4. */
  Expect(kRowTextureLockRect, "1 x 1, swizzled 16-bit: pitch", LockLevel(tiny, 0).pitch, 4);

  /* 20 x 12 of 32 bits: 960, 240, 60, 8 and 4 bytes, each level from a multiple of 128. */
  static const uint32_t kOffsets[5] = {0, 1024, 1280, 1408, 1536};
  /* The widths halve and round down, 20, 10, 5, 2, 1, and each pixel takes 4 bytes. */
  static const uint32_t kPitches[5] = {80, 40, 20, 8, 4};
  uint32_t chain = MakeTexture(20, 12, 0, kFormatSwizzled8888);
  /* Offsets are measured from level 0, because the address of the texture's memory is not known
     beforehand. For level 3 the data would end at 1280 + 60 = 1340, and the next multiple of 128
     is 1408. */
  uint32_t base = LockLevel(chain, 0).bits, wrong = 0;
  for (uint32_t level = 0; level < 5; level++) {
    Locked locked = LockLevel(chain, level);
    wrong += locked.bits - base != kOffsets[level] || (locked.bits - base) % 128 != 0;
    wrong += locked.pitch != kPitches[level];
  }
  Expect(kRowTextureLockRect, "20 x 12: levels on 128 bytes", wrong, 0);
  Locked none = {0, 0};
  Expect(kRowTextureLockRect,
         "20 x 12: no sixth level",
         D3D(kRowTextureLockRect, chain, 5, ADDRESS(&none), 0, 0),
         kInvalidCall);

  /* 0 levels: the whole chain of max(256, 64), down to 1 x 1. */
  uint32_t full = MakeTexture(256, 64, 0, kFormatSwizzled8888);
  /* 256 halves eight times to reach 1, which makes nine levels, 0 to 8. The shift binds before the
     mask, so this reads bits 16 to 19. */
  Expect(kRowCreateTexture, "256 x 64, 0 levels: 9 in the format word", WordAt(full + 12) >> 16 & 0xF, 9);
  Desc desc;
  Fill(&desc, 0xEE, sizeof(desc));
  Expect(kRowTextureGetLevelDesc, "level 8 returns 0", D3D(kRowTextureGetLevelDesc, full, 8, ADDRESS(&desc)), 0);
  Expect(kRowTextureGetLevelDesc, "level 8 width", desc.width, 1);
  /* 64 is down to 1 at level 6. From there the height stays at 1 and does not fall to 0, so the
     size is still one pixel, 4 bytes. */
  Expect(kRowTextureGetLevelDesc, "level 8 height", desc.height, 1);
  Expect(kRowTextureGetLevelDesc, "level 8 size", desc.size, 4);
  Expect(kRowTextureGetLevelDesc, "level 8 of a texture", desc.type, 3);
  Expect(kRowTextureGetLevelDesc, "no level 9", D3D(kRowTextureGetLevelDesc, full, 9, ADDRESS(&desc)), kInvalidCall);
  D3D(kRowTextureGetLevelDesc, full, 2, ADDRESS(&desc));
  Expect(kRowTextureGetLevelDesc, "level 2: 64 wide", desc.width, 64);
  Expect(kRowTextureGetLevelDesc, "level 2: 16 high", desc.height, 16);

  /* Each texture has had one reference since it was made. A result of 0 also proves that locking
     it and asking for level descriptions took no lasting reference. */
  Expect(kRowResourceRelease, "the linear texture goes", D3D(kRowResourceRelease, linear), 0);
  Expect(kRowResourceRelease, "the 1 x 1 texture goes", D3D(kRowResourceRelease, tiny), 0);
  Expect(kRowResourceRelease, "the 20 x 12 texture goes", D3D(kRowResourceRelease, chain), 0);
  Expect(kRowResourceRelease, "the 256 x 64 texture goes", D3D(kRowResourceRelease, full), 0);
}

static void CheckOtherResources(void) {
  uint32_t cube = 0, volume = 0, face = 0, missing = 0;
  Expect(kRowCreateCubeTexture,
         "returns 0",
         D3D(kRowCreateCubeTexture, 16, 1, 0, kFormatSwizzled8888, 0, ADDRESS(&cube)),
         0);
  Expect(kRowCreateCubeTexture, "six faces in the format word", WordAt(cube + 12) & 4, 4);
  Expect(kRowGetType, "a cube texture", D3D(kRowGetType, cube), 5);
  Locked first = {0, 0}, third = {0, 0};
  D3D(kRowCubeLockRect, cube, 0, 0, ADDRESS(&first), 0, 0);
  Expect(kRowCubeLockRect, "returns 0", D3D(kRowCubeLockRect, cube, 3, 0, ADDRESS(&third), 0, 0), 0);
  /* A face is 16 * 16 pixels of 4 bytes, 1024 bytes, already a multiple of 128, so the faces
     follow each other without a gap. */
  Expect(kRowCubeLockRect, "face 3 lies three faces of 1024 bytes on", third.bits - first.bits, 3 * 1024);
  Expect(kRowCubeLockRect, "its pitch", third.pitch, 64);
  Expect(kRowCubeGetSurface, "returns 0", D3D(kRowCubeGetSurface, cube, 3, 0, ADDRESS(&face)), 0);
  Expect(kRowCubeGetSurface, "the view lies over face 3", WordAt(face + 4), third.bits);
  Expect(kRowCubeGetSurface, "the cube holds a reference more", Count16(cube), 2);
  Expect(kRowGetType, "a surface", D3D(kRowGetType, face), 1);
  Expect(kRowCubeGetSurface, "no face 6", D3D(kRowCubeGetSurface, cube, 6, 0, ADDRESS(&missing)), kInvalidCall);
  /* The view goes first because it holds a reference to the cube. Only when the count is back at 1
     does the release below let the cube go. */
  D3D(kRowResourceRelease, face);
  Expect(kRowResourceRelease, "the view's release gives the cube's reference back", Count16(cube), 1);
  D3D(kRowResourceRelease, cube);

  Expect(kRowCreateVolumeTexture,
         "returns 0",
         D3D(kRowCreateVolumeTexture, 8, 8, 4, 1, 0, kFormatSwizzled8888, 0, ADDRESS(&volume)),
         0);
  Expect(kRowCreateVolumeTexture, "depth in the format word", WordAt(volume + 12) & 0x10, 0x10);
  Expect(kRowGetType, "a volume texture", D3D(kRowGetType, volume), 4);
  uint32_t box[3] = {0, 0, 0};
  Expect(kRowVolumeLockBox, "returns 0", D3D(kRowVolumeLockBox, volume, 0, ADDRESS(box), 0, 0), 0);
  /* 8 pixels of 4 bytes make a row of 32, and 8 rows make a slice of 256. With 4 slices the level
     takes the 1024 bytes checked below. */
  Expect(kRowVolumeLockBox, "row pitch", box[0], 32);
  Expect(kRowVolumeLockBox, "slice pitch", box[1], 256);
  Expect(kRowVolumeLockBox, "the data word is the lock's", box[2], WordAt(volume + 4));
  uint32_t volumeDesc[7];
  Expect(kRowVolumeGetLevelDesc, "returns 0", D3D(kRowVolumeGetLevelDesc, volume, 0, ADDRESS(volumeDesc)), 0);
  Expect(kRowVolumeGetLevelDesc, "a volume", volumeDesc[1], 2);
  Expect(kRowVolumeGetLevelDesc, "its size", volumeDesc[3], 4 * 256);
  Expect(kRowVolumeGetLevelDesc, "its depth", volumeDesc[6], 4);
  D3D(kRowResourceRelease, volume);

  uint32_t vertices = 0, indices = 0, palette = 0, data = 0;
  Expect(kRowCreateVertexBuffer, "returns 0", D3D(kRowCreateVertexBuffer, 96, 0, 0x42, 0, ADDRESS(&vertices)), 0);
  Expect(kRowCreateVertexBuffer, "a vertex buffer", WordAt(vertices), 0x1000001);
  Expect(kRowGetType, "a vertex buffer", D3D(kRowGetType, vertices), 6);
  Expect(kRowVertexBufferLock, "returns 0", D3D(kRowVertexBufferLock, vertices, 24, 48, ADDRESS(&data), 0), 0);
  Expect(kRowVertexBufferLock, "the data from the offset", data, WordAt(vertices + 4) + 24);
  Expect(kRowCreateIndexBuffer, "returns 0", D3D(kRowCreateIndexBuffer, 12, 0, 101, 0, ADDRESS(&indices)), 0);
  Expect(kRowCreateIndexBuffer, "an index buffer", WordAt(indices), 0x1010001);
  Expect(kRowGetType, "an index buffer", D3D(kRowGetType, indices), 7);
  Expect(kRowCreatePalette, "returns 0", D3D(kRowCreatePalette, 2, ADDRESS(&palette)), 0);
  /* The size code sits in the top two bits: 2 << 30 is 0x80000000. The low half is the count, 1. */
  Expect(kRowCreatePalette, "a palette of size code 2", WordAt(palette), 0x81030001);
  Expect(kRowGetType, "a palette", D3D(kRowGetType, palette), 11);
  Expect(kRowPaletteLock, "returns 0", D3D(kRowPaletteLock, palette, ADDRESS(&data), 0), 0);
  Expect(kRowPaletteLock, "the colours", data, WordAt(palette + 4));
  SetWord(data + 252, 0x12345678); /* the last of 64 colours */
  Expect(kRowPaletteLock, "its last colour holds", WordAt(data + 252), 0x12345678);

  /* A buffer held by the device when it goes: the device lets go of it (the host's draws read it). */
  D3D(kRowSetStreamSource, 3, vertices, 24);
  D3D(kRowSetIndices, indices, 0);
  D3D(kRowSetPalette, 2, palette);
  /* The buffer is bound to stream 3 by now, yet the count goes from 1 to 2. Binding therefore adds
     nothing to the count the game sees. */
  Expect(kRowAddRef, "a reference more", D3D(kRowAddRef, vertices), 2);
  Expect(kRowResourceRelease, "not the last reference", D3D(kRowResourceRelease, vertices), 1);
  Expect(kRowResourceRelease, "the vertex buffer goes", D3D(kRowResourceRelease, vertices), 0);
  Expect(kRowResourceRelease, "the index buffer goes", D3D(kRowResourceRelease, indices), 0);
  Expect(kRowResourceRelease, "the palette goes", D3D(kRowResourceRelease, palette), 0);
  D3D(kRowSetIndices, 0, 0);

  /* Slot 2's texture released: a texture made afterwards and bound elsewhere is unaffected. */
  uint32_t bound = MakeTexture(8, 8, 1, kFormatSwizzled8888);
  D3D(kRowSetTexture, 2, bound);
  /* Released while still bound to slot 2. The result must be 0 all the same, since the binding
     does not count as a reference. */
  Expect(kRowResourceRelease, "slot 2's texture goes", D3D(kRowResourceRelease, bound), 0);
  D3D(kRowSetTexture, 2, 0);

  /* The swizzles copy plainly: the host keeps textures linear. */
  static const uint32_t kSource[4][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
  uint32_t target[4][4];
  Fill(target, 0, sizeof(target));
  int32_t rectangle[4] = {1, 1, 3, 3};
  int32_t point[2] = {2, 1};
  /* The rectangle is left, top, right, bottom with the last two outside it, so it covers 2 x 2
     pixels. Source [1][1], a 6, goes to column 2, row 1, and source [2][2], an 11, goes to target
     [2][3]. */
  D3D(kRowSwizzleRect, ADDRESS(kSource), 16, ADDRESS(rectangle), ADDRESS(target), 4, 4, ADDRESS(point), 4);
  Expect(kRowSwizzleRect, "the rectangle's corner at the point", target[1][2], 6);
  Expect(kRowSwizzleRect, "its far corner", target[2][3], 11);
  Expect(kRowSwizzleRect, "nothing before the point", target[1][1] | target[0][2], 0);
  uint32_t slices[2][2][2];
  static const uint32_t kVolume[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  Fill(slices, 0, sizeof(slices));
  /* A null box and point mean the whole volume at the origin, and pitches of 0 mean tightly packed
     data. The eighth source word then ends up last in the target. */
  D3D(kRowSwizzleBox, ADDRESS(kVolume), 0, 0, 0, ADDRESS(slices), 2, 2, 2, 0, 4);
  Expect(kRowSwizzleBox, "the second slice's last word", slices[1][1][1], 8);
}

static void CheckDeviceSurfacesAndViews(void) {
  /* The back buffer outlives a count of 0: only its count falls. */
  uint32_t backBuffer = 0;
  D3D(kRowGetBackBuffer, 0, 0, ADDRESS(&backBuffer));
  /* The count is read, not assumed, because CheckSlots has already taken a reference besides the
     device's own. */
  uint32_t count = Count16(backBuffer), wrong = 0;
  Expect(kRowGetBackBuffer, "at least the device's reference and ours", count >= 2, 1);
  for (uint32_t left = count; left > 0; left--) wrong += D3D(kRowResourceRelease, backBuffer) != left - 1;
  Expect(kRowResourceRelease, "the back buffer's count falls to 0", wrong, 0);
  /* A count of 0 must not wrap round to 0xFFFF or disturb the type bits above it. */
  Expect(kRowResourceRelease, "once more: still 0", D3D(kRowResourceRelease, backBuffer), 0);
  Expect(kRowResourceRelease, "the back buffer keeps its tag", WordAt(backBuffer + 24), kTag);
  Locked locked = LockSurface(backBuffer);
  Expect(kRowSurfaceLockRect, "the back buffer's pitch", locked.pitch, 2560);
  Expect(kRowSurfaceLockRect, "its pixels stay", locked.bits, WordAt(backBuffer + 4));
  /* The last pixel is row 479, column 639: 2560 * 479 + 2556 = 1228796, the last 4 of the
     surface's 1228800 bytes. Writing there shows that the whole surface is still mapped. */
  SetWord(locked.bits + 2560 * 479 + 4 * 639, 0x00ABCDEF);
  Expect(kRowSurfaceLockRect, "its last pixel holds", WordAt(locked.bits + 2560 * 479 + 4 * 639), 0x00ABCDEF);
  /* Takes back as many references as the loop gave away, so that the device's state is as it was
     before this check. */
  for (uint32_t i = 0; i < count; i++) D3D(kRowGetBackBuffer, 0, 0, ADDRESS(&backBuffer));
  Expect(kRowGetBackBuffer, "its references back", Count16(backBuffer), count);
  Desc desc;
  Expect(kRowSurfaceGetDesc, "returns 0", D3D(kRowSurfaceGetDesc, backBuffer, ADDRESS(&desc)), 0);
  Expect(kRowSurfaceGetDesc, "the back buffer's format", desc.format, 30);
  Expect(kRowSurfaceGetDesc, "a surface", desc.type, 1);
  Expect(kRowSurfaceGetDesc, "its size", desc.size, 2560 * 480);
  Expect(kRowSurfaceGetDesc, "its width", desc.width, 640);
  Expect(kRowSurfaceGetDesc, "its height", desc.height, 480);

  /* A view of a surface holds it: the view's release leaves the surface whole. */
  uint32_t surface = MakeSurface(64, 32, kFormatLinear8888), view = 0;
  Locked before = LockSurface(surface);
  /* The first pixel of each row gets a value with its row number, so lost or moved rows are
     noticed when the surface is read again after the view is gone. */
  for (uint32_t i = 0; i < 32; i++) SetWord(before.bits + before.pitch * i, 0xC0DE0000u + i);
  Expect(kRowTextureGetSurfaceLevel,
         "of a surface returns 0",
         D3D(kRowTextureGetSurfaceLevel, surface, 0, ADDRESS(&view)),
         0);
  Expect(kRowTextureGetSurfaceLevel, "the surface holds a reference more", Count16(surface), 2);
  Expect(kRowTextureGetSurfaceLevel, "the view's data is the surface's", WordAt(view + 4), before.bits);
  Expect(kRowResourceRelease, "the view goes", D3D(kRowResourceRelease, view), 0);
  Expect(kRowResourceRelease, "the surface's reference comes back", Count16(surface), 1);
  Expect(kRowResourceRelease, "the surface keeps its tag", WordAt(surface + 24), kTag);
  /* Locked a second time, because the release of the view could have moved or freed the pixels.
     Both the address and the contents are compared. */
  Locked after = LockSurface(surface);
  wrong = after.bits != before.bits;
  for (uint32_t i = 0; i < 32; i++) wrong += WordAt(after.bits + after.pitch * i) != 0xC0DE0000u + i;
  Expect(kRowSurfaceLockRect, "the surface's pixels after the view's release", wrong, 0);
  Expect(kRowResourceRelease, "the surface goes", D3D(kRowResourceRelease, surface), 0);
}

/* A source pixel of the copies: every channel, alpha too, varies with x and y. */
static uint32_t SourcePixel(uint32_t x, uint32_t y) {
  /* Each channel is cut to 8 bits before it is shifted into place. Pixel (1, 2) gives 9, 7, 3 and
     27, so 0x0907031B. */
  return ((x * 7 + y) & 0xFF) << 24 | ((x + 3 * y) & 0xFF) << 16 | ((x ^ y) & 0xFF) << 8 | ((5 * x + 11 * y) & 0xFF);
}

/* The average of the source's pixels (x, y) to (x + w - 1, y + h - 1), channel by channel. */
static uint32_t AveragePixel(uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
  /* The division drops the remainder, and the copy has to round the same way. For the 2 x 2 box at
     (0, 0) the sums are 16, 8, 2 and 32, which gives 0x04020008: the third channel's 0.5 becomes
     0. w and h must not be 0. */
  uint32_t result = 0;
  for (uint32_t shift = 0; shift < 32; shift += 8) {
    uint32_t sum = 0;
    for (uint32_t j = 0; j < h; j++) {
      for (uint32_t i = 0; i < w; i++) sum += SourcePixel(x + i, y + j) >> shift & 0xFF;
    }
    result |= sum / (w * h) << shift;
  }
  return result;
}

static void CheckCopies(void) {
  uint32_t source = MakeSurface(640, 480, kFormatLinear8888);
  Locked from = LockSurface(source);
  for (uint32_t y = 0; y < 480; y++) {
    for (uint32_t x = 0; x < 640; x++) SetWord(from.bits + from.pitch * y + 4 * x, SourcePixel(x, y));
  }

  /* Into half the size: each pixel the average of its 2 x 2 box. */
  uint32_t half = MakeSurface(320, 240, kFormatLinear8888);
  Expect(kRowCopyRects, "640 x 480 into 320 x 240 returns 0", D3D(kRowCopyRects, source, 0, 0, half, 0), 0);
  Locked to = LockSurface(half);
  uint32_t wrong = 0, firstWrong = 0xFFFFFFFF;
  for (uint32_t y = 0; y < 240; y++) {
    for (uint32_t x = 0; x < 320; x++) {
      uint32_t got = WordAt(to.bits + to.pitch * y + 4 * x);
      if (got != AveragePixel(2 * x, 2 * y, 2, 2)) {
        /* Keeps the first differing pixel only, for the report. It stays 0xFFFFFFFF when all
           match, which the second check below expects. */
        if (wrong++ == 0) firstWrong = got;
      }
    }
  }
  Report(kRowCopyRects, "320 x 240: 2 x 2 averages", wrong == 0, wrong, 0);
  Expect(kRowCopyRects, "320 x 240: the first wrong pixel", firstWrong, 0xFFFFFFFF);

  /* 640 is no multiple of 300: no scaling across, halved down, clipped at the destination's width. */
  uint32_t narrow = MakeSurface(300, 240, kFormatLinear8888);
  to = LockSurface(narrow);
  /* A row takes 1200 bytes and is rounded up to 19 * 64 = 1216. That leaves 16 bytes, four pixels,
     after each row. */
  Expect(kRowSurfaceLockRect, "300 wide: pitch", to.pitch, 1216);
  for (uint32_t y = 0; y < 240; y++) {
    /* Those four spare pixels are marked before the copy. If it wrote the source's full width, or
       only ignored the 300, the marks would be gone. */
    for (uint32_t x = 300; x < 304; x++) SetWord(to.bits + to.pitch * y + 4 * x, 0xFEEDFACE);
  }
  Expect(kRowCopyRects, "into 300 x 240 returns 0", D3D(kRowCopyRects, source, 0, 0, narrow, 0), 0);
  wrong = 0;
  for (uint32_t y = 0; y < 240; y++) {
    /* Across, pixel x comes from source column x alone. Down, it is the average of rows 2y and 2y
       + 1. */
    for (uint32_t x = 0; x < 300; x++) wrong += WordAt(to.bits + to.pitch * y + 4 * x) != AveragePixel(x, 2 * y, 1, 2);
    for (uint32_t x = 300; x < 304; x++) wrong += WordAt(to.bits + to.pitch * y + 4 * x) != 0xFEEDFACE;
  }
  Report(kRowCopyRects, "300 x 240: unscaled across, clipped", wrong == 0, wrong, 0);

  /* A swizzled source is no copy the host makes: the destination stays, the warning only five times. */
  uint32_t swizzled = MakeTexture(16, 16, 1, kFormatSwizzled8888), level = 0;
  D3D(kRowTextureGetSurfaceLevel, swizzled, 0, ADDRESS(&level));
  /* Changes the first pixel left by the copy before, so an unwanted copy would be seen even if it
     brought the same picture. */
  SetWord(to.bits, 0x0BADC0DE);
  /* Seven calls go past the five that are warned about, so the result is checked with and without
     a warning. */
  for (uint32_t i = 0; i < 7; i++) {
    int32_t rectangle[4] = {0, 0, 16, 16};
    wrong += D3D(kRowCopyRects, level, ADDRESS(rectangle), 1, narrow, 0) != 0;
  }
  Expect(kRowCopyRects, "from a swizzled format: 0 each time", wrong, 0);
  Expect(kRowCopyRects, "from a swizzled format: nothing copied", WordAt(to.bits), 0x0BADC0DE);

  /* The view is released before its texture, for it holds a reference to it. */
  D3D(kRowResourceRelease, level);
  D3D(kRowResourceRelease, swizzled);
  D3D(kRowResourceRelease, narrow);
  D3D(kRowResourceRelease, half);
  D3D(kRowResourceRelease, source);
}

static void CheckShaders(void) {
  static const uint32_t kDeclaration[] = {0x20000000, 0x40320000, 0x40400003, 0xFFFFFFFF};
  uint32_t handle = 0, wrong = 0;
  for (uint32_t n = 0; n < 256; n++) {
    wrong += D3D(kRowCreateVertexShader, ADDRESS(kDeclaration), 0, ADDRESS(&handle), 0) != 0;
    /* Handles run 1, 17, 33 and on to 4081 for n = 255. This holds only if no vertex shader was
       made earlier in the run. */
    wrong += handle != 16 * n + 1;
  }
  Expect(kRowCreateVertexShader, "256 shaders, handles 16n + 1", wrong, 0);
  Expect(kRowCreateVertexShader,
         "the 257th returns 0",
         D3D(kRowCreateVertexShader, ADDRESS(kDeclaration), 0, ADDRESS(&handle), 0),
         0);
  /* 4113 is 16 * 257 + 1. The plain series would go on with 4097, so the handle after the first
     256 skips one step. */
  Expect(kRowCreateVertexShader, "the 257th gets 4113", handle, 4113);
  /* 0x11 is 17, the handle of the second shader made above, and 0x21 in the next call is 33, that
     of the third. */
  Expect(kRowSetVertexShader, "returns 0", D3D(kRowSetVertexShader, 0x11), 0);
  Expect(kRowSelectVertexShader, "returns 0", D3D(kRowSelectVertexShader, 0x21, 0), 0);

  float constants[10][4];
  Fill(constants, 0x40, sizeof(constants));
  Expect(kRowSetConstant, "90 x 10 returns 0", D3D(kRowSetConstant, 90, ADDRESS(constants), 10), 0);
  /* The register number is signed, but arguments are unsigned words: -96 travels as 0xFFFFFFA0. */
  Expect(kRowSetConstant, "-96 x 1 returns 0", D3D(kRowSetConstant, (uint32_t)-96, ADDRESS(constants), 1), 0);

  uint32_t pixelShader = 0;
  Expect(kRowCreatePixelShader, "returns 0", D3D(kRowCreatePixelShader, 0, ADDRESS(&pixelShader)), 0);
  /* Pixel shader handles count up by one from 256, unlike the vertex shaders' steps of 16. The
     first check needs this to be the first one made. */
  Expect(kRowCreatePixelShader, "the first pixel shader", pixelShader, 256);
  D3D(kRowCreatePixelShader, 0, ADDRESS(&pixelShader));
  Expect(kRowCreatePixelShader, "the second pixel shader", pixelShader, 257);
  Expect(kRowSetPixelShader, "returns 0", D3D(kRowSetPixelShader, 256), 0);
  Expect(kRowSetPixelShader, "none returns 0", D3D(kRowSetPixelShader, 0), 0);
}

static void CheckDrawsAndStubs(void) {
  static const uint16_t kIndices[6] = {0, 1, 2, 2, 1, 3};
  Expect(kRowDrawVertices, "returns 0", D3D(kRowDrawVertices, 5, 0, 4), 0);
  Expect(kRowDrawIndexed, "returns 0", D3D(kRowDrawIndexed, 4, 6, ADDRESS(kIndices)), 0);
  /* The row returns how often it has been called, as does the running counter below. Any earlier
     call of either row in the run would shift these numbers. */
  Expect(kRowDrawRectPatch, "the first call returns 1", D3D(kRowDrawRectPatch, 1, 0, 0), 1);
  Expect(kRowDrawRectPatch, "the second returns 2", D3D(kRowDrawRectPatch, 1, 0, 0), 2);
  Expect(kRowRunningCounter, "the first call", D3D(kRowRunningCounter, 0), 1);
  Expect(kRowRunningCounter, "the second call", D3D(kRowRunningCounter, 0), 2);

  D3D(kRowNoOp27, 1);
  D3D(kRowNoOp28, 1);
  D3D0(kRowNoOpNoArg);
  D3D(kRowNoOpB, 1);
  /* The remaining rows are called by number. Those without an Expect are checked for their
     convention only, but each must still be called, or the last loop of RunDirect3DScenario
     reports it. */
  D3D0(93);
  Expect(94, "returns 0", D3D0(94), 0);
  D3D0(95);
  Expect(96, "returns 0", D3D(96, 1), 0);
  D3D(97, 1, 2);
  D3D(98, 1, 2, 3);
  D3D(99, 1, 2);
  Expect(100, "returns 0", D3D(100, 1, 2), 0);
  D3D(102, 1);
  D3D(104, 1);
  D3D(106, 1, 2);
  D3D(107, 1);
}

/* The frames the call report covers with --debug-frame 1: frame 1 and the one after it. */
static void MakeFramesForTheCallReport(void) {
  static const uint16_t kIndices[3] = {7, 8, 9};
  /* Everything the earlier checks did belongs to frame 0, which this swap ends. An added swap
     earlier in the run would shift the frames the report is made for. */
  Expect(kRowSwap, "frame 0 ends", D3D(kRowSwap, 0), 0);
  D3D(kRowDrawVertices, 5, 0, 3);
  /* Starts at vertex 3 where the draw before started at 0, so the two can be told apart in the
     report. */
  D3D(kRowDrawVertices, 5, 3, 3);
  D3D(kRowDrawIndexed, 4, 3, ADDRESS(kIndices));
  D3D(kRowRunningCounter, 0);
  Expect(kRowSwap, "frame 1 ends", D3D(kRowSwap, 0), 0);
  /* Frames 2 and 3 make the same single call besides their swap. */
  D3D(kRowSetVertexShader, 0x11);
  Expect(kRowSwap, "frame 2 ends", D3D(kRowSwap, 0), 0);
  D3D(kRowSetVertexShader, 0x11);
  Expect(kRowSwap, "frame 3 ends", D3D(kRowSwap, 0), 0);
}

/* The order matters. CheckDevice comes first, the checks of handles and counters expect to be the
   first users of their rows, and the frames come after all other checks. Any other scenario
   returns without a call. */
void RunDirect3DScenario(uint32_t scenario) {
  if (scenario != KW_SCENARIO_DIRECT3D) return;
  CheckDevice();
  CheckRenderStates();
  CheckStageStates();
  CheckCaps();
  CheckRoundTrips();
  CheckSlots();
  CheckTextureLayouts();
  CheckOtherResources();
  CheckDeviceSurfacesAndViews();
  CheckCopies();
  CheckShaders();
  CheckDrawsAndStubs();
  MakeFramesForTheCallReport();
  /* Runs last, since Swap is first called while the frames are made. It reports a row that no
     check reached, including one newly added to the table. */
  for (uint32_t row = 0; row < kRowCount; row++) {
    Expect(row, "called", gCalled[row], 1);
  }
  /* Prints the totals directly and not through Report, which would raise gChecks once more. The 3
     counts the format and the two totals. */
  Call("d3d: DbgPrint keeps the convention",
       KernelThunkTable[kImportDbgPrint],
       0,
       0,
       3,
       ADDRESS("d3d: %u checks, %u failed\n"),
       gChecks,
       gFailed);
}
