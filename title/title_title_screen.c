/* The title-screen scenario: frames in the title screen's state (4) that draw the game's big title
   picture, a 360 x 230 texture, as a small quad in the top-left corner over a cleared background,
   then frames in the menus' state (8). The host's frame end tells the title screen by that picture
   and draws its edition label; the tests find the label in the window and in the --dump frames.
   Each step is reported through DbgPrint as "title screen: ...". */
#include <stdint.h>

#include "address_map.h"
#include "title_block.h"
#include "title_calls.h"
#include "title_checked_call.h"

#define ADDRESS(pointer) ((uint32_t)(uintptr_t)(pointer))
#define IMPORT(name) KernelThunkTable[kImport##name]

enum {
  kCreateDevice = 0x158F20,
  kSwap = 0x1652F0,
  kSetVertexShader = 0x15D780,
  kSetStreamSource = 0x15D3E0,
  kSetTexture = 0x15C360,
  kClear = 0x15C9B0,
  kCreateTexture = 0x15B290,
  kCreateVertexBuffer = 0x165420,
  kVertexBufferLock = 0x165480,
  kDrawVertices = 0x165550,
  kFormatScreenDiffuseTexture = 0x144, /* x, y, z, 1/w, a colour, u, v: 28 bytes */
  kStride = 28,
  kQuadList = 8,
  kTitleFrames = 100,
  kMenuFrames = 5,
  kFrameMs = 50,
};

static void Say(const char* format, uint32_t a, uint32_t b) {
  Call("title screen: DbgPrint keeps the convention", IMPORT(DbgPrint), 0, 0, 3, ADDRESS(format), a, b);
}

static void Delay(int32_t milliseconds) {
  int64_t interval = -(int64_t)milliseconds * 10000;
  Call("title screen: KeDelayExecutionThread keeps the convention",
       IMPORT(KeDelayExecutionThread),
       12,
       0,
       3,
       1,
       0,
       ADDRESS(&interval));
}

static void Vertex(uint8_t* at, float x, float y, float u, float v) {
  PutFloat(at, x), PutFloat(at + 4, y), PutFloat(at + 8, 0.5f), PutFloat(at + 12, 1.0f);
  PutWord(at + 16, KW_TITLE_SCREEN_PICTURE_COLOUR);
  PutFloat(at + 20, u), PutFloat(at + 24, v);
}

void RunTitleScreenScenario(uint32_t scenario) {
  if (scenario != KW_SCENARIO_TITLE_SCREEN) return;
  uint32_t presentation[16] = {640, 480, 0x1E, 1, 0, 1, 0, 0, 1, 0x2A, 0, 60, 1};
  uint32_t device = 0, texture = 0, vertices = 0;
  uint8_t* data = 0;
  uint32_t made = GOOD(kCreateDevice, 24, 0, 1, 0, 0x40, ADDRESS(presentation), ADDRESS(&device)) &&
                  GOOD(kCreateTexture, 28, 360, 230, 1, 0, 0x12, 0, ADDRESS(&texture)) && texture != 0 &&
                  GOOD(kCreateVertexBuffer, 20, 4 * kStride, 0, 0, 0, ADDRESS(&vertices)) &&
                  GOOD(kVertexBufferLock, 20, vertices, 0, 0, ADDRESS(&data), 0) && data != 0;
  Say("title screen: device, picture and vertices %u%s\n", made, ADDRESS(""));
  if (!made) return;
  Vertex(data, 0, 0, 0, 0);
  Vertex(data + kStride, 90, 0, 1, 0);
  Vertex(data + 2 * kStride, 90, 60, 1, 1);
  Vertex(data + 3 * kStride, 0, 60, 0, 1);

  volatile uint32_t* state = (volatile uint32_t*)(uintptr_t)KW_GAME_STATE_WORD;
  uint32_t good = 0, calls = 0;
  for (uint32_t frame = 0; frame < kTitleFrames + kMenuFrames; frame++) {
    *state = frame < kTitleFrames ? 4 : 8;
    good += GOOD(kClear, 24, 0, 0, 0xF0, KW_TITLE_SCREEN_BACKGROUND, 0x3F800000, 0);
    good += GOOD(kSetTexture, 8, 0, texture);
    good += GOOD(kSetVertexShader, 4, kFormatScreenDiffuseTexture);
    good += GOOD(kSetStreamSource, 12, 0, vertices, kStride);
    good += GOOD(kDrawVertices, 12, kQuadList, 0, 4);
    good += GOOD(kSwap, 4, 0);
    calls += 6;
    /* Long enough in the title screen for a window capture. */
    Delay(kFrameMs);
  }
  Say("title screen: %u frames, %u calls good\n", kTitleFrames + kMenuFrames, good == calls);
}
