// The real render thread on the platform stand-in, started by the first hand-over with three bands:
// each frame's clear drawn, its picture presented and counted, the frames --dump asks for written
// as raw pixels, and the frame end's present with its drop rule and the frames that are never dropped.
// One render thread per process: the cases run in order on the same one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "graphics/draw_state.h"
#include "graphics/frame_duties.h"
#include "graphics/frame_recording.h"
#include "graphics/host_resource.h"
#include "graphics/software/render_frame_steps.h"
#include "graphics/software/render_statistics.h"
#include "runtime/host_options.h"
#include "scratch_folders.h"
#include "test_platform.h"

namespace {

// Three 16-row strips, one for each band.
enum : uint32_t { kWidth = 40, kHeight = 48, kPitch = kWidth * 4 + 8 };

// The record keeps the address of the pixels in 32 bits, so both blocks come from PageAlloc. A row
// is 40 * 4 + 8 = 168 bytes, which leaves 8 bytes after the last pixel that are not part of the
// picture and catch code that takes the width for the pitch.
struct BackBuffer {
  HostResource* resource;
  uint32_t* pixels;
  BackBuffer() {
    resource = (HostResource*)PageAlloc(sizeof(HostResource));
    pixels = (uint32_t*)PageAlloc(kPitch * kHeight);
    resource->dataAddress = (uint32_t)(uintptr_t)pixels;
    resource->width = kWidth;
    resource->height = kHeight;
    resource->pitches[0] = kPitch;
    resource->format = 18;
  }
};

// Built on the first call and kept for the whole process, so the address compared with a presented
// picture stays the same from case to case.
BackBuffer& Buffer() {
  static BackBuffer buffer;
  return buffer;
}

// Has to come before the hand-over of the frame it belongs to, as it appends to the frame being
// recorded. The memset leaves area[0] and area[1] at 0, so the area runs from 0,0 to 40,48 and
// covers the whole picture.
void RecordClearOfColour(uint32_t colour) {
  CmdClearPayload* clear = (CmdClearPayload*)AppendRenderCommand(kCmdClear, sizeof(CmdClearPayload));
  memset(clear, 0, sizeof *clear);
  clear->targetData = Buffer().resource->dataAddress;
  clear->targetPitch = kPitch;
  clear->targetWidth = kWidth;
  clear->targetHeight = kHeight;
  clear->targetFormat = 18;
  clear->area[2] = kWidth;
  clear->area[3] = kHeight;
  clear->flags = 0xF0;
  clear->colour = colour;
}

// A file that can't be opened gives an empty string, which the caller reads as a frame that was
// not dumped.
std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// The flag is read under the global lock and again after each wake, since a wake alone doesn't say
// that the renderer has finished. Pixels, counters and pictures belong to the render thread until
// this returns.
void WaitUntilIdle() {
  GlobalLockEnter();
  while (gFrameHandOver.rendererBusy != 0) GlobalCondWait(-1);
  GlobalLockLeave();
}

class RenderThreadTest : public testing::Test {
 protected:
  // Runs before the first hand-over, because the options must be in place when the render thread
  // starts. The dumps are looked for in folder_, so the working directory moves there first.
  static void SetUpTestSuite() {
    GlobalLockInit();
    gHostOptions.renderThreads = 3;
    gHostOptions.dumpEvery = 2;
    gHostOptions.dumpFrames = 1;
    gHostOptions.dumpFramesFirst = 4;
    gHostOptions.dumpFramesLast = 6;
    folder_ = ScratchFolderForProgram("render-thread");
    ASSERT_EQ(chdir(folder_.c_str()), 0);
  }
  static std::string folder_;
};
std::string RenderThreadTest::folder_;

TEST_F(RenderThreadTest, FramesAreDrawnInBandsPresentedCountedAndDumped) {
  TakeTestLog();
  for (uint32_t frame = 1; frame <= 7; frame++) {
    // The frame number goes into the three colour bytes: frame 7 clears to 0xFF070707, so a single
    // byte of a dump tells which frame it holds.
    RecordClearOfColour(0xFF000000 | frame * 0x010101);
    // The loop doesn't wait for the renderer, yet seven pictures are expected: with 0 as the last
    // argument a busy renderer holds the hand-over up instead of losing the frame.
    PresentAndHandOver(Buffer().resource, frame, 0);
  }
  WaitUntilIdle();
  std::vector<TestPresentedPicture> pictures = TakeTestPresentedPictures();
  ASSERT_EQ(pictures.size(), 7u);
  for (const TestPresentedPicture& picture : pictures) {
    EXPECT_EQ(picture.pixels, Buffer().pixels);
    // Three sizes in one number, 40048168 here; height and pitch are below 1000, so they can't run
    // into each other.
    EXPECT_EQ(picture.width * 1000000 + picture.height * 1000 + picture.pitch,
              kWidth * 1000000u + kHeight * 1000 + kPitch);
  }
  // These counters run for the whole process, so exactly 7 holds only while this is the first case
  // to hand over frames.
  EXPECT_EQ(gRenderStatistics.picturesPresented.load(), 7u);
  EXPECT_EQ(gRenderStatistics.framesRendered.load(), 7u);
  // Every row of the last frame's clear, whichever band drew it.
  uint32_t wrong = 0;
  for (uint32_t y = 0; y < kHeight; y++)
    for (uint32_t x = 0; x < kWidth; x++) wrong += Buffer().pixels[y * kPitch / 4 + x] != 0xFF070707u;
  EXPECT_EQ(wrong, 0u);

  // Frames 4 and 6 only: every second one, within 4 to 6; each file the whole picture, pitch included.
  for (uint32_t frame = 1; frame <= 7; frame++) {
    std::string name = folder_ + "/frame_0000" + std::to_string(frame) + ".bgra";
    std::string bytes = ReadFile(name);
    bool dumped = frame == 4 || frame == 6;
    ASSERT_EQ(bytes.size(), dumped ? kPitch * kHeight : 0u) << name;
    // Row 7, pixel 3 is byte 168 * 7 + 12 = 1188, the lowest colour byte. A dump written without
    // the 8 spare bytes per row would already fail the size check of 8064.
    if (dumped) EXPECT_EQ((uint8_t)bytes[kPitch * 7 + 4 * 3], frame) << name;
  }
  std::vector<std::string> log = TakeTestLog();
  EXPECT_EQ(CountLogLines(log, "INFO render: software renderer using 3 threads"), 1u);
  EXPECT_EQ(CountLogLines(log, "INFO dump frame_00004.bgra") + CountLogLines(log, "INFO dump frame_00006.bgra"), 2u);
}

TEST_F(RenderThreadTest, EveryBandDrawsItsStripOfEveryFrame) {
  WaitUntilIdle();
  TakeTestPresentedPictures();
  uint32_t frames = 300, wrongFrames = 0;
  for (uint32_t frame = 0; frame < frames; frame++) {
    // & binds tighter than |, so the mask cuts only the product and alpha stays FF. The factor is
    // odd, so the 300 colours all differ and a strip left over from another frame shows.
    RecordClearOfColour(0xFF000000 | (frame * 0x9E3779) & 0xFFFFFF);
    // The numbers are odd and start at 1001, outside the dump window of 4 to 6, so none of these
    // frames is written to disk.
    PresentAndHandOver(Buffer().resource, 1001 + 2 * frame, 0);
  }
  WaitUntilIdle();
  std::vector<TestPresentedPicture> pictures = TakeTestPresentedPictures();
  ASSERT_EQ(pictures.size(), frames);
  for (uint32_t frame = 0; frame < frames; frame++) {
    uint32_t colour = 0xFF000000 | (frame * 0x9E3779) & 0xFFFFFF;
    bool wrong = false;
    for (uint32_t y = 0; y < kHeight; y++) {
      uint32_t pixel;
      // One pixel per row, moving right with the row (row 41 takes pixel 1), so each strip is
      // sampled 16 times. The rows kept with the picture are needed because the buffer itself
      // holds only the last frame.
      memcpy(&pixel, pictures[frame].rows.data() + y * kPitch + 4 * (y % kWidth), 4);
      wrong |= pixel != colour;
    }
    wrongFrames += wrong;
  }
  EXPECT_EQ(wrongFrames, 0u);
}

TEST_F(RenderThreadTest, ABusyRendererDropsOnlyFramesThatAreNotDumped) {
  WaitUntilIdle();
  TakeTestPresentedPictures();
  // A frame whose one draw another thread holds keeps the renderer busy until it lets go.
  RecordedFrame* held = FrameBeingRecorded();
  DrawRecord* record = (DrawRecord*)PageAlloc(sizeof(DrawRecord));
  // Marked as claimed but not done, the draw looks like one that another thread is still working
  // on, so the frame can't finish.
  record->claim.store(kDrawClaimed);
  DrawRecord** draws = (DrawRecord**)PageAlloc(sizeof(DrawRecord*));
  draws[0] = record;
  held->draws = draws;
  held->drawCapacity = 1;
  held->drawCount = 1;
  // Handed over without a present, so this frame adds no picture to the count at the end.
  HandOverFrame(0, 0);
  // The drop counter also runs for the whole process, so the checks compare with its value here.
  uint32_t dropped = gFrameHandOver.framesDropped.load();

  RecordClearOfColour(0xFF111111);
  gBigTitlePictureSeen = gPromptPicturesSeenMask = gSmallPromptSeen = 1;
  PresentAndHandOver(Buffer().resource, 7, 1);  // not dumped: dropped at once
  EXPECT_EQ(gBigTitlePictureSeen + gPromptPicturesSeenMask + gSmallPromptSeen, 0u) << "the frame's marks are cleared";
  EXPECT_EQ(gFrameHandOver.framesDropped.load(), dropped + 1);
  // The release has to come from a second thread: this one is held inside the next
  // PresentAndHandOver until the renderer is free.
  std::thread other([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    record->claim.store(kDrawDone);
  });
  RecordClearOfColour(0xFF222222);
  PresentAndHandOver(Buffer().resource, 4, 1);  // dumped: waits for the renderer instead
  other.join();
  WaitUntilIdle();
  EXPECT_EQ(gFrameHandOver.framesDropped.load(), dropped + 1);
  std::vector<TestPresentedPicture> pictures = TakeTestPresentedPictures();
  // Only frame 4 was presented: the held frame had no present and frame 7 was dropped.
  EXPECT_EQ(pictures.size(), 1u);
  EXPECT_EQ(Buffer().pixels[0], 0xFF222222u);
}

// Asks FrameDumpDue directly, without rendering. The debug frame adds four multiples of 30,
// starting with the first one not below it: 31 gives 60 to 150, 30 gives 30 to 120. In the last
// row 300 is due by both rules and still appears once.
TEST(FrameDumps, TheFramesDumpedAndNeverDropped) {
  struct Case {
    uint32_t every, window, first, last, debug;
    std::vector<uint32_t> due;  // of frames 0 to 400
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0, {}},
      {100, 0, 0, 0, 0, {0, 100, 200, 300, 400}},
      {10, 1, 100, 200, 0, {100, 110, 120, 130, 140, 150, 160, 170, 180, 190, 200}},
      {0, 0, 0, 0, 31, {60, 90, 120, 150}},
      {0, 0, 0, 0, 30, {30, 60, 90, 120}},
      {150, 1, 1, 300, 290, {150, 300, 330, 360, 390}},
  };
  HostOptions saved = gHostOptions;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.every * 1000 + c.debug);
    gHostOptions.dumpEvery = c.every;
    gHostOptions.debugFrame = c.debug;
    gFrameDumpWindow.first.store(c.window != 0 ? c.first : 0);
    // Without a window the range is 0 to 0xFFFFFFFF, which shuts no frame out.
    gFrameDumpWindow.last.store(c.window != 0 ? c.last : 0xFFFFFFFF);
    std::vector<uint32_t> due;
    for (uint32_t frame = 0; frame <= 400; frame++)
      if (FrameDumpDue(frame)) due.push_back(frame);
    EXPECT_EQ(due, c.due);
  }
  gHostOptions = saved;
  // The window is held apart from the options, so restoring those doesn't bring it back; 4 and 6
  // are the limits the suite above runs with.
  gFrameDumpWindow.first.store(4);
  gFrameDumpWindow.last.store(6);
}

}  // namespace
