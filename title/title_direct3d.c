/* The Direct3D self-test: every row of the game's Direct3D library but the resources' called through
   the checked call at its own address (where the host's jump now leads to the host), and what the
   game would see afterwards checked in its memory and in what the calls gave back. Each finding is
   reported at once through DbgPrint as "d3d row <row> <name>: <what>: ok|FAILED (got <x>, expected
   <y>)", which the tests read from the host's log. Frames 1 to 3 make a few calls more, for the
   call report of --debug-frame 1. */
#include <stdint.h>

#include "address_map.h"
#include "title_block.h"
#include "title_calls.h"
#include "title_checked_call.h"

#define ADDRESS(pointer) ((uint32_t)(uintptr_t)(pointer))

typedef struct D3DRow {
  uint32_t row;
  uint32_t address;
  uint32_t pops;
  const char* name;
} D3DRow;

#define KW_D3D_ROW_ENTRY(row, address, pops, name) {row, address, pops, #name},
static const D3DRow kRows[] = {KW_D3D_ROWS(KW_D3D_ROW_ENTRY)};
enum { kRowCount = sizeof(kRows) / sizeof(kRows[0]) };
_Static_assert(kRowCount == 108, "the Direct3D table has 108 rows");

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

/* The rows of the resources, which this test leaves alone. */
static int IsResourceRow(uint32_t row) {
  return (row >= 39 && row <= 42) || row == 54 || (row >= 66 && row <= 76) || (row >= 80 && row <= 84) || row == 91 ||
         row == 92 || row == 103;
}

static uint32_t gChecks, gFailed;
static uint8_t gCalled[kRowCount];

static void Report(uint32_t row, const char* what, int passed, uint32_t got, uint32_t expected) {
  gChecks++;
  if (!passed) gFailed++;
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

static void Expect(uint32_t row, const char* what, uint32_t got, uint32_t expected) {
  Report(row, what, got == expected, got, expected);
}

/* A call at the row's address with its stack arguments (ecx and edx loaded too), its convention
   checked. A result of the stand-in's own value means the host never took the call. */
static uint32_t Invoke(uint32_t row, uint32_t ecx, uint32_t edx, uint32_t count, const uint32_t* arguments) {
  CheckedCall call = {0};
  call.function = kRows[row].address;
  call.argumentCount = count;
  call.arguments = arguments;
  call.ecx = ecx;
  call.edx = edx;
  call.calleePops = kRows[row].pops;
  uint32_t eax = MakeCheckedCall(&call);
  if (!CheckedCallKeptConvention(&call)) {
    Report(row, "keeps the convention", 0, call.espAfter - call.espAtCall, kRows[row].pops);
  }
  if (eax == 0xBAD0u + row) Report(row, "the host takes the call", 0, eax, 0);
  gCalled[row] = 1;
  return eax;
}

#define D3D(row, ...) Invoke((row), 0, 0, sizeof((const uint32_t[]){__VA_ARGS__}) / 4, (const uint32_t[]){__VA_ARGS__})
#define D3D0(row) Invoke((row), 0, 0, 0, 0)

static uint32_t WordAt(uint32_t address) { return *(const volatile uint32_t*)(uintptr_t)address; }
static void SetWord(uint32_t address, uint32_t value) { *(volatile uint32_t*)(uintptr_t)address = value; }
static uint32_t RenderState(uint32_t n) { return WordAt(KW_D3D_RENDER_STATES + 4 * n); }
static uint32_t StageState(uint32_t stage, uint32_t state) {
  return WordAt(KW_D3D_STAGE_STATES + 128 * stage + 4 * state);
}
static void Fill(void* at, uint8_t value, uint32_t count) {
  for (uint32_t i = 0; i < count; i++) ((volatile uint8_t*)at)[i] = value;
}
static uint32_t Equal(const void* a, const void* b, uint32_t count) {
  for (uint32_t i = 0; i < count; i++) {
    if (((const volatile uint8_t*)a)[i] != ((const volatile uint8_t*)b)[i]) return 0;
  }
  return 1;
}
static uint32_t FloatBits(float value) {
  union {
    float f;
    uint32_t u;
  } bits = {value};
  return bits.u;
}

/* The game's device words from the index data word to the end of the render states. */
enum { kDeviceWordCount = (KW_D3D_DEVICE_WORDS_END - KW_D3D_INDEX_DATA) / 4 };
static uint32_t gWordsBefore[kDeviceWordCount];
static void NoteDeviceWords(void) {
  for (uint32_t i = 0; i < kDeviceWordCount; i++) gWordsBefore[i] = WordAt(KW_D3D_INDEX_DATA + 4 * i);
}
/* How many device words differ from the note, the word at except (0: none) left out. */
static uint32_t ChangedDeviceWords(uint32_t except) {
  uint32_t changed = 0;
  for (uint32_t i = 0; i < kDeviceWordCount; i++) {
    uint32_t address = KW_D3D_INDEX_DATA + 4 * i;
    if (address != except) changed += WordAt(address) != gWordsBefore[i];
  }
  return changed;
}

typedef struct Viewport {
  uint32_t x, y, width, height;
  float minZ, maxZ;
} Viewport;

/* The presentation parameters' first words: size, back-buffer format and count, multisample. */
typedef struct Presentation {
  uint32_t words[16];
} Presentation;

static void CheckDevice(void) {
  D3D(0, 0x80000, 0x2000);
  Expect(0, "returns 0", D3D(0, 0x80000, 0x2000), 0);

  Presentation presentation = {{640, 480, 0x1E, 1, 0, 1, 0, 0, 1, 0x2A, 0, 60, 1}};
  uint32_t device = 0;
  Expect(
      kRowCreateDevice, "returns 0", D3D(kRowCreateDevice, 0, 1, 0, 0x40, ADDRESS(&presentation), ADDRESS(&device)), 0);
  Report(kRowCreateDevice, "writes the device", device != 0, device, 1);

  Viewport viewport;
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
  for (uint32_t stage = 1; stage < 4; stage++) others += (StageState(stage, 12) != 1) + (StageState(stage, 16) != 1);
  Expect(kRowCreateDevice, "stages 1 to 3 colour and alpha operations 1", others, 0);

  float matrix[16];
  uint32_t wrong = 0;
  for (uint32_t index = 0; index < 512; index += 73) {
    Fill(matrix, 0xEE, sizeof(matrix));
    D3D(kRowGetTransform, index, ADDRESS(matrix));
    for (uint32_t i = 0; i < 16; i++) wrong += FloatBits(matrix[i]) != FloatBits(i % 5 == 0 ? 1.0f : 0.0f);
  }
  Expect(kRowGetTransform, "transforms identity after CreateDevice", wrong, 0);

  uint8_t ramp[768];
  Expect(kRowGetGamma, "returns 0", D3D(kRowGetGamma, ADDRESS(ramp)), 0);
  wrong = 0;
  for (uint32_t i = 0; i < 768; i++) wrong += ramp[i] != (uint8_t)i;
  Expect(kRowGetGamma, "ramps identity after CreateDevice", wrong, 0);

  /* The register shadow is the host's own: the call shows only in its convention. */
  Invoke(kRowRegisterShadow, 0x358, 0x01010101, 0, 0);
  Invoke(kRowRegisterShadow, 0x2304, 0xFFFFFFFF, 0, 0);
}

static void CheckRenderStates(void) {
  uint32_t wrongResult = 0, wrongWord = 0, others = 0;
  for (uint32_t row = kRowFirstDirectState; row < kRowFirstDirectState + 24; row++) {
    uint32_t state = 117 + row - kRowFirstDirectState;
    uint32_t value = 0x5EA70000u + state;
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
  Expect(kRowRenderStateNotInline, "no other word", ChangedDeviceWords(KW_D3D_RENDER_STATES + 48), 0);
  NoteDeviceWords();
  D3D(kRowRenderStateNotInline, 160, 0x1234);
  Expect(kRowRenderStateNotInline, "render state 160 changes nothing", ChangedDeviceWords(0), 0);
  Expect(kRowRenderStateNotInline, "nor the word after the states", WordAt(KW_D3D_DEVICE_WORDS_END), 0);
}

static void CheckStageStates(void) {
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
  D3D(kRowStageState, 0, 32, 0xDEAD);
  D3D(kRowStageStateNotInline, 4, 0, 0xDEAD);
  D3D(kRowStageStateNotInline, 1, 32, 0xDEAD);
  D3D(kRowStageState28, 4, 0xDEAD);
  D3D(kRowStageState29, 4, 0xDEAD);
  D3D(kRowStageState30, 0xFFFFFFFF, 0xDEAD);
  Expect(kRowStageState, "stage 4 and state 32 change nothing", ChangedDeviceWords(0), 0);
}

static void CheckCaps(void) {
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
  for (uint32_t i = 0; i < 768; i++) ramp[i] = (uint8_t)(i * 5 + 3);
  Expect(kRowSetGamma, "returns 0", D3D(kRowSetGamma, 0, ADDRESS(ramp)), 0);
  D3D(kRowGetGamma, ADDRESS(back));
  Expect(kRowSetGamma, "the ramp comes back", Equal(ramp, back, 768), 1);

  float matrix[16], got[16], other[16];
  for (uint32_t i = 0; i < 16; i++) matrix[i] = (float)i * 0.25f - 1.0f;
  Expect(kRowSetTransform, "returns 0", D3D(kRowSetTransform, 511, ADDRESS(matrix)), 0);
  D3D(kRowGetTransform, 511, ADDRESS(got));
  Expect(kRowSetTransform, "transform 511 comes back", Equal(matrix, got, 64), 1);
  D3D(kRowGetTransform, 0, ADDRESS(other));
  D3D(kRowSetTransform, 512, ADDRESS(matrix));
  Fill(got, 0xEE, sizeof(got));
  D3D(kRowGetTransform, 512, ADDRESS(got));
  uint32_t untouched = 1;
  for (uint32_t i = 0; i < 16; i++) untouched &= FloatBits(got[i]) == 0xEEEEEEEEu;
  Expect(kRowGetTransform, "transform 512 writes nothing", untouched, 1);
  D3D(kRowGetTransform, 0, ADDRESS(got));
  Expect(kRowSetTransform, "transform 512 changes nothing", Equal(other, got, 64), 1);

  Viewport viewport = {8, 16, 320, 200, 0.125f, 0.5f}, viewportBack;
  Expect(kRowSetViewport, "returns 0", D3D(kRowSetViewport, ADDRESS(&viewport)), 0);
  D3D(kRowGetViewport, ADDRESS(&viewportBack));
  Expect(kRowSetViewport, "the viewport comes back", Equal(&viewport, &viewportBack, 24), 1);

  uint8_t material[68];
  Fill(material, 0x3C, sizeof(material));
  Expect(kRowSetMaterial, "returns 0", D3D(kRowSetMaterial, ADDRESS(material)), 0);

  uint8_t light[104], lightBack[104], seventh[104];
  for (uint32_t i = 0; i < 104; i++) light[i] = (uint8_t)(i + 17);
  Expect(kRowSetLight, "returns 0", D3D(kRowSetLight, 3, ADDRESS(light)), 0);
  Expect(kRowGetLight, "returns 0", D3D(kRowGetLight, 3, ADDRESS(lightBack)), 0);
  Expect(kRowSetLight, "light 3 comes back", Equal(light, lightBack, 104), 1);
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
  uint32_t stamp[3] = {0xEEEEEEEE, 0xEEEEEEEE, 0xEEEEEEEE};
  Expect(kRowVisibility, "returns 0", D3D(kRowVisibility, 0, ADDRESS(&result), ADDRESS(stamp)), 0);
  Expect(kRowVisibility, "result", result, 1000);
  Expect(kRowVisibility, "time stamp", stamp[0] | stamp[1], 0);
  Expect(kRowVisibility, "nothing past the time stamp", stamp[2], 0xEEEEEEEE);
  Expect(kRowVisibility, "null pointers", D3D(kRowVisibility, 0, 0, 0), 0);

  uint32_t backBuffer = 0;
  Expect(kRowGetBackBuffer, "returns 0", D3D(kRowGetBackBuffer, 0, 0, ADDRESS(&backBuffer)), 0);
  Report(kRowGetBackBuffer, "the back buffer", backBuffer != 0, backBuffer, 1);
  if (backBuffer != 0) {
    Expect(kRowGetBackBuffer, "a surface with one reference more", WordAt(backBuffer), 0x1050002);
    Expect(kRowGetBackBuffer, "the host's tag", WordAt(backBuffer + 24), 0x4B574431);
    Expect(kRowGetBackBuffer, "its pixels at +4", WordAt(backBuffer + 4) != 0, 1);
  }
  Expect(kRowSetRenderTarget, "returns 0", D3D(kRowSetRenderTarget, 0, 0), 0);
  Expect(kRowSetRenderTarget, "the back buffer back", D3D(kRowSetRenderTarget, backBuffer, 0), 0);
  Expect(kRowSetTexture, "returns 0", D3D(kRowSetTexture, 0, 0), 0);
  Expect(kRowSetTexture, "stage 4 returns 0", D3D(kRowSetTexture, 4, backBuffer), 0);
  Expect(kRowSetPalette, "returns 0", D3D(kRowSetPalette, 1, 0), 0);

  static FakeIndexBuffer indices = {0x1010001, 0x00C0FFEE, {0}};
  SetWord(KW_D3D_INDEX_DATA, 0xEEEEEEEE);
  Expect(kRowSetIndices, "returns the data", D3D(kRowSetIndices, ADDRESS(&indices), 4), 0x00C0FFEE);
  Expect(kRowSetIndices, "0x1788B4 holds the data", WordAt(KW_D3D_INDEX_DATA), 0x00C0FFEE);
  Expect(kRowSetIndices, "none: returns 0", D3D(kRowSetIndices, 0, 0), 0);
  Expect(kRowSetIndices, "none: 0x1788B4 is 0", WordAt(KW_D3D_INDEX_DATA), 0);

  Expect(kRowSetStreamSource, "returns 0", D3D(kRowSetStreamSource, 0, 0, 24), 0);
  Expect(kRowSetStreamSource, "stream 16 returns 0", D3D(kRowSetStreamSource, 16, 0, 24), 0);
  Expect(kRowClear, "returns 0", D3D(kRowClear, 0, 0, 0xF1, 0xFF000000, FloatBits(1.0f), 0), 0);
  Expect(kRowRelease, "returns 0", D3D0(kRowRelease), 0);
  Expect(kRowReset, "returns 0", D3D(kRowReset, ADDRESS(&indices)), 0);
}

static void CheckShaders(void) {
  static const uint32_t kDeclaration[] = {0x20000000, 0x40320000, 0x40400003, 0xFFFFFFFF};
  uint32_t handle = 0, wrong = 0;
  for (uint32_t n = 0; n < 256; n++) {
    wrong += D3D(kRowCreateVertexShader, ADDRESS(kDeclaration), 0, ADDRESS(&handle), 0) != 0;
    wrong += handle != 16 * n + 1;
  }
  Expect(kRowCreateVertexShader, "256 shaders, handles 16n + 1", wrong, 0);
  Expect(kRowCreateVertexShader,
         "the 257th returns 0",
         D3D(kRowCreateVertexShader, ADDRESS(kDeclaration), 0, ADDRESS(&handle), 0),
         0);
  Expect(kRowCreateVertexShader, "the 257th gets 4113", handle, 4113);
  Expect(kRowSetVertexShader, "returns 0", D3D(kRowSetVertexShader, 0x11), 0);
  Expect(kRowSelectVertexShader, "returns 0", D3D(kRowSelectVertexShader, 0x21, 0), 0);

  float constants[10][4];
  Fill(constants, 0x40, sizeof(constants));
  Expect(kRowSetConstant, "90 x 10 returns 0", D3D(kRowSetConstant, 90, ADDRESS(constants), 10), 0);
  Expect(kRowSetConstant, "-96 x 1 returns 0", D3D(kRowSetConstant, (uint32_t)-96, ADDRESS(constants), 1), 0);

  uint32_t pixelShader = 0;
  Expect(kRowCreatePixelShader, "returns 0", D3D(kRowCreatePixelShader, 0, ADDRESS(&pixelShader)), 0);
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
  Expect(kRowDrawRectPatch, "the first call returns 1", D3D(kRowDrawRectPatch, 1, 0, 0), 1);
  Expect(kRowDrawRectPatch, "the second returns 2", D3D(kRowDrawRectPatch, 1, 0, 0), 2);
  Expect(kRowRunningCounter, "the first call", D3D(kRowRunningCounter, 0), 1);
  Expect(kRowRunningCounter, "the second call", D3D(kRowRunningCounter, 0), 2);

  D3D(kRowNoOp27, 1);
  D3D(kRowNoOp28, 1);
  D3D0(kRowNoOpNoArg);
  D3D(kRowNoOpB, 1);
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
  Expect(kRowSwap, "frame 0 ends", D3D(kRowSwap, 0), 0);
  D3D(kRowDrawVertices, 5, 0, 3);
  D3D(kRowDrawVertices, 5, 3, 3);
  D3D(kRowDrawIndexed, 4, 3, ADDRESS(kIndices));
  D3D(kRowRunningCounter, 0);
  Expect(kRowSwap, "frame 1 ends", D3D(kRowSwap, 0), 0);
  D3D(kRowSetVertexShader, 0x11);
  Expect(kRowSwap, "frame 2 ends", D3D(kRowSwap, 0), 0);
  D3D(kRowSetVertexShader, 0x11);
  Expect(kRowSwap, "frame 3 ends", D3D(kRowSwap, 0), 0);
}

void RunDirect3DScenario(uint32_t scenario) {
  if (scenario != KW_SCENARIO_DIRECT3D) return;
  CheckDevice();
  CheckRenderStates();
  CheckStageStates();
  CheckCaps();
  CheckRoundTrips();
  CheckSlots();
  CheckShaders();
  CheckDrawsAndStubs();
  MakeFramesForTheCallReport();
  for (uint32_t row = 0; row < kRowCount; row++) {
    if (!IsResourceRow(row)) Expect(row, "called", gCalled[row], 1);
  }
  Call("d3d: DbgPrint keeps the convention",
       KernelThunkTable[kImportDbgPrint],
       0,
       0,
       3,
       ADDRESS("d3d: %u checks, %u failed\n"),
       gChecks,
       gFailed);
}
