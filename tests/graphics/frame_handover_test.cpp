// The hand-over between the recording thread and the render thread, on whichever global lock the
// program links: the test platform's, or the real one under Wine.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <regex>
#include <thread>
#include <vector>

#include "graphics/frame_recording.h"
#include "graphics_fixture.h"
#include "render_thread_stand_in.h"
#include "runtime/platform.h"
#if defined(KW_TEST_PLATFORM)
#include "test_platform.h"
#endif

namespace {

class FrameHandOverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureRenderThreadIdle();
    ResetRecordingForTest();
    TakeExecutedFrames();
  }
  void TearDown() override {
    HoldRenderThread(false);
    EnsureRenderThreadIdle();
  }
  // The renderer is held busy with a frame of its own.
  static void MakeRendererBusy() {
    HoldRenderThread(true);
    AppendRenderCommand(kCmdPresent, sizeof(CmdPresentPayload));
    HandOverFrame(0, 0);
    ASSERT_TRUE(RenderThreadBusy());
  }
};

}  // namespace

static void SleepMilliseconds(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

TEST_F(FrameHandOverTest, DropRuleAndWaiting) {
  struct Case {
    uint32_t wait, allowDrop;
    bool busy, dropped;
  };
  const Case cases[] = {
      {0, 1, true, true},    // only this one drops
      {0, 1, false, false},  // the renderer is free
      {0, 0, true, false},   // dropping not allowed: waits for the renderer, then publishes
      {1, 1, true, false},   // waiting wins over dropping
      {1, 0, false, false},  // publishes and waits until the frame is drawn
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "wait " << c.wait << " allowDrop " << c.allowDrop << " busy " << c.busy);
    EnsureRenderThreadIdle();
    ResetRecordingForTest();
    if (c.busy) MakeRendererBusy();
    uint32_t index = gRecordingIndex;
    RecordedFrame* frame = FrameBeingRecorded();
    AppendRenderCommand(kCmdClear, sizeof(CmdClearPayload));
    DrawRecord* draw = AddTestDraw(frame, kDrawQueued);
    frame->rangeBegin[1] = 8;
    frame->rangeEnd[1] = 16;
    uint32_t counter = gFrameHandOver.frameCounter;

    std::thread releaser;
    if (c.busy && !c.dropped)
      releaser = std::thread([] {
        SleepMilliseconds(30);
        HoldRenderThread(false);
      });
    HandOverFrame(c.wait, c.allowDrop);
    if (releaser.joinable()) releaser.join();

    if (c.dropped) {
      EXPECT_EQ(gRecordingIndex, index);
      EXPECT_EQ(frame->used, 0u);
      EXPECT_EQ(frame->drawCount, 0u);
      EXPECT_EQ(draw->claim.load(), (uint32_t)kDrawDone);
      EXPECT_EQ(frame->rangeBegin[1], 0u);
      EXPECT_EQ(frame->rangeEnd[1], 0u);
      EXPECT_EQ(gFrameHandOver.framesDropped.load(), 1u);
      EXPECT_EQ(gFrameHandOver.frameCounter, counter);
    } else {
      EXPECT_NE(gRecordingIndex, index);
      EXPECT_EQ(frame->frameNumber, counter + 1);
      EXPECT_EQ(gFrameHandOver.framesDropped.load(), 0u);
      RecordedFrame* next = FrameBeingRecorded();
      EXPECT_EQ(next->used, 0u);
      EXPECT_EQ(next->drawCount, 0u);
    }
    if (c.wait) {
      GlobalLockEnter();
      EXPECT_EQ(gFrameHandOver.finishedFrameNumber, frame->frameNumber);
      EXPECT_EQ(gFrameHandOver.rendererBusy, 0u);
      GlobalLockLeave();
    }
    HoldRenderThread(false);
  }
}

TEST_F(FrameHandOverTest, DroppedFrameKeepsItsFreeAndUploadCommands) {
  MakeRendererBusy();
  RecordedFrame* frame = FrameBeingRecorded();
  AppendRenderCommand(kCmdDrawState, sizeof(CmdDrawStatePayload));
  AppendRenderCommand(kCmdBlank, 0);  // a record of its header alone: the walk goes on past it
  ((CmdFreeGuestMemoryPayload*)AppendRenderCommand(kCmdFreeGuestMemory, 4))->address = 0x1234000;
  AppendRenderCommand(kCmdTriangle, sizeof(CmdTrianglePayload));
  auto* upload = (CmdUploadTexturesHeader*)AppendRenderCommand(kCmdUploadTextures, 4 + sizeof(TextureStage));
  upload->count = 1;
  ((TextureStage*)(upload + 1))->key = 0xABCD;
  AppendRenderCommand(kCmdClear, sizeof(CmdClearPayload));
  ((CmdFreeGuestMemoryPayload*)AppendRenderCommand(kCmdFreeGuestMemory, 4))->address = 0x5678000;

  HandOverFrame(0, 1);
  ASSERT_EQ(gFrameHandOver.framesDropped.load(), 1u);
  ASSERT_EQ(CommandKinds(frame), (std::vector<uint32_t>{kCmdFreeGuestMemory, kCmdUploadTextures, kCmdFreeGuestMemory}));
  EXPECT_EQ(frame->used, 12u + 136u + 12u);
  EXPECT_EQ(((CmdFreeGuestMemoryPayload*)(frame->commands + 8))->address, 0x1234000u);
  auto* kept = (CmdUploadTexturesHeader*)(frame->commands + 12 + 8);
  EXPECT_EQ(kept->count, 1u);
  EXPECT_EQ(((TextureStage*)(kept + 1))->key, 0xABCDu);
  EXPECT_EQ(((CmdFreeGuestMemoryPayload*)(frame->commands + 148 + 8))->address, 0x5678000u);

  // The renderer hears of them with the next frame that is published.
  HoldRenderThread(false);
  AppendRenderCommand(kCmdPresent, sizeof(CmdPresentPayload));
  HandOverFrame(1, 0);
  std::vector<ExecutedFrame> executed = TakeExecutedFrames();
  ASSERT_EQ(executed.size(), 2u);
  EXPECT_EQ(executed[1].kinds,
            (std::vector<uint32_t>{kCmdFreeGuestMemory, kCmdUploadTextures, kCmdFreeGuestMemory, kCmdPresent}));
}

TEST_F(FrameHandOverTest, DiscardWaitsForTheThreadThatHoldsAClaim) {
  RecordedFrame* frame = FrameBeingRecorded();
  DrawRecord* queued = AddTestDraw(frame, kDrawQueued);
  DrawRecord* claimed = AddTestDraw(frame, kDrawClaimed);
  DrawRecord* done = AddTestDraw(frame, kDrawDone);
  std::atomic<bool> workerFinished{false};
  std::thread worker([&] {
    SleepMilliseconds(40);
    workerFinished.store(true);
    claimed->claim.store(kDrawDone);
  });
  DiscardFrameDraws(frame);
  EXPECT_TRUE(workerFinished.load()) << "the discard returned while another thread still processed a draw";
  worker.join();
  EXPECT_EQ(queued->claim.load(), (uint32_t)kDrawDone);
  EXPECT_EQ(done->claim.load(), (uint32_t)kDrawDone);
  EXPECT_EQ(frame->drawCount, 0u);
}

TEST_F(FrameHandOverTest, FreeGuestMemoryBeforeAndAfterTheRenderThreadStarts) {
  const uint32_t kBytes = 64 * 1024;
  // Before the first hand-over the pages go at once.
  gFrameHandOver.renderThreadStarted.store(0);
  void* early = PageAlloc(kBytes);
  uint32_t kilobytes = PageAllocatedKilobytes();
  FreeGuestMemory(early, kBytes);
  EXPECT_EQ(PageAllocatedKilobytes(), kilobytes - 64);
  gFrameHandOver.renderThreadStarted.store(1);

  // Afterwards they wait until the renderer has finished the frame being recorded.
  void* late = PageAlloc(kBytes);
  uint32_t deferred = DeferredFreeCount();
  FreeGuestMemory(late, kBytes);
  EXPECT_EQ(DeferredFreeCount(), deferred + 1);
  // More than the list's first 1024 entries: the ones from before it grew must survive the growth.
  const uint32_t kMany = 1100;
  for (uint32_t i = 0; i < kMany; i++) FreeGuestMemory(PageAlloc(4096), 4096);
  EXPECT_EQ(DeferredFreeCount(), deferred + 1 + kMany);
  kilobytes = PageAllocatedKilobytes();  // the deferred list itself may have grown
  HoldRenderThread(true);
  HandOverFrame(0, 0);  // publishes that frame; the renderer has not drawn it
  EXPECT_EQ(PageAllocatedKilobytes(), kilobytes);
  HoldRenderThread(false);
  EnsureRenderThreadIdle();
  EXPECT_EQ(PageAllocatedKilobytes(), kilobytes) << "only a hand-over frees";
  HandOverFrame(0, 0);
  EXPECT_EQ(PageAllocatedKilobytes(), kilobytes - 64 - 4 * kMany);
  EXPECT_EQ(DeferredFreeCount(), deferred);
  FreeGuestMemory(nullptr, kBytes);
  EXPECT_EQ(DeferredFreeCount(), deferred);
}

#if defined(KW_TEST_PLATFORM)
TEST_F(FrameHandOverTest, ARefusedListOfDeferredFreesIsAFatalErrorThatNamesIt) {
  // Enough frees to outgrow the list whatever it holds already.
  std::vector<void*> pages(5000);
  for (void*& page : pages) page = PageAlloc(1);
  TakeTestLog();
  uint32_t before = DeferredFreeCount();
  gTestSwitches.refusePagesFrom = 1024 * 12;  // the first list: 1024 entries of 12 bytes
  std::atomic<size_t> passed{0};
  std::string text;
  EXPECT_TRUE(RunUntilFatalError(
      [&] {
        for (void* page : pages) {
          passed++;
          FreeGuestMemory(page, 1);
        }
      },
      &text));
  gTestSwitches = {};
  EXPECT_TRUE(std::regex_match(text, std::regex(R"(out of memory for the list of memory to free \(\d+ KB\))"))) << text;
  EXPECT_EQ(DeferredFreeCount(), before + passed.load() - 1) << "the refused one is not listed";
  // The list and the global lock are as they were: the entries listed so far still go.
  for (size_t i = passed.load() - 1; i < pages.size(); i++) PageFree(pages[i], 1);
}

TEST_F(FrameHandOverTest, ARenderThreadThatCannotStartIsAFatalError) {
  gFrameHandOver.renderThreadStarted.store(0);
  gTestSwitches.refuseThreads = 1;
  TakeTestLog();
  std::string text;
  EXPECT_TRUE(RunUntilFatalError([] { HandOverFrame(0, 1); }, &text));
  gTestSwitches = {};
  gFrameHandOver.renderThreadStarted.store(1);  // the stand-in still runs
  EXPECT_EQ(text, "could not start the render thread");
  std::vector<std::string> log = TakeTestLog();
  EXPECT_EQ(CountLogLines(log, "ERR  CreateThread failed, Windows error 8"), 1u);
}
#endif

TEST_F(FrameHandOverTest, ReadBackHandsOverOnlyOnceTheRendererRuns) {
  HostResource* surface = MakeTestResource(kResourceSurface, 64, 32, 18);
  gFrameHandOver.renderThreadStarted.store(0);
  RecordReadBack(surface);
  gFrameHandOver.renderThreadStarted.store(1);
  EXPECT_EQ(gFrameHandOver.frameCounter, 0u);
  EXPECT_EQ(CommandKinds(FrameBeingRecorded()), std::vector<uint32_t>{kCmdReadBack});
  auto* readBack = (CmdReadBackPayload*)(FrameBeingRecorded()->commands + 8);
  EXPECT_EQ(readBack->surfaceWidth, 64u);
  EXPECT_EQ(readBack->surfaceHeight, 32u);
  EXPECT_EQ(readBack->surfacePitch, 256u);
  EXPECT_EQ(readBack->surfaceFormat, 18u);

  // Now the read-back returns only after the renderer drew everything up to it.
  uint32_t index = gRecordingIndex;
  RecordReadBack(surface);
  EXPECT_NE(gRecordingIndex, index);
  std::vector<ExecutedFrame> executed = TakeExecutedFrames();
  ASSERT_EQ(executed.size(), 1u);
  EXPECT_EQ(executed[0].frameNumber, 1u);
  EXPECT_EQ(executed[0].kinds, (std::vector<uint32_t>{kCmdReadBack, kCmdReadBack}));
  GlobalLockEnter();
  EXPECT_EQ(gFrameHandOver.finishedFrameNumber, 1u);
  GlobalLockLeave();
  FreeTestResource(surface);
}

#if defined(KW_TEST_PLATFORM)
TEST_F(FrameHandOverTest, DropDiscardsOutsideTheGlobalLock) {
  MakeRendererBusy();
  RecordedFrame* frame = FrameBeingRecorded();
  DrawRecord* claimed = AddTestDraw(frame, kDrawClaimed);
  std::thread worker([&] {
    SleepMilliseconds(20);
    claimed->claim.store(kDrawDone);
  });
  uint32_t yields = TestYieldCount();
  uint32_t underLock = TestYieldsUnderGlobalLock();
  HandOverFrame(0, 1);
  worker.join();
  EXPECT_GT(TestYieldCount(), yields) << "the discard waited for the worker";
  EXPECT_EQ(TestYieldsUnderGlobalLock(), underLock) << "and did so without the global lock";
}

TEST_F(FrameHandOverTest, HandOverReportsTheDrawMemory) {
  AddTestDraw(FrameBeingRecorded(), kDrawDone);
  AddTestDraw(FrameBeingRecorded(), kDrawDone);
  ASSERT_NE(DrawStorageAlloc(ArenaOfFrame(FrameBeingRecorded()), 100), nullptr);
  HandOverFrame(1, 0);
  EXPECT_EQ(TestMemoryFigure(kFigureDrawSlots), 2u);
  EXPECT_EQ(TestMemoryFigure(kFigureDrawSlotMegabytes), 4u);  // the 4 MB committed; the records are 5 KB
}
#endif
