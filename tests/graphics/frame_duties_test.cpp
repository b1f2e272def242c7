// The frame end's graphics duties over the real frame recording, with the test clock: the test stall,
// the HD textures' eviction, rescan and summary, the recent-menu-draw flag, and the present's drop
// rule with the dump window against a renderer held busy.
#include "graphics/frame_duties.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "game/game_addresses.h"
#include "graphics/d3d9/gpu_device.h"
#include "graphics/frame_recording.h"
#include "graphics/host_address.h"
#include "graphics/host_resource.h"
#include "graphics/textures/hd_texture_index.h"
#include "graphics/vertex/menu_drawings.h"
#include "graphics_fixture.h"
#include "render_thread_stand_in.h"
#include "runtime/host_options.h"
#include "runtime/platform.h"
#include "runtime/settings.h"
#include "runtime/string_routines.h"
#include "scratch_folders.h"
#include "test_platform.h"

namespace {

constexpr uint32_t kMiB = 1024 * 1024;

void ResetDuties() {
  gFrameDuties.stallStart = 0;
  gFrameDuties.previousState = 0;
  gFrameDuties.rescanRequested.store(0);
  gFrameDuties.menuDrawPrevious = 0;
  gFrameDuties.menuDrawRecent.store(0);
}

void ResetDumpWindow() {
  gFrameDumpWindow.first.store(0);
  gFrameDumpWindow.last.store(0);
  gFrameDumpWindow.pending.store(0);
  gFrameDumpWindow.taken = 0;
}

class FrameDutiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureRenderThreadIdle();
    ResetRecordingForTest();
    TakeExecutedFrames();
    TakeTestLog();
    ResetDuties();
    ResetDumpWindow();
    gHostOptions = {};
    gGpuRendererActive = 0;
  }
  void TearDown() override {
    HoldRenderThread(false);
    EnsureRenderThreadIdle();
    ResetDuties();
    ResetDumpWindow();
    gHostOptions = {};
    SetTestClock(0);
  }
};

TEST_F(FrameDutiesTest, TheTestStallComesOnceAtItsSecondsFromTheFirstFrameEnd) {
  gHostOptions.testStallSeconds = 3;
  const uint64_t start = 50000000;
  struct Step {
    uint64_t at;
    size_t lines;
  } steps[] = {
      {start, 0},             // the first frame end takes the origin
      {start + 29999999, 0},  // just short of 3 s
      {start + 30000000, 1},  // 3 s: the stall
      {start + 30000001, 0},  // once per run
      {start + 900000000, 0},
  };
  for (const Step& step : steps) {
    SetTestClock(step.at);
    RunTestStall();
    EXPECT_EQ(CountLogLines(TakeTestLog(), "INFO test: the game thread stops for 2 s"), step.lines) << step.at;
  }
  EXPECT_EQ(gHostOptions.testStallSeconds, 0u);
}

// Entries of 8 MiB of real pages, so that each free is checked against what was allocated.
struct HeldEntries {
  std::vector<HdTextureEntry> entries;
  HdTextureIndex index = {};
  explicit HeldEntries(const std::vector<int64_t>& lastUsed) {
    entries.resize(lastUsed.size());
    for (size_t i = 0; i < lastUsed.size(); i++) {
      HdTextureEntry& entry = entries[i];
      entry = {};
      entry.gameWidth = 16 + (uint32_t)i;
      entry.dataSize = 8 * kMiB;
      entry.lastUsedFrame = (uint32_t)lastUsed[i];
      // -1: an entry whose data is not in memory.
      if (lastUsed[i] != -1) {
        entry.data = AddressOf(PageAlloc(entry.dataSize));
        index.bytesHeld += entry.dataSize;
      }
    }
    index.entries = entries.data();
    index.capacity = index.count = (uint32_t)entries.size();
  }
  ~HeldEntries() {
    for (HdTextureEntry& entry : entries) PageFree(AtAddress<void>(entry.data), entry.dataSize);
  }
  std::vector<size_t> Freed(const std::vector<uint32_t>& before) const {
    std::vector<size_t> freed;
    for (size_t i = 0; i < entries.size(); i++) {
      if (before[i] != 0 && entries[i].data == 0) {
        EXPECT_FALSE(TestPageIsAllocated(AtAddress<void>(before[i]))) << "entry " << i;
        freed.push_back(i);
      }
    }
    return freed;
  }
  std::vector<uint32_t> Data() const {
    std::vector<uint32_t> data;
    for (const HdTextureEntry& entry : entries) data.push_back(entry.data);
    return data;
  }
};

TEST_F(FrameDutiesTest, EvictionFreesIdleEntriesInTableOrderDownTo160MiB) {
  // 26 entries, 25 of them held: 200 MiB. The frame number has wrapped to 100.
  const uint32_t now = 100;
  std::vector<int64_t> used = {
      (int64_t)(uint32_t)(now - 600),  // 0: used 600 frames ago, kept
      (int64_t)(uint32_t)(now - 601),  // 1: 601 frames ago (before the wrap), freed
      -1,                              // 2: nothing held
      now,                             // 3: in use
      (int64_t)(uint32_t)(now - 400),  // 4: before the wrap but recent, kept
  };
  while (used.size() < 26) used.push_back((int64_t)(uint32_t)(now - 5000));  // 5 on: long idle
  HeldEntries held(used);
  ASSERT_EQ(held.index.bytesHeld, 200 * kMiB);
  std::vector<uint32_t> before = held.Data();
  EvictHdTextures(&held.index, now);
  // 1, then 5 to 8: the walk stops as soon as no more than 160 MiB is held.
  EXPECT_EQ(held.Freed(before), (std::vector<size_t>{1, 5, 6, 7, 8}));
  EXPECT_EQ(held.index.bytesHeld, 160 * kMiB);
  EXPECT_EQ(held.index.count, 26u) << "entries stay in the index";

  // At 192 MiB or less nothing goes, however idle.
  HeldEntries some(std::vector<int64_t>(24, 0));
  ASSERT_EQ(some.index.bytesHeld, 192 * kMiB);
  std::vector<uint32_t> kept = some.Data();
  EvictHdTextures(&some.index, 100000);
  EXPECT_TRUE(some.Freed(kept).empty());
}

void WriteFiles(const std::string& folder, const std::vector<std::string>& names) {
  for (const std::string& name : names) std::ofstream(folder + "/" + name) << "x";
}

// Enters state 16 from 8 once, as the game's screens do.
void EnterRescanState() {
  RescanHdTexturesOnEntering(8);
  SummariseHdTexturesOnEntering(8);
  RescanHdTexturesOnEntering(16);
  SummariseHdTexturesOnEntering(16);
}

TEST_F(FrameDutiesTest, RescanAddsOnlyNewLooseFilesWhenAskedOnEnteringState16) {
  std::string folder = ScratchFolder("hd-rescan");
  WriteFiles(folder, {"16x16_0000abcd.kwt", "32x8_deadbeef.KWT", "readme.txt", "16x16_0000ABCD.kwt", "7x7_1.kwt"});
  int32_t savedHd = gHostSettings.hdTextures;
  gHostSettings.hdTextures = 1;
  StrCopyBounded(gHdFolder, folder.c_str(), sizeof(gHdFolder));
  // The start-up index holds one of the files already, in its sorted part.
  std::vector<HdTextureEntry> table(64);
  BeginHdTextureIndex(&gHdTextureIndex, table.data(), (uint32_t)table.size());
  AppendHdEntry(&gHdTextureIndex, 32, 8, 0xdeadbeef, 0, 0, 0);
  AppendHdEntry(&gHdTextureIndex, 4, 4, 0x11111111, 0, 0, 0);
  FinishHdTextureIndex(&gHdTextureIndex);

  EnterRescanState();
  EXPECT_TRUE(TakeTestLog().empty()) << "no rescan without a request";

  gFrameDuties.rescanRequested.store(1);
  RescanHdTexturesOnEntering(16);  // staying in 16 is no entering
  EXPECT_TRUE(TakeTestLog().empty());
  EXPECT_EQ(gFrameDuties.rescanRequested.load(), 1u);

  EnterRescanState();
  EXPECT_EQ(TakeTestLog(), (std::vector<std::string>{"INFO render: 1 new HD textures found (3 in all)"}));
  EXPECT_EQ(gFrameDuties.rescanRequested.load(), 0u);
  HdTextureEntry& added = gHdTextureIndex.entries[2];
  EXPECT_EQ(added.gameWidth, 16u);
  EXPECT_EQ(added.gameHeight, 16u);
  EXPECT_EQ(added.contentHash, 0xabcdu);
  EXPECT_EQ(added.packIndex, (uint32_t)kHdNoPack);
  EXPECT_EQ(FindHdTexture(&gHdTextureIndex, 16, 16, 0xabcd), 2);
  EXPECT_EQ(gHdTextureIndex.present, 1u);

  gFrameDuties.rescanRequested.store(1);
  EnterRescanState();
  EXPECT_EQ(TakeTestLog(), (std::vector<std::string>{"INFO render: 0 new HD textures found (3 in all)"}));

  WriteFiles(folder, {"64x64_00000001.kwt"});
  gFrameDuties.rescanRequested.store(1);
  EnterRescanState();
  EXPECT_EQ(TakeTestLog(), (std::vector<std::string>{"INFO render: 1 new HD textures found (4 in all)"}));

  // With hd_textures off the request is used up and nothing is read.
  gHostSettings.hdTextures = 0;
  WriteFiles(folder, {"64x64_00000002.kwt"});
  gFrameDuties.rescanRequested.store(1);
  EnterRescanState();
  EXPECT_TRUE(TakeTestLog().empty());
  EXPECT_EQ(gFrameDuties.rescanRequested.load(), 0u);
  EXPECT_EQ(gHdTextureIndex.count, 4u);

  // A folder that is gone cannot be listed: no line, not even of 0 new ones.
  gHostSettings.hdTextures = 1;
  StrCopyBounded(gHdFolder, (folder + "/gone").c_str(), sizeof(gHdFolder));
  gFrameDuties.rescanRequested.store(1);
  EnterRescanState();
  EXPECT_TRUE(TakeTestLog().empty());
  EXPECT_EQ(gHdTextureIndex.count, 4u);

  gHostSettings.hdTextures = savedHd;
  gHdTextureIndex = {};
  gHdFolder[0] = 0;
}

TEST_F(FrameDutiesTest, ARescanWithoutATableMakesOneOf8192AndStopsThere) {
  std::string folder = ScratchFolder("hd-rescan-many");
  std::vector<std::string> names;
  for (uint32_t i = 0; i < 8200; i++) {
    char name[32];
    StrFormat(name, sizeof(name), "%ux4_%08x.kwt", 8 + i, i);
    names.push_back(name);
  }
  WriteFiles(folder, names);
  HdTextureIndex index = {};
  EXPECT_EQ(RescanHdTextureFolder(&index, folder.c_str()), 8192);
  EXPECT_EQ(index.capacity, 8192u);
  EXPECT_EQ(index.count, 8192u);
  EXPECT_EQ(index.sortedCount, 0u);
  EXPECT_EQ(RescanHdTextureFolder(&index, folder.c_str()), 0) << "full: nothing more";
  PageFree(index.entries, 8192 * sizeof(HdTextureEntry));
}

TEST_F(FrameDutiesTest, TheSummaryOnEnteringState32NamesTheRendererThatIgnoresThem) {
  std::vector<HdTextureEntry> table(4);
  gHdTextureIndex = {};
  gHdTextureIndex.entries = table.data();
  gHdTextureIndex.capacity = 4;
  gHdTextureIndex.count = 2;
  gHdTextureIndex.readCount = 1;
  gHdTextureIndex.bytesHeld = 3 * kMiB + 300 * 1024;  // 3.29 MB
  struct Case {
    uint32_t gpu, testHd;
    const char* line;
  } cases[] = {
      {0, 0, "INFO render: 1 HD textures read so far (3.3 MB held) (not used: software renderer)"},
      {1, 0, "INFO render: 1 HD textures read so far (3.3 MB held)"},
      {0, 1, "INFO render: 1 HD textures read so far (3.3 MB held)"},
  };
  for (const Case& c : cases) {
    gGpuRendererActive = c.gpu;
    gHostOptions.testHd = c.testHd;
    SummariseHdTexturesOnEntering(16);
    SummariseHdTexturesOnEntering(32);
    SummariseHdTexturesOnEntering(32);  // staying is no entering
    EXPECT_EQ(TakeTestLog(), (std::vector<std::string>{c.line}));
  }
  gHdTextureIndex.count = 0;
  SummariseHdTexturesOnEntering(16);
  SummariseHdTexturesOnEntering(32);
  EXPECT_TRUE(TakeTestLog().empty()) << "an empty index says nothing";
  gGpuRendererActive = 0;
  gHdTextureIndex = {};
}

TEST_F(FrameDutiesTest, TheRecentMenuDrawFlagHoldsForTheFrameAfter) {
  // The frames' own flags, and what the controllers read after each frame end.
  const uint32_t seen[] = {1, 0, 0, 1, 1, 0, 0};
  const uint32_t recent[] = {1, 1, 0, 1, 1, 1, 0};
  for (size_t i = 0; i < sizeof(seen) / sizeof(seen[0]); i++) {
    gMenuDrawingFrames.menuDrawSeen.store(seen[i]);
    ShiftRecentMenuDraw();
    EXPECT_EQ(gFrameDuties.menuDrawRecent.load(), recent[i]) << "frame " << i;
    EXPECT_EQ(gMenuDrawingFrames.menuDrawSeen.load(), 0u);
  }
}

// The frames --dump writes are never dropped, the others are while the renderer is busy.
TEST_F(FrameDutiesTest, FramesToDumpAreNeverDroppedAndOthersMayBe) {
  HostResource* target = MakeTestResource(kResourceSurface, 64, 48, 0x1E);
  FakeGuestMemory memory;
  gHostOptions.dumpEvery = 10;
  gHostOptions.dumpFrames = 1;
  gHostOptions.dumpFramesFirst = 100;
  gHostOptions.dumpFramesLast = 200;
  gHostOptions.debugFrame = 300;
  struct Case {
    uint32_t frame;
    bool dropped;
  } cases[] = {{90, true},
               {99, true},
               {100, false},
               {105, true},
               {110, false},
               {190, false},
               {200, false},
               {201, true},
               {210, true},
               {299, true},
               {300, false},
               {315, true},
               {330, false},
               {390, false},
               {420, true},
               {450, true}};
  for (const Case& c : cases) {
    HoldRenderThread(true);
    AppendRenderCommand(kCmdPresent, sizeof(CmdPresentPayload));
    HandOverFrame(0, 0);
    ASSERT_TRUE(RenderThreadBusy());
    uint32_t dropped = gFrameHandOver.framesDropped.load();
    // A frame kept waits for the renderer, so it goes on a thread of its own until the renderer is let go.
    std::thread present([&] { PresentAndHandOver(target, c.frame, 1); });
    if (c.dropped) present.join();
    HoldRenderThread(false);
    if (!c.dropped) present.join();
    EnsureRenderThreadIdle();
    EXPECT_EQ(gFrameHandOver.framesDropped.load() - dropped, c.dropped ? 1u : 0u) << "frame " << c.frame;
    std::vector<ExecutedFrame> executed = TakeExecutedFrames();
    EXPECT_EQ(executed.size(), c.dropped ? 1u : 2u) << "frame " << c.frame;
    ResetRecordingForTest();
  }
  FreeTestResource(target);
}

TEST_F(FrameDutiesTest, ARelativeWindowIsFixedAtTheFirstFrameEndOfARound) {
  FakeGuestMemory memory;
  gHostOptions.dumpEvery = 5;
  gHostOptions.dumpFrames = 1;
  gHostOptions.dumpFramesRelative = 1;
  gHostOptions.dumpFramesFirst = 10;
  gHostOptions.dumpFramesLast = 20;
  memory.Word(GAME_STATE_WORD) = 8;
  FixFrameDumpWindow(40);
  EXPECT_FALSE(FrameDumpDue(50)) << "nothing before the origin is known";
  memory.Word(GAME_STATE_WORD) = 0x20;
  FixFrameDumpWindow(1000);
  FixFrameDumpWindow(1001);  // once
  EXPECT_EQ(TakeTestLog(), (std::vector<std::string>{"INFO dump: frames 1010-1020"}));
  std::vector<uint32_t> due;
  for (uint32_t frame = 1000; frame <= 1030; frame++) {
    if (FrameDumpDue(frame)) due.push_back(frame);
  }
  EXPECT_EQ(due, (std::vector<uint32_t>{1010, 1015, 1020}));
}

// The render thread asks about the frame before while the game thread fixes the window at the next
// frame end: it must see the empty window or the fixed one, never the old first with the new last.
TEST_F(FrameDutiesTest, TheRenderThreadNeverSeesHalfAFixedWindow) {
  FakeGuestMemory memory;
  gHostOptions.dumpEvery = 1;
  gHostOptions.dumpFrames = 1;
  gHostOptions.dumpFramesRelative = 1;
  gHostOptions.dumpFramesFirst = 0;
  gHostOptions.dumpFramesLast = 50;
  std::atomic<uint32_t> origin{0};  // 0: the reader waits; ~0: it ends
  std::atomic<uint32_t> reading{0};
  std::atomic<uint32_t> stop{0};
  std::atomic<uint32_t> wrong{0};
  std::thread reader([&] {
    for (;;) {
      uint32_t frame = origin.load();
      if (frame == ~0u) return;
      if (frame == 0) {
        YieldThread();
        continue;
      }
      reading.store(1);
      while (stop.load() == 0) {
        if (FrameDumpDue(frame - 1)) wrong.fetch_add(1);
      }
      origin.store(0);
      stop.store(0);
      reading.store(0);
    }
  });
  for (uint32_t i = 0; i < 20000 && wrong.load() == 0; i++) {
    // The options taken again outside a round: the window empty and pending.
    gFrameDumpWindow.taken = 0;
    memory.Word(GAME_STATE_WORD) = 8;
    FixFrameDumpWindow(1000 + i);
    memory.Word(GAME_STATE_WORD) = 0x20;
    origin.store(1000 + i);
    while (reading.load() == 0) YieldThread();
    FixFrameDumpWindow(1000 + i);
    stop.store(1);
    while (reading.load() != 0) YieldThread();
  }
  origin.store(~0u);
  reader.join();
  EXPECT_EQ(wrong.load(), 0u) << "a frame before the origin was due";
  TakeTestLog();
}

}  // namespace
