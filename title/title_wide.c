/* The wide-picture scenario: frames that hold what the widescreen rules sort, drawn as the game
   draws them through the Direct3D library's own addresses: a full-screen backdrop, 2D HUD pieces at
   the left, the right and in the middle (drawn after a clear of the right part, so that the right
   one shows), a 3D scene; in the race's state a flat 3D piece; in the fly-by's state, in every other
   frame, two HUD-drop pieces, one at the right and one in the middle. Each piece has a colour of its
   own (wide_scene.h), so that the dumps show where it lands. Frames go on for a little over five seconds, so that the frame end's statistics report
   once. Each step is reported through DbgPrint as "wide: ..." with the number of calls that returned 0
   and kept the convention. */
#include <stdint.h>

#include "address_map.h"
#include "title_block.h"
#include "title_calls.h"
#include "title_checked_call.h"
#include "wide_scene.h"

#define ADDRESS(pointer) ((uint32_t)(uintptr_t)(pointer))
#define IMPORT(name) KernelThunkTable[kImport##name]

enum {
  kCreateDevice = 0x158F20,
  kSwap = 0x1652F0,
  kSetVertexShader = 0x15D780,
  kSetStreamSource = 0x15D3E0,
  kSetTransform = 0x15B330,
  kSetViewport = 0x15BF30,
  kClear = 0x15C9B0,
  kCreateVertexBuffer = 0x165420,
  kVertexBufferLock = 0x165480,
  kDrawVertices = 0x165550,
  kFormatScreenDiffuse = 0x44, /* x, y, z, 1/w and a colour: 20 bytes */
  kFormatXyzDiffuse = 0x42,    /* x, y, z and a colour: 16 bytes */
  kQuadList = 8,
  kScreenStride = 20,
  kSceneStride = 16,
  kSceneFirstByte = 512, /* a multiple of both strides */
  kRunMs = 6000,
  kFrameMs = 40,
  kStateRacing = 0x20,
  kStateFlyBy = 0x10,
};

static void Say(const char* format, uint32_t a, uint32_t b) {
  Call("wide: DbgPrint keeps the convention", IMPORT(DbgPrint), 0, 0, 3, ADDRESS(format), a, b);
}

static uint32_t NowMs(void) {
  return Call("wide: KeQueryInterruptTime keeps the convention", IMPORT(KeQueryInterruptTime), 0, 0, 0) / 10000;
}

static void Delay(int32_t milliseconds) {
  int64_t interval = -(int64_t)milliseconds * 10000;
  Call("wide: KeDelayExecutionThread keeps the convention",
       IMPORT(KeDelayExecutionThread),
       12,
       0,
       3,
       1,
       0,
       ADDRESS(&interval));
}

/* One vertex of each kind: screen x, y, z, 1/w; or model x, y, z; then its colour. */
static void ScreenVertex(uint8_t* at, float x, float y, uint32_t colour) {
  PutFloat(at, x), PutFloat(at + 4, y), PutFloat(at + 8, 0.5f), PutFloat(at + 12, 1.0f);
  PutWord(at + 16, colour);
}
static void SceneVertex(uint8_t* at, float x, float y, float z, uint32_t colour) {
  PutFloat(at, x), PutFloat(at + 4, y), PutFloat(at + 8, z);
  PutWord(at + 12, colour);
}

static void FillVertices(uint8_t* data) {
  for (uint32_t q = 0; q < KW_WIDE_SCREEN_QUADS; q++) {
    const WideQuad* r = &kWideQuads[q];
    uint8_t* at = data + q * 4 * kScreenStride;
    ScreenVertex(at, r->left, r->top, r->colour);
    ScreenVertex(at + kScreenStride, r->right, r->top, r->colour);
    ScreenVertex(at + 2 * kScreenStride, r->right, r->bottom, r->colour);
    ScreenVertex(at + 3 * kScreenStride, r->left, r->bottom, r->colour);
  }
  /* The scene: a floor going away, z 2 to 6. Then a flat piece at z 2 whose screen x is 400 to 500
     (x / z = x / 320 - 1 in a 640-wide viewport). */
  uint8_t* scene = data + kSceneFirstByte;
  const uint32_t floor = KW_WIDE_FLOOR_COLOUR, flat = KW_WIDE_PIECE_COLOUR;
  SceneVertex(scene, -2, -1, 2, floor), SceneVertex(scene + 16, 2, -1, 2, floor);
  SceneVertex(scene + 32, 2, -1, 6, floor), SceneVertex(scene + 48, -2, -1, 6, floor);
  uint8_t* piece = scene + 4 * kSceneStride;
  SceneVertex(piece, 0.5f, 0.5f, 2, flat), SceneVertex(piece + 16, 1.125f, 0.5f, 2, flat);
  SceneVertex(piece + 32, 1.125f, 0.25f, 2, flat), SceneVertex(piece + 48, 0.5f, 0.25f, 2, flat);
}

static void SetMatrices(void) {
  static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  /* A perspective projection: w is the depth. */
  static const float kProjection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, -0.1f, 0};
  GOOD(kSetTransform, 8, 0, ADDRESS(kIdentity));   /* view */
  GOOD(kSetTransform, 8, 6, ADDRESS(kIdentity));   /* world */
  GOOD(kSetTransform, 8, 1, ADDRESS(kProjection)); /* projection */
}

static uint32_t DrawScreenQuad(uint32_t vertices, uint32_t q) {
  return GOOD(kSetVertexShader, 4, kFormatScreenDiffuse) && GOOD(kSetStreamSource, 12, 0, vertices, kScreenStride) &&
         GOOD(kDrawVertices, 12, kQuadList, 4 * q, 4);
}

static uint32_t DrawSceneQuad(uint32_t vertices, uint32_t which) {
  uint32_t first = kSceneFirstByte / kSceneStride + 4 * which;
  return GOOD(kSetVertexShader, 4, kFormatXyzDiffuse) && GOOD(kSetStreamSource, 12, 0, vertices, kSceneStride) &&
         GOOD(kDrawVertices, 12, kQuadList, first, 4);
}

void RunWideScenario(uint32_t scenario) {
  if (scenario != KW_SCENARIO_WIDE) return;
  uint32_t presentation[16] = {640, 480, 0x1E, 1, 0, 1, 0, 0, 1, 0x2A, 0, 60, 1};
  uint32_t device = 0;
  uint32_t made = GOOD(kCreateDevice, 24, 0, 1, 0, 0x40, ADDRESS(presentation), ADDRESS(&device));
  Say("wide: device %u (%u)\n", made, device != 0);

  uint32_t vertices = 0;
  uint8_t* data = 0;
  uint32_t buffer = GOOD(kCreateVertexBuffer, 20, 1024, 0, 0, 0, ADDRESS(&vertices)) &&
                    GOOD(kVertexBufferLock, 20, vertices, 0, 0, ADDRESS(&data), 0) && data != 0;
  Say("wide: vertex buffer %u%s\n", buffer, ADDRESS(""));
  if (!buffer) return;
  FillVertices(data);
  SetMatrices();
  static const uint32_t kWhole[6] = {0, 0, 640, 480, 0, 0x3F800000};
  static const uint32_t kRightPart[6] = {440, 0, 200, 480, 0, 0x3F800000};
  GOOD(kSetViewport, 4, ADDRESS(kWhole));

  volatile uint32_t* state = (volatile uint32_t*)(uintptr_t)KW_GAME_STATE_WORD;
  uint32_t begin = NowMs(), frames = 0, good = 0, calls = 0;
  while (frames < 3 || NowMs() - begin < kRunMs) {
    *state = 0;
    good += DrawScreenQuad(vertices, 0);
    good += GOOD(kSetViewport, 4, ADDRESS(kRightPart));
    good += GOOD(kClear, 24, 0, 0, 0xF0, KW_WIDE_CLEAR_COLOUR, 0x3F800000, 0);
    good += GOOD(kSetViewport, 4, ADDRESS(kWhole));
    for (uint32_t q = 1; q < 4; q++) good += DrawScreenQuad(vertices, q);
    good += DrawSceneQuad(vertices, 0);
    *state = kStateRacing;
    good += DrawSceneQuad(vertices, 1);
    calls += 10;
    /* The odd frames hold no HUD-drop draw: the rules must leave them as the game drew them. */
    if ((frames & 1) == 0) {
      *state = kStateFlyBy;
      good += DrawScreenQuad(vertices, 4);
      good += DrawScreenQuad(vertices, 5);
      calls += 2;
    }
    *state = 0;
    good += GOOD(kSwap, 4, 0);
    frames++;
    Delay(kFrameMs);
  }
  Say("wide: %u frames, %u calls good\n", frames, good == calls);
}
