// The frame counter and the game's frame end.
#include "frame_pacing.h"

#include "direct3d_table.h"
#include "game/game_addresses.h"
#include "graphics/device_state.h"
#include "graphics/frame_duties.h"
#include "graphics/guest_memory.h"
#include "graphics/vertex/widescreen_rules.h"
#include "input/pad_pipeline.h"
#include "runtime/host_options.h"
#include "runtime/log.h"
#include "runtime/settings.h"

std::atomic<uint32_t> gFrameNumber;
uint32_t gDrawCallsThisFrame;
uint8_t gLogosSkipped;

enum : uint32_t {
  kLogosState = 0x2000,
  kLogoSkippedTime = 0x1DE2,  // past the end of the logo playing
  kLogosGoneTime = 0x1F40,    // past the last one too
};

static void ReportDirect3DCalls(uint32_t frame) {
  if (gDirect3DThunksInstalled.load(std::memory_order_acquire) == 0) return;
  uint32_t debugFrame = gHostOptions.debugFrame;
  bool report = debugFrame != 0 && (frame == debugFrame || frame == debugFrame + 1);
  if (report) LogMessage(kLogInfo, "d3d calls during frame %u:", frame);
  for (Direct3DCallCounter& counter : gDirect3DCallCounters) {
    if (report && counter.count != 0) LogMessage(kLogInfo, "    %06x x%u", counter.guestAddress, counter.count);
    counter.count = 0;
  }
}

void SkipStartUpLogos() {
  if (GuestWord(GAME_STATE_WORD) != kLogosState) {
    gLogosSkipped = 0;
    return;
  }
  LogosChoice logos = gHostSettings.logos;
  if (gLogosSkipped == 0 && logos != kLogosOriginal) {
    if (logos == kLogosSkip || logos == kLogosNone || (logos == kLogosSkippable && SkipLogosPressed() != 0)) {
      gLogosSkipped = 1;
      LogMessage(kLogInfo, "start-up logos skipped");
    }
  }
  if (gLogosSkipped == 0 || GuestWord(GAME_LOGO_TIMER_RUNNING) != 1) return;
  uint32_t* timer = GuestWordPointer(GAME_LOGO_TIMER);
  if (*timer < kLogoSkippedTime) *timer = kLogoSkippedTime;
  if (logos == kLogosNone && *timer < kLogosGoneTime) *timer = kLogosGoneTime;
}

// The statistics lines every 5 s, the first frame end only starting the clock; so far only the
// widescreen counters have theirs.
struct StatisticsClock {
  uint64_t last;
  uint32_t started;
};
static StatisticsClock gStatisticsClock;
static const uint64_t kStatisticsPeriod = 50000000;

static void ReportStatisticsWhenDue() {
  uint64_t now = HostClockNow();
  StatisticsClock& clock = gStatisticsClock;
  if (clock.started == 0 || now - clock.last >= kStatisticsPeriod) {
    if (clock.started != 0) ReportWideStatistics();
    clock.started = 1;
    clock.last = now;
  }
}

uint32_t KW_STDCALL Swap(uint32_t flags) {
  uint32_t frame = CurrentFrameNumber();
  ReportDirect3DCalls(frame);
  // The rest of the frame pacing's steps before the logo skip (the test options, the menu tick, the
  // pacing decision, the loaded textures) come with it.
  SkipStartUpLogos();
  PresentAndHandOver(gDevice.backBuffer, frame, flags);
  gFrameNumber.store(frame + 1, std::memory_order_relaxed);
  gDrawCallsThisFrame = 0;
  ReportStatisticsWhenDue();
  return 0;
}
