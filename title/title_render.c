/* The render scenario: the scene of render_scenes.h cleared into the back buffer every frame and
   shown by Swap; after the first frame the title locks the back buffer, as the game does to read
   what was drawn, and reports each probe pixel through DbgPrint as "render: probe x,y: ok|FAILED
   (got g, expected e)", then "render: done after N frames", which the tests read from the log. */
#include <stdint.h>

#include "address_map.h"
#include "render_scenes.h"
#include "title_block.h"
#include "title_calls.h"
#include "title_checked_call.h"

#define ADDRESS(pointer) ((uint32_t)(uintptr_t)(pointer))

enum {
  kCreateDevice = 0x158F20,
  kGetBackBuffer = 0x15BC40,
  kClear = 0x15C9B0,
  kSurfaceLockRect = 0x15E410,
  kSwap = 0x1652F0,
  kClearColour = 0xF0,
  kClearDepth = 0x01,
};

static uint32_t Game(uint32_t function, uint32_t pops, uint32_t count, const uint32_t* arguments) {
  CheckedCall call = {0};
  call.function = function;
  call.argumentCount = count;
  call.arguments = arguments;
  call.calleePops = pops;
  return MakeCheckedCall(&call);
}

#define GAME(function, pops, ...) \
  Game((function), (pops), sizeof((const uint32_t[]){__VA_ARGS__}) / 4, (const uint32_t[]){__VA_ARGS__})

static void Say(const char* format, uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e) {
  Call("render: DbgPrint keeps the convention", KernelThunkTable[kImportDbgPrint], 0, 0, 6, ADDRESS(format), a, b, c,
       d, e);
}

static void ClearScene(void) {
  GAME(kClear, 24, 0, 0, kClearColour | kClearDepth, KW_RENDER_BACKGROUND, FloatBits(1.0f), 0);
  for (uint32_t i = 0; i < KW_RENDER_CLEARS; i++) {
    const RenderClear* clear = &kRenderClears[i];
    GAME(kClear, 24, clear->count, ADDRESS(clear->rectangles), kClearColour, clear->colour, FloatBits(1.0f), 0);
  }
}

void RunRenderScenario(uint32_t scenario) {
  if (scenario != KW_SCENARIO_RENDER) return;
  uint32_t presentation[16] = {KW_RENDER_WIDTH, KW_RENDER_HEIGHT, 0x1E, 1, 0, 1, 0, 0, 1, 0x2A, 0, 60, 1};
  uint32_t device = 0;
  GAME(kCreateDevice, 24, 0, 1, 0, 0x40, ADDRESS(presentation), ADDRESS(&device));
  uint32_t backBuffer = 0;
  GAME(kGetBackBuffer, 12, 0, 0, ADDRESS(&backBuffer));
  Say("render: device %u, back buffer %u%s%s%s\n", device != 0, backBuffer != 0, ADDRESS(""), ADDRESS(""),
      ADDRESS(""));
  if (backBuffer == 0) return;

  for (uint32_t frame = 0; frame < KW_RENDER_FRAMES; frame++) {
    ClearScene();
    GAME(kSwap, 4, 0);
    if (frame != 0) continue;
    /* The lock waits for the renderer to finish what was drawn into the back buffer. */
    uint32_t locked[2] = {0, 0}; /* pitch, bits */
    GAME(kSurfaceLockRect, 16, backBuffer, ADDRESS(locked), 0, 0);
    for (uint32_t i = 0; i < KW_RENDER_PROBES; i++) {
      const RenderProbe* probe = &kRenderProbes[i];
      uint32_t got = *(volatile const uint32_t*)(uintptr_t)(locked[1] + probe->y * locked[0] + probe->x * 4);
      Say("render: probe %u,%u: %s (got %08x, expected %08x)\n", probe->x, probe->y,
          ADDRESS(got == probe->colour ? "ok" : "FAILED"), got, probe->colour);
    }
  }
  Say("render: done after %u frames%s%s%s%s\n", KW_RENDER_FRAMES, ADDRESS(""), ADDRESS(""), ADDRESS(""), ADDRESS(""));
}
