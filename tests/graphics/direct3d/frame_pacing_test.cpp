// The frame end's pacing rules natively: the decision table, the limiter against a clock and a sleep
// of the test's own, and the hitch lines' limit; and the frame end itself on a block that stands for
// the game's memory, with the test clock.
#include <gtest/gtest.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "game/game_addresses.h"
#include "graphics/direct3d/frame_pacing.h"
#include "graphics/direct3d/frame_pacing_rules.h"
#include "graphics/frame_recording.h"
#include "graphics/host_resource.h"
#include "graphics_fixture.h"
#include "render_thread_stand_in.h"
#include "runtime/host_options.h"
#include "runtime/settings.h"
#include "test_platform.h"

namespace {

TEST(FramePacing, WhoPacesTheFrameRate) {
  struct Case {
    const char* what;
    uint32_t limit, refresh, gpu, vsync;
    PacingChoice expected;
    uint32_t warn;
  };
  const Case cases[] = {
      {"60 on 60 Hz: the display paces, the limiter aims at 64", 60, 60, 1, 1, {1, 1, 60, 0}, 0},
      {"30 on 60 Hz: every second refresh", 30, 60, 1, 1, {1, 2, 30, 0}, 0},
      {"60 on 144 Hz: divider 2, but 2 x 61 < 144: the limiter alone", 60, 144, 1, 1, {0, 1, 60, 0}, 0},
      {"120 on 60 Hz with vsync: the display's rate", 120, 60, 1, 1, {1, 1, 60, 1}, 1},
      {"no limit", 0, 60, 1, 1, {0, 1, 0, 0}, 0},
      {"a display of 29 Hz or less", 60, 29, 1, 1, {0, 1, 60, 0}, 0},
      {"the software renderer", 60, 60, 0, 1, {0, 1, 60, 0}, 0},
      {"vsync off", 60, 60, 1, 0, {0, 1, 60, 0}, 0},
      {"an unknown refresh rate", 60, 0, 1, 1, {0, 1, 60, 0}, 0},
      {"144 on 144 Hz", 144, 144, 1, 1, {1, 1, 144, 0}, 0},
      {"a divider of 5 is too many refreshes", 30, 144, 1, 1, {0, 1, 30, 0}, 0},
      {"63 on 60 Hz, within a twentieth: no warning, the limiter paces", 63, 60, 1, 1, {0, 1, 63, 0}, 0},
  };
  for (const Case& c : cases) {
    uint32_t lastWarned = 0, warn = 9;
    PacingChoice got = ChoosePacing(c.limit, c.refresh, c.gpu, c.vsync, &lastWarned, &warn);
    EXPECT_EQ(got.displayPaced, c.expected.displayPaced) << c.what;
    EXPECT_EQ(got.presentInterval, c.expected.presentInterval) << c.what;
    EXPECT_EQ(got.rate, c.expected.rate) << c.what;
    EXPECT_EQ(got.aboveDisplay, c.expected.aboveDisplay) << c.what;
    EXPECT_EQ(warn, c.warn) << c.what;
  }
  // The warning comes once per limit: again only after another limit was warned about.
  uint32_t lastWarned = 0, warn = 0;
  std::vector<uint32_t> warnings;
  for (uint32_t limit : {120u, 120u, 60u, 120u, 240u, 240u, 120u}) {
    ChoosePacing(limit, 60, 1, 1, &lastWarned, &warn);
    warnings.push_back(warn);
  }
  EXPECT_EQ(warnings, (std::vector<uint32_t>{1, 0, 0, 0, 1, 0, 1}));
}

// A clock that moves only when the limiter sleeps (or when the test moves it), and the sleeps asked.
struct FakeTime {
  uint64_t now = 1000000000;
  std::vector<uint64_t> sleeps;
  static uint64_t Clock(void* context) { return ((FakeTime*)context)->now; }
  static void Sleep(void* context, uint64_t duration) {
    auto* time = (FakeTime*)context;
    time->sleeps.push_back(duration);
    time->now += duration;
  }
};

TEST(FramePacing, TheLimiterSleepsInShrinkingStepsToTheDeadline) {
  FakeTime time;
  uint64_t deadline = 0;
  WaitFrameDeadlineWith(&deadline, 60, FakeTime::Clock, FakeTime::Sleep, &time);
  // The first deadline is a period from now: to 1 ms short of it, then half of the 1 ms, then the rest.
  EXPECT_EQ(deadline, 1000000000u + 166666);
  EXPECT_EQ(time.sleeps, (std::vector<uint64_t>{156666, 5000, 5000}));
  EXPECT_EQ(time.now, deadline);

  // A frame that took 10 ms of its 16.7: the deadline moves by one period, not from now.
  time.sleeps.clear();
  time.now += 100000;
  WaitFrameDeadlineWith(&deadline, 60, FakeTime::Clock, FakeTime::Sleep, &time);
  EXPECT_EQ(deadline, 1000000000u + 2 * 166666);
  EXPECT_EQ(time.sleeps.front(), 56666u);

  // Late by less than four periods: no wait, and the next deadline still follows the old one.
  time.sleeps.clear();
  time.now = deadline + 3 * 166666;
  WaitFrameDeadlineWith(&deadline, 60, FakeTime::Clock, FakeTime::Sleep, &time);
  EXPECT_TRUE(time.sleeps.empty());
  EXPECT_EQ(deadline, 1000000000u + 3 * 166666);

  // More than four periods behind: the deadline restarts from now instead of running frames back to back.
  time.now = deadline + 4 * 166666 + 1;
  uint64_t restart = time.now;
  WaitFrameDeadlineWith(&deadline, 60, FakeTime::Clock, FakeTime::Sleep, &time);
  EXPECT_EQ(deadline, restart + 166666);
  EXPECT_EQ(time.now, deadline);

  // No limit: no wait at all, and the deadline stays.
  time.sleeps.clear();
  uint64_t kept = deadline;
  WaitFrameDeadlineWith(&deadline, 0, FakeTime::Clock, FakeTime::Sleep, &time);
  EXPECT_TRUE(time.sleeps.empty());
  EXPECT_EQ(deadline, kept);
}

TEST(FramePacing, HitchesAndTheirLinesPerWindow) {
  struct Case {
    uint64_t t;
    uint32_t limit;
    int hitch;
  };
  const Case cases[] = {
      {400000, 60, 0},   // 40 ms is not above the minimum
      {400001, 60, 1},   // above 40 ms and twice the 16.7 ms floor
      {400001, 10, 0},   // at 10 fps twice the period is 200 ms
      {2000001, 10, 1},  //
      {400001, 0, 1},    // no limit: the 60 fps floor
      {400001, 144, 1},  // a faster limit keeps the floor
  };
  for (const Case& c : cases) EXPECT_EQ(IsHitch(c.t, c.limit), c.hitch) << c.t << " at " << c.limit;

  HitchWindow window = {};
  uint64_t now = 1000;
  uint32_t written = 0;
  for (int i = 0; i < 41; i++) written += TakeHitchLine(&window, now + i * 1000);
  EXPECT_EQ(written, 40u) << "the 41st hitch in five seconds writes nothing";
  EXPECT_EQ(TakeHitchLine(&window, now + kHitchWindowLength - 1), 0);
  EXPECT_EQ(TakeHitchLine(&window, now + kHitchWindowLength), 1) << "a new window counts from 0";
}

TEST(FramePacing, ProcessorSpeedAgainstTheFastestSeen) {
  uint64_t fastest = 0;
  EXPECT_EQ(ProcessorSpeedPercent(200, &fastest), 100u);
  EXPECT_EQ(ProcessorSpeedPercent(400, &fastest), 50u);
  EXPECT_EQ(ProcessorSpeedPercent(100, &fastest), 100u) << "a faster run becomes the fastest";
  EXPECT_EQ(ProcessorSpeedPercent(300, &fastest), 33u);
  EXPECT_EQ(ProcessorSpeedPercent(0, &fastest), 100u);
  EXPECT_EQ(fastest, 100u);
}

// The statistics count every decode between two reports, the load's preparation at the frame end
// among them.
TEST(FrameEnd, TheStatisticsCountTheDecodesOfALoad) {
  FakeGuestMemory memory;
  ResetRecordingForTest();
  ResetFramePacingForTest();
  gHostOptions = {};
  gHostSettings.fpsLimit = 0;  // the test clock stands still: the limiter would wait for ever
  HostResource* texture = MakeTestResource(kResourceTexture, 4, 4, 6);
  AddToTextureList(texture);
  uint64_t start = 1000000000;
  SetTestClock(start);
  memory.Word(GAME_STATE_WORD) = 2;
  Swap(0);  // starts the report's clock
  memory.Word(GAME_STATE_WORD) = 0x20;
  Swap(0);  // a round has loaded: its textures are prepared
  SetTestClock(start + kStatisticsInterval);
  TakeTestLog();
  Swap(0);
  std::vector<std::string> log = TakeTestLog();
  std::string perFrame;
  for (const std::string& line : log) {
    if (line.rfind("INFO     per frame: ", 0) == 0) perFrame = line;
  }
  // Two frames since the clock started, one decode between them.
  EXPECT_NE(perFrame.find(", 0.5 texture decodes"), std::string::npos) << perFrame;

  // The last frame handed over must be done before the program's exit takes the stand-in's list.
  EnsureRenderThreadIdle();
  RemoveFromTextureList(texture);
  FreeTestResource(texture);
  ResetFramePacingForTest();
  gHostSettings = kSettingsStart;
}

}  // namespace
