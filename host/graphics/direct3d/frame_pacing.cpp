// The game's frame end, step by step in the order the game's frames need: the options that poke the
// game come before the logo skip reads its words, the textures of a finished load are prepared
// before the frame that shows them is handed over, and the limiter waits after the hand-over, so
// that the renderer works while the game thread sleeps.
#include "frame_pacing.h"

#include "direct3d_table.h"
#include "frame_pacing_rules.h"
#include "game/game_addresses.h"
#include "game/patches/game_patch_hooks.h"
#include "graphics/d3d9/gpu_device.h"
#include "graphics/device_state.h"
#include "graphics/frame_recording.h"
#include "graphics/guest_memory.h"
#include "graphics/host_resource.h"
#include "graphics/textures/texture_preparation.h"
#include "graphics/vertex/widescreen_rules.h"
#include "input/pad_pipeline.h"
#include "menus/frame_end.h"
#include "runtime/host_options.h"
#include "runtime/log.h"
#include "runtime/settings.h"
#include "runtime/string_routines.h"

std::atomic<uint32_t> gFrameNumber;
uint32_t gDrawCallsThisFrame;
uint8_t gLogosSkipped;
FrameStatistics gFrameStatistics;
FrameReportSources gFrameReportSources;
std::atomic<uint32_t> gDisplayRefreshRate;
std::atomic<uint32_t> gPresentInterval{1};

enum : uint32_t {
  kLogosState = 0x2000,
  kLogoSkippedTime = 0x1DE2,  // past the end of the logo playing
  kLogosGoneTime = 0x1F40,    // past the last one too
  kRacingState = 0x20,        // a round has loaded
  kTitleScreenState = 4,      // the start-up load is done
  kMemdumpStart = 0x1E0000,
  kMemdumpBytes = 0x130000,
  kMemdumpDone = 0xFFFFFFFF,
  kGameWordZeroed = 0x207A08,
  kGameByteZeroed = 0x2FBB3A,
  kMemoryReportEvery = 12,
};

// One record of the frame end's own state, reset whole.
struct FramePacing {
  uint64_t memdumpOrigin, findOrigin, set32Origin, debugAtOrigin;  // the first check of each option
  uint64_t set32RelativeBase;                                      // no part sets it yet: 0 keeps them waiting
  uint64_t deadline;
  uint64_t lastSwapEnd;  // 0 before the first frame ended
  uint32_t lastWarnedLimit;
  uint32_t displayPaced;
  uint32_t loadingEnded;
  uint32_t lastStateWord;
  HitchWindow hitches;
  uint32_t textureDecodesThisFrame;
  // Since the last report.
  uint64_t reportStart;
  uint32_t reportsWritten;
  uint32_t framesAtReport;
  uint32_t droppedAtReport;
  uint64_t gameThreadTime, swapWaitTime;
  uint64_t draws, textureDecodes;
  uint64_t fastestProbe;
  uint32_t stallsAtReport;
  uint32_t sleepsAtReport[4], waitsAtReport[4];
};
static FramePacing gPacing;

void ResetFramePacingForTest() { gPacing = {}; }

void CountTextureDecode() { gPacing.textureDecodesThisFrame++; }

static uint64_t Since(uint64_t* origin, uint64_t now) {
  if (*origin == 0) *origin = now;
  return now - *origin;
}

static uint64_t TenthsToUnits(uint32_t tenths) { return (uint64_t)tenths * 1000000; }

// ---- Steps 1 to 7: the test and debug options ----

static void WriteMemdumps(uint64_t now) {
  bool pending = false;
  for (uint32_t i = 0; i < gHostOptions.memdumpCount; i++) pending |= gHostOptions.memdumpTenths[i] != kMemdumpDone;
  if (!pending) return;
  uint64_t elapsed = Since(&gPacing.memdumpOrigin, now);
  for (uint32_t i = 0; i < gHostOptions.memdumpCount; i++) {
    uint32_t& tenths = gHostOptions.memdumpTenths[i];
    if (tenths == kMemdumpDone || elapsed < TenthsToUnits(tenths)) continue;
    char name[32];
    StrFormat(name, sizeof(name), "memdump_%u.bin", tenths / 10);
    HostFile* file = nullptr;
    if (FileOpen(name, kFileAccessWrite, kFileCreateAlways, &file) == kFileOk) {
      uint32_t written = 0;
      FileWriteAt(file, GuestWordPointer(kMemdumpStart), kMemdumpBytes, 0, &written);
      FileClose(file);
    }
    LogMessage(kLogInfo, "memdump %s", name);
    tenths = kMemdumpDone;
  }
}

static void RunTimedOptions(uint64_t now) {
  WriteMemdumps(now);
  if (gHostOptions.findTenths != 0 && Since(&gPacing.findOrigin, now) >= TenthsToUnits(gHostOptions.findTenths)) {
    gHostOptions.findTenths = 0;
  }
  // The menu frame tick of the host's menus comes here once they exist.
  for (uint32_t i = 0; i < gHostOptions.set32Count; i++) {
    Set32Option& entry = gHostOptions.set32[i];
    if (entry.done) continue;
    uint64_t elapsed = Since(&gPacing.set32Origin, now);
    if (entry.relative) {
      if (gPacing.set32RelativeBase == 0) continue;
      elapsed = now - gPacing.set32RelativeBase;
    }
    if (elapsed < TenthsToUnits(entry.tenths)) continue;
    *GuestWordPointer(entry.address) = entry.value;
    LogMessage(kLogInfo, "set32: %08x = %u", entry.address, entry.value);
    entry.done = 1;
  }
  SyncGameCheatWord();
  if (gHostOptions.poke) {
    *(uint8_t*)GuestWordPointer(gHostOptions.pokeAddress) = (uint8_t)gHostOptions.pokeValue;
  } else {
    *GuestWordPointer(kGameWordZeroed) = 0;
    *(uint8_t*)GuestWordPointer(kGameByteZeroed) = 0;
  }
  if (gHostOptions.debugAtSeconds != 0 &&
      Since(&gPacing.debugAtOrigin, now) >= (uint64_t)gHostOptions.debugAtSeconds * kPacingUnitsPerSecond) {
    gHostOptions.debugFrame = CurrentFrameNumber() + 1;
    gHostOptions.debugAtSeconds = 0;
  }
}

// ---- Step 8: the counting thunks' report ----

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

// ---- Step 9: game-thread time and hitches ----

static void NoteGameThreadTime(uint32_t frame, uint64_t now) {
  if (gPacing.lastSwapEnd == 0) return;
  uint64_t t = now - gPacing.lastSwapEnd;
  gPacing.gameThreadTime += t;
  if (!IsHitch(t, gHostSettings.fpsLimit) || !TakeHitchLine(&gPacing.hitches, now)) return;
  LogMessage(kLogInfo,
             "hitch: frame %u game thread %.1f ms (%u draws, %u texture decodes this frame)",
             frame,
             (double)t / 10000.0,
             gDrawCallsThisFrame,
             gPacing.textureDecodesThisFrame);
  if (t >= kHitchStall) {
    char note[256] = "";
    if (gFrameReportSources.memoryNote != nullptr) gFrameReportSources.memoryNote(note, sizeof(note));
    LogMessage(kLogInfo, "    (a stall: %s)", note);
  }
}

// ---- Step 12: the start-up logos ----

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

// ---- Step 14: the limiter ----

static uint64_t HostClockReading(void*) { return HostClockNow(); }
// HostSleep rounds up to whole milliseconds, which would overshoot the deadline by up to one: the
// part under a millisecond is waited by yielding instead.
static void HostSleepFor(void*, uint64_t duration) {
  if (duration < 10000) {
    YieldThread();
  } else {
    HostSleep(duration);
  }
}

void WaitFrameDeadline(uint32_t fps) {
  WaitFrameDeadlineWith(&gPacing.deadline, fps, HostClockReading, HostSleepFor, nullptr);
}

// ---- Step 16: the statistics lines ----

static double Ms(uint64_t units) { return (double)units / 10000.0; }

static uint64_t TakeSum(std::atomic<uint64_t>& sum) { return sum.exchange(0, std::memory_order_relaxed); }
static uint32_t TakeCount(std::atomic<uint32_t>& count) { return count.exchange(0, std::memory_order_relaxed); }

static uint32_t ProbeProcessor() {
  uint64_t best = ~0ull;
  for (int run = 0; run < 3; run++) {
    uint64_t start = HostClockNow();
    RunProcessorProbe();
    uint64_t timing = HostClockNow() - start;
    if (timing < best) best = timing;
  }
  return ProcessorSpeedPercent(best, &gPacing.fastestProbe);
}

static void WriteStatistics(uint32_t frame) {
  if (gFrameReportSources.logPowerStatus != nullptr) gFrameReportSources.logPowerStatus();
  if (++gPacing.reportsWritten % kMemoryReportEvery == 0) LogMemoryReport("every minute");

  FrameStatistics& s = gFrameStatistics;
  uint32_t frames = frame - gPacing.framesAtReport;
  double f = frames == 0 ? 1.0 : (double)frames;
  uint32_t listsDrawn = TakeCount(s.listsDrawn);
  double lists = listsDrawn == 0 ? 1.0 : (double)listsDrawn;
  uint32_t dropped = gFrameHandOver.framesDropped.load(std::memory_order_relaxed);
  uint64_t finishing = TakeSum(s.renderFinishingJobs), total = TakeSum(s.renderTotal);
  uint64_t presenting = TakeSum(s.renderPresenting), headset = TakeSum(s.renderHeadset);
  uint64_t drawing = total - finishing - presenting - headset;
  if (finishing + presenting + headset > total) drawing = 0;
  LogMessage(kLogInfo,
             "d3d: %u frames presented (%u drawn, %u skipped), drawing %.2f ms/list",
             frame,
             listsDrawn,
             dropped - gPacing.droppedAtReport,
             Ms(drawing) / lists);
  LogMessage(kLogInfo,
             "    render thread per list: %.2f ms finishing vertex jobs, %.2f ms drawing, %.2f ms presenting "
             "(includes vsync waits)%s",
             Ms(finishing) / lists,
             Ms(drawing) / lists,
             Ms(presenting) / lists,
             "");
  if (headset != 0) {
    LogMessage(
        kLogInfo, "    the headset's picture: %.2f ms a list (copied from the graphics card)", Ms(headset) / lists);
  }
  LogMessage(kLogInfo,
             "    per frame: game thread %.2f ms (of which recording draws %.2f), swap+wait %.2f ms; vertex jobs "
             "%.2f ms; %.0f draws, %.0f verts (%.0f shader), %.0f tris, %.1f texture decodes",
             Ms(gPacing.gameThreadTime) / f,
             Ms(TakeSum(s.recordingTime)) / f,
             Ms(gPacing.swapWaitTime) / f,
             Ms(TakeSum(s.vertexJobTime)) / f,
             (double)gPacing.draws / f,
             (double)TakeSum(s.vertices) / f,
             (double)TakeSum(s.shaderVertices) / f,
             (double)TakeSum(s.triangles) / f,
             (double)gPacing.textureDecodes / f);
  ReportWideStatistics();
  char note[256] = "";
  if (gFrameReportSources.memoryNote != nullptr) gFrameReportSources.memoryNote(note, sizeof(note));
  LogMessage(kLogInfo, "    memory: %s; processor speed %u%% of the fastest seen", note, ProbeProcessor());
  if (gFrameReportSources.clockStalls != nullptr) {
    uint32_t stalls = 0;
    uint64_t removed = 0;
    gFrameReportSources.clockStalls(&stalls, &removed);
    if (stalls != gPacing.stallsAtReport) {
      uint32_t added = stalls - gPacing.stallsAtReport;
      LogMessage(kLogInfo,
                 "    game clock: %u stall%s of over 67 ms counted as 67 ms (%.0f ms left out so far)",
                 added,
                 added == 1 ? "" : "s",
                 Ms(removed));
      gPacing.stallsAtReport = stalls;
    }
  }
  // The kernel's counters only grow: what they gained since the last report is this report's.
  uint32_t sleeps[4] = {}, waits[4] = {};
  if (gFrameReportSources.sleepsAndWaits != nullptr) gFrameReportSources.sleepsAndWaits(sleeps, waits);
  uint32_t ds[4], dw[4];
  for (int i = 0; i < 4; i++) {
    ds[i] = sleeps[i] - gPacing.sleepsAtReport[i];
    dw[i] = waits[i] - gPacing.waitsAtReport[i];
    gPacing.sleepsAtReport[i] = sleeps[i];
    gPacing.waitsAtReport[i] = waits[i];
  }
  LogMessage(kLogInfo,
             "    sleeps: %u yield, %u <1ms, %u 1-10ms, %u >=10ms; timed waits: %u infinite, %u <1ms, %u 1-10ms, "
             "%u >=10ms",
             ds[0],
             ds[1],
             ds[2],
             ds[3],
             dw[0],
             dw[1],
             dw[2],
             dw[3]);

  gPacing.framesAtReport = frame;
  gPacing.droppedAtReport = dropped;
  gPacing.gameThreadTime = gPacing.swapWaitTime = 0;
  gPacing.draws = gPacing.textureDecodes = 0;
}

// ---- The frame end ----

uint32_t KW_STDCALL Swap(uint32_t flags) {
  uint32_t frame = CurrentFrameNumber();
  uint64_t now = HostClockNow();
  RunTimedOptions(now);
  ReportDirect3DCalls(frame);

  uint64_t swapStart = HostClockNow();
  NoteGameThreadTime(frame, swapStart);
  gPacing.draws += gDrawCallsThisFrame;

  uint32_t warn = 0;
  uint32_t refreshRate = gDisplayRefreshRate.load(std::memory_order_relaxed);
  PacingChoice pacing = ChoosePacing(gHostSettings.fpsLimit,
                                     refreshRate,
                                     gGpuRendererActive,
                                     gHostSettings.vsync != 0,
                                     &gPacing.lastWarnedLimit,
                                     &warn);
  if (warn) {
    LogMessage(kLogInfo,
               "frames: fps_limit %u is above the display's %u Hz with vsync on: paced by the display",
               gHostSettings.fpsLimit,
               refreshRate);
  }
  gPacing.displayPaced = pacing.displayPaced;
  gPresentInterval.store(pacing.presentInterval, std::memory_order_relaxed);

  // The game has no word of its own for a finished load: entering a round or the title screen is one.
  uint32_t state = GuestWord(GAME_STATE_WORD);
  if (state != gPacing.lastStateWord && (state == kRacingState || state == kTitleScreenState)) {
    gPacing.loadingEnded = 1;
  }
  gPacing.lastStateWord = state;
  if (gPacing.loadingEnded) {
    PrepareLoadedTextures(gTextureList.entries, gTextureList.count);
    gPacing.loadingEnded = 0;
  }

  SkipStartUpLogos();
  EndFrameAtPresent(gDevice.backBuffer, frame, pacing.displayPaced ? 0 : 1);
  WaitFrameDeadline(pacing.displayPaced ? pacing.rate + 4 : gHostSettings.fpsLimit);

  gFrameNumber.store(frame + 1, std::memory_order_relaxed);
  gDrawCallsThisFrame = 0;
  // Counted here, not with the draws: the textures of a finished load decode within the frame end.
  gPacing.textureDecodes += gPacing.textureDecodesThisFrame;
  gPacing.textureDecodesThisFrame = 0;
  now = HostClockNow();
  gPacing.swapWaitTime += now - swapStart;
  gPacing.lastSwapEnd = now;

  if (gPacing.reportStart == 0) {
    gPacing.reportStart = now;
    gPacing.framesAtReport = frame + 1;
  } else if (now - gPacing.reportStart >= kStatisticsInterval) {
    gPacing.reportStart = now;
    WriteStatistics(frame + 1);
  }
  return 0;
}
