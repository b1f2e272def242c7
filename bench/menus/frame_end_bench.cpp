// What the host's frame end costs the game thread: a frame with no page open, one with a notice,
// each beside the bare present and hand-over that Swap made before the host drew anything; and the
// HD eviction's walk over 10,000 entries none of which may go, beside a plain pass over the same
// entries. The hand-over drops the frame while the render thread's stand-in is busy, so no wait for
// the renderer is in the figures. The goal without a page: below 20 us.
#include <benchmark/benchmark.h>

#include <stdio.h>

#include <vector>

#include "game/game_addresses.h"
#include "graphics/device_state.h"
#include "graphics/frame_duties.h"
#include "graphics/frame_recording.h"
#include "graphics/overlay/host_pictures.h"
#include "graphics/textures/hd_texture_index.h"
#include "graphics_fixture.h"
#include "menus/frame_end.h"
#include "menus/pages/host_page_state.h"
#include "render_thread_stand_in.h"
#include "runtime/platform.h"

namespace {

enum : uint32_t { kGlyphHeight = 40, kGlyphWidth = 22, kAdvance = 18, kEntries = 10000 };

HostResource* gTarget;
FakeGuestMemory* gMemory;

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
    for (uint32_t i = 0; i < atlasWidth * kGlyphHeight; i++) atlas.pixels[i] = i % 2 == 0 ? 0xFFFFFFFF : 0x80FFFFFF;
  }
  gHostFont.glyphHeight = kGlyphHeight;
  for (uint32_t code = 32; code < 127; code++) {
    gHostFont.glyphs[code - kHostGlyphFirst] = {(uint16_t)((code - 32) * kGlyphWidth), kGlyphWidth, kAdvance};
  }
  gHostPageState.hostFontReady.store(1);
  gHostPageState.hostPagesReady.store(1);
  gTarget = MakeTestResource(kResourceSurface, 1280, 960, 0x1E);
  gDevice.backBuffer = gTarget;
  gMemory = new FakeGuestMemory();
  gMemory->Word(GAME_STATE_WORD) = 0x20;  // a race
}

// Each figure is reported with its goal: the frame end without a page within 20 us.
void ReportGoal(benchmark::State& state) { state.counters["goal_us"] = 20; }

void RunFrameEnds(benchmark::State& state) {
  uint32_t frame = 1000;
  HoldRenderThread(true);
  // The renderer's stand-in is held busy with a frame: every later frame is dropped, without a wait.
  AppendRenderCommand(kCmdPresent, sizeof(CmdPresentPayload));
  HandOverFrame(0, 0);
  for (auto _ : state) EndFrameAtPresent(gTarget, frame++, 1);
  HoldRenderThread(false);
  EnsureRenderThreadIdle();
}

}  // namespace

static void BM_FrameEndNoPage(benchmark::State& state) {
  SetUpOnce();
  RunFrameEnds(state);
  ReportGoal(state);
}
BENCHMARK(BM_FrameEndNoPage)->Unit(benchmark::kMicrosecond);

static void BM_FrameEndWithNotice(benchmark::State& state) {
  SetUpOnce();
  ShowNotice("Profile saved: Orlavine");
  RunFrameEnds(state);
  gHostPageState.noticeExpiry.store(0);
}
BENCHMARK(BM_FrameEndWithNotice)->Unit(benchmark::kMicrosecond);

// The peer: the present and hand-over alone.
static void BM_PeerPresentAndHandOver(benchmark::State& state) {
  SetUpOnce();
  uint32_t frame = 1000;
  HoldRenderThread(true);
  AppendRenderCommand(kCmdPresent, sizeof(CmdPresentPayload));
  HandOverFrame(0, 0);
  for (auto _ : state) PresentAndHandOver(gTarget, frame++, 1);
  HoldRenderThread(false);
  EnsureRenderThreadIdle();
}
BENCHMARK(BM_PeerPresentAndHandOver)->Unit(benchmark::kMicrosecond);

// Over 192 MiB held and every entry used lately: the walk reads them all and frees none.
static void BM_EvictionWalk10000(benchmark::State& state) {
  std::vector<HdTextureEntry> entries(kEntries);
  for (uint32_t i = 0; i < kEntries; i++) {
    entries[i] = {};
    entries[i].data = 0x1000 + i;  // never freed: none is idle
    entries[i].dataSize = 0x10000;
    entries[i].lastUsedFrame = 5000;
  }
  HdTextureIndex index = {};
  index.entries = entries.data();
  index.capacity = index.count = kEntries;
  index.bytesHeld = 0xD000000;
  for (auto _ : state) {
    EvictHdTextures(&index, 5100);
    benchmark::DoNotOptimize(index.bytesHeld);
  }
}
BENCHMARK(BM_EvictionWalk10000)->Unit(benchmark::kMicrosecond);

static void BM_PeerPlainPass10000(benchmark::State& state) {
  std::vector<HdTextureEntry> entries(kEntries);
  for (uint32_t i = 0; i < kEntries; i++) entries[i].lastUsedFrame = 5000 + (i & 1);
  for (auto _ : state) {
    uint32_t sum = 0;
    for (const HdTextureEntry& entry : entries) sum += entry.lastUsedFrame;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_PeerPlainPass10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
