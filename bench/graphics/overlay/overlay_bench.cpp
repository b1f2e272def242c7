// What the host's page drawing costs on the game thread: a text line found in the cache and one
// drawn anew (40 characters), one overlay quad, and a page of 94 quads of cached text. Each beside a
// peer of the same run: the line's key alone, a plain fill and copy of as many texels as a new line
// makes, and the bare appends of a quad's three commands.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <string.h>

#include "graphics/device_state.h"
#include "graphics/direct3d/frame_pacing.h"
#include "graphics/frame_recording.h"
#include "graphics/overlay/host_pictures.h"
#include "graphics/overlay/overlay_drawing.h"
#include "graphics/overlay/text_lines.h"
#include "graphics_fixture.h"
#include "menus/pages/host_page_state.h"
#include "render_thread_stand_in.h"
#include "runtime/platform.h"

namespace {

enum : uint32_t { kGlyphHeight = 40, kGlyphWidth = 22, kAdvance = 18, kLineCount = 1024 };

char gLines[kLineCount][41];
HostResource* gTarget;

// A font of 95 glyphs, half of each glyph's texels half transparent, and 1024 distinct lines.
void SetUpOnce() {
  static bool done;
  if (done) return;
  done = true;
  EnsureRenderThreadIdle();
  ResetRecordingForTest();
  uint32_t atlasWidth = 95 * kGlyphWidth;
  for (uint32_t font = 0; font < kHostFontCount; font++) {
    HostPicture& atlas = gHostFont.atlases[font];
    atlas = {atlasWidth, kGlyphHeight, (uint32_t*)PageAlloc(atlasWidth * kGlyphHeight * 4)};
    for (uint32_t i = 0; i < atlasWidth * kGlyphHeight; i++) {
      atlas.pixels[i] = (i % 3 == 0 ? 0xFF000000 : i % 3 == 1 ? 0x80000000 : 0) | (i * 2654435761u >> 8);
    }
  }
  gHostFont.glyphHeight = kGlyphHeight;
  for (uint32_t code = 32; code < 127; code++) {
    gHostFont.glyphs[code - kHostGlyphFirst] = {(uint16_t)((code - 32) * kGlyphWidth), kGlyphWidth, kAdvance};
  }
  gHostPageState.hostFontReady.store(1);
  for (uint32_t i = 0; i < kLineCount; i++) {
    snprintf(gLines[i], sizeof(gLines[i]), "Line %04u of the page: the quick brown f", i);
  }
  gTarget = MakeTestResource(kResourceSurface, 1280, 960, 0x1E);
  gDevice.backBuffer = gTarget;
}

void KeepFrameSmall() {
  RecordedFrame* frame = FrameBeingRecorded();
  if (frame->used > 0x1000000) frame->used = 0;  // one big frame, recorded over and over
}

}  // namespace

static void BM_CacheTextLineHit(benchmark::State& state) {
  SetUpOnce();
  CacheTextLine(gLines[0], 0);
  for (auto _ : state) benchmark::DoNotOptimize(CacheTextLine(gLines[0], 0));
}
BENCHMARK(BM_CacheTextLineHit);

static void BM_PeerTextLineKey(benchmark::State& state) {
  SetUpOnce();
  for (auto _ : state) benchmark::DoNotOptimize(TextLineKey(gLines[0], 0));
}
BENCHMARK(BM_PeerTextLineKey);

// Every line is new: the frame moves on by 9 at each, so the oldest slot is always free to take.
static void BM_CacheTextLineMiss(benchmark::State& state) {
  SetUpOnce();
  uint32_t next = 0;
  for (auto _ : state) {
    gFrameNumber.store(gFrameNumber.load() + 9);
    benchmark::DoNotOptimize(CacheTextLine(gLines[next], 1));
    next = (next + 1) % kLineCount;
  }
}
BENCHMARK(BM_CacheTextLineMiss);

// As many texels as a new 40-character line makes: clear the large picture, fill it, write the small.
static void BM_PeerFillAndCopyLineTexels(benchmark::State& state) {
  SetUpOnce();
  uint32_t width = 40 * kAdvance + kGlyphWidth - kAdvance;
  uint32_t count = width * kGlyphHeight;
  uint32_t* large = (uint32_t*)PageAlloc(count * 4);
  uint32_t* small = (uint32_t*)PageAlloc(count);
  for (auto _ : state) {
    memset(large, 0, count * 4);
    memcpy(large, gHostFont.atlases[0].pixels, count * 4);
    memcpy(small, large, count);
    benchmark::ClobberMemory();
  }
  PageFree(large, count * 4);
  PageFree(small, count);
}
BENCHMARK(BM_PeerFillAndCopyLineTexels);

static void BM_RecordOverlayQuad(benchmark::State& state) {
  SetUpOnce();
  int32_t line = CacheTextLine(gLines[1], 0);
  const TextLineSlot& slot = gTextLines.slots[line];
  for (auto _ : state) {
    RecordOverlayQuad(10, gTarget, 100, 100, 160, 10, &slot.small, &slot.large, 0x6A000001);
    KeepFrameSmall();
  }
}
BENCHMARK(BM_RecordOverlayQuad);

static void BM_PeerAppendQuadCommands(benchmark::State& state) {
  SetUpOnce();
  static CmdDrawStatePayload drawState;
  static CmdTrianglePayload triangle;
  for (auto _ : state) {
    memcpy(AppendRenderCommand(kCmdDrawState, sizeof(drawState)), &drawState, sizeof(drawState));
    memcpy(AppendRenderCommand(kCmdTriangle, sizeof(triangle)), &triangle, sizeof(triangle));
    memcpy(AppendRenderCommand(kCmdTriangle, sizeof(triangle)), &triangle, sizeof(triangle));
    KeepFrameSmall();
  }
}
BENCHMARK(BM_PeerAppendQuadCommands);

// A page as the frame end draws it: the counter back at 2, then 94 lines of cached text.
static void BM_PageOf94CachedTextQuads(benchmark::State& state) {
  SetUpOnce();
  for (uint32_t i = 0; i < 47; i++) CacheTextLine(gLines[100 + i], 2);
  for (auto _ : state) {
    gOverlay.slotCounter = kOverlayFirstPageSlot;
    for (uint32_t i = 0; i < 94; i++) DrawTextCentered(gLines[100 + i % 47], gTarget, 320, 10 + 5 * i, 2);
    KeepFrameSmall();
  }
  state.SetLabel("one page of 94 quads: well under 0.1 ms wanted");
}
BENCHMARK(BM_PageOf94CachedTextQuads);

BENCHMARK_MAIN();
