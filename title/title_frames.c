/* The frames scenario: the game's frame end as the game reaches it, through the checked call at the
   Direct3D library's own addresses. In turn: the start-up logos' state with the logo timer running,
   the game's words the frame end sets, frames of counted calls for --debug-frame, three textures
   filled through their locks and the state word entering a round (the load's end), and then frames
   for a while whose ends are timed into the frames' records. Each step is reported through DbgPrint
   as "frames: ...", which the tests read from the host's log. */
#include <stdint.h>

#include "address_map.h"
#include "title_block.h"
#include "title_calls.h"
#include "title_checked_call.h"

#define ADDRESS(pointer) ((uint32_t)(uintptr_t)(pointer))
#define IMPORT(name) KernelThunkTable[kImport##name]
#define WORD(address) (*(volatile uint32_t*)(uintptr_t)(address))
#define BYTE(address) (*(volatile uint8_t*)(uintptr_t)(address))

enum {
  kCreateDevice = 0x158F20,
  kSwap = 0x1652F0,
  kSetVertexShader = 0x15D780,
  kCreateTexture = 0x15B290,
  kTextureLockRect = 0x161160,
  kFormatXyzDiffuse = 0x42,
};

/* How long the timed frames run (0: none), and the game thread's own work in each of them. */
__attribute__((used)) volatile uint32_t gFramesRunMs = 0;
__attribute__((used)) volatile uint32_t gFramesBusyMs = 0;
__attribute__((used)) volatile uint32_t gFramesRunCount = 0; /* frames to stop after (0: none) */

static uint32_t gBadSwaps;

static void Say(const char* format, uint32_t a, uint32_t b) {
  Call("frames: DbgPrint keeps the convention", IMPORT(DbgPrint), 0, 0, 3, ADDRESS(format), a, b);
}

static void Swap(void) {
  CheckedCall call = {0};
  uint32_t arguments[1] = {0};
  call.function = kSwap;
  call.argumentCount = 1;
  call.arguments = arguments;
  call.calleePops = 4;
  uint32_t eax = MakeCheckedCall(&call);
  if (eax != 0 || !CheckedCallKeptConvention(&call)) {
    gBadSwaps++;
    RecordCheck("frames: Swap returns 0 and keeps the convention", 0, eax, 0);
  }
}

static uint32_t Counter(void) {
  /* The low half of the 100-ns counter: enough for the differences of one run. */
  return Call("frames: KeQueryPerformanceCounter keeps the convention", IMPORT(KeQueryPerformanceCounter), 0, 0, 0);
}

/* ---- The textures, each a formula the tests decode independently ---- */

static uint32_t MakeTexture(uint32_t width, uint32_t height, uint32_t format, uint8_t** bits, uint32_t* pitch) {
  uint32_t texture = 0;
  Call("frames: CreateTexture keeps the convention",
       kCreateTexture,
       28,
       0,
       7,
       width,
       height,
       1,
       0,
       format,
       0,
       ADDRESS(&texture));
  uint32_t locked[2] = {0, 0}; /* pitch, bits */
  Call("frames: LockRect keeps the convention", kTextureLockRect, 20, 0, 5, texture, 0, ADDRESS(locked), 0, 0);
  *pitch = locked[0];
  *bits = (uint8_t*)(uintptr_t)locked[1];
  return texture;
}

static void FillTextures(void) {
  uint8_t* bits;
  uint32_t pitch;
  /* 32 x 16 linear A8R8G8B8: rows differ from top to bottom, the first column transparent. */
  MakeTexture(32, 16, 0x12, &bits, &pitch);
  for (uint32_t y = 0; y < 16; y++) {
    for (uint32_t x = 0; x < 32; x++) {
      uint32_t alpha = x == 0 ? 0 : 0xFF - y;
      *(uint32_t*)(bits + y * pitch + x * 4) = alpha << 24 | (y * 16) << 16 | (x * 8) << 8 | 0x40;
    }
  }
  /* 8 x 8 DXT1: four blocks between red and blue, block i's indices all i. */
  MakeTexture(8, 8, 0x0C, &bits, &pitch);
  for (uint32_t i = 0; i < 4; i++) {
    uint8_t* block = bits + (i / 2) * pitch + (i % 2) * 8;
    *(uint16_t*)block = 0xF800;
    *(uint16_t*)(block + 2) = 0x001F;
    *(uint32_t*)(block + 4) = 0x55555555u * i;
  }
  /* 16 x 8 R5G6B5: red from x, green from y, blue from both. */
  MakeTexture(16, 8, 0x05, &bits, &pitch);
  for (uint32_t y = 0; y < 8; y++) {
    for (uint32_t x = 0; x < 16; x++)
      *(uint16_t*)(bits + y * pitch + x * 2) = (uint16_t)((x * 2) << 11 | (y * 8) << 5 | (x + y));
  }
}

void RunFrameScenario(uint32_t scenario) {
  if (scenario != KW_SCENARIO_FRAMES) return;
  uint32_t presentation[16] = {640, 480, 0x1E, 1, 0, 1, 0, 0, 1, 0x2A, 0, 60, 1};
  uint32_t device = 0;
  Call("frames: CreateDevice keeps the convention",
       kCreateDevice,
       24,
       0,
       6,
       0,
       1,
       0,
       0x40,
       ADDRESS(presentation),
       ADDRESS(&device));

  WORD(KW_FRAMES_SET32_WORD) = 0x11111111;

  /* The start-up logos: the timer early in the first logo, then between the two ends. */
  WORD(KW_GAME_STATE_WORD) = 0x2000;
  WORD(KW_GAME_LOGO_TIMER_RUNNING) = 1;
  WORD(KW_GAME_LOGO_TIMER) = 0x100;
  Swap();
  Say("frames: logo timer %x after frame %u\n", WORD(KW_GAME_LOGO_TIMER), 0);
  WORD(KW_GAME_LOGO_TIMER) = 0x1E00;
  Swap();
  Say("frames: logo timer %x after frame %u\n", WORD(KW_GAME_LOGO_TIMER), 1);
  WORD(KW_GAME_STATE_WORD) = 2;
  WORD(KW_GAME_LOGO_TIMER_RUNNING) = 0;

  /* The words the frame end zeroes, and the ones --set32 and --poke reach. */
  WORD(KW_FRAMES_ZEROED_WORD) = 0x12345678;
  BYTE(KW_FRAMES_ZEROED_BYTE) = 0x9A;
  Swap();
  Say("frames: words %x %x\n", WORD(KW_FRAMES_ZEROED_WORD), BYTE(KW_FRAMES_ZEROED_BYTE));
  Say("frames: the set32 word %x%s\n", WORD(KW_FRAMES_SET32_WORD), ADDRESS(""));

  /* Frames 3 to 6: frame n sets its vertex shader n - 2 times. */
  for (uint32_t frame = 3; frame <= 6; frame++) {
    for (uint32_t i = 0; i < frame - 2; i++) {
      Call("frames: SetVertexShader keeps the convention", kSetVertexShader, 4, 0, 1, kFormatXyzDiffuse);
    }
    Swap();
  }

  /* The load ends as a round begins: every texture is prepared at that frame's end. */
  FillTextures();
  WORD(KW_GAME_STATE_WORD) = 0x20;
  Swap();
  Say("frames: textures filled and a round entered%s%s\n", ADDRESS(""), ADDRESS(""));

  /* The timed frames: when each Swap returned, into the records. */
  volatile uint32_t* records = (volatile uint32_t*)(uintptr_t)KW_FRAMES_RECORDS;
  uint32_t start = Counter(), frames = 0;
  while (gFramesRunMs != 0 && Counter() - start < gFramesRunMs * 10000u &&
         (gFramesRunCount == 0 || frames < gFramesRunCount)) {
    if (gFramesBusyMs != 0) {
      uint32_t busy = Counter();
      while (Counter() - busy < gFramesBusyMs * 10000u) {}
    }
    Swap();
    if (frames < KW_FRAMES_RECORD_COUNT) records[1 + frames] = Counter();
    frames++;
  }
  records[0] = frames < KW_FRAMES_RECORD_COUNT ? frames : KW_FRAMES_RECORD_COUNT;
  Say("frames: done after %u timed frames, %u bad swaps\n", frames, gBadSwaps);
}
