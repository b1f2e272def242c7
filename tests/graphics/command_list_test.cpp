// The command list of a recorded frame: entry sizes, growth, the recorders' commands and the
// memory figure.
#include <gtest/gtest.h>

#include <string.h>

#include "game/game_addresses.h"
#include "graphics/device_state.h"
#include "graphics/draw_state.h"
#include "graphics/frame_recording.h"
#include "graphics/host_address.h"
#include "graphics/vr/vr_bridge.h"
#include "graphics_fixture.h"
#include "render_thread_stand_in.h"
#include "runtime/host_options.h"
#include "runtime/platform.h"
#include "runtime/settings.h"
#include "test_platform.h"

namespace {

// Each test starts with nothing recorded and an empty log, so offsets into the command list can be
// worked out from zero. The frames and the log are globals that outlive a test, which is why the
// fixture clears them before each one.
class CommandListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The render thread comes to rest first, since the reset below changes frames that it may
    // still be reading.
    EnsureRenderThreadIdle();
    ResetRecordingForTest();
    TakeTestLog();
  }
};

}  // namespace

// An entry is an 8-byte head of kind and size, then the payload rounded up to a multiple of 4. A
// payload of 5 thus takes 8 + 8 = 16 bytes, and an empty one takes the 8 bytes of the head alone.
TEST_F(CommandListTest, EntrySizesByKind) {
  struct Case {
    uint32_t kind, payload, entry;
  };
  // The copy's payload is its 40-byte header and a block of 3 x 2 pixels of 4 bytes, 64 in all, so
  // its entry takes 72. The texture upload holds one 4-byte word and two stage records of 124
  // bytes, 252 in all, which makes 260.
  const Case cases[] = {
      {kCmdDrawState, 696, 704},
      {kCmdTriangle, 336, 344},
      {kCmdClear, 328, 336},
      {kCmdPresent, 28, 36},
      {kCmdCopyPixels, 40 + 3 * 2 * 4, 72},
      {kCmdReadBack, 20, 28},
      {kCmdFreeGuestMemory, 4, 12},
      {kCmdDraw, 4, 12},
      {kCmdUploadTextures, 4 + 2 * 124, 260},
      {kCmdBlank, 5, 16},  // rounded up to 4
      {kCmdBlank, 0, 8},
  };
  // The payload records are the sizes the renderers read.
  EXPECT_EQ(sizeof(CmdDrawStatePayload), 696u);
  EXPECT_EQ(sizeof(CmdTrianglePayload), 336u);
  EXPECT_EQ(sizeof(CmdClearPayload), 328u);
  EXPECT_EQ(sizeof(CmdPresentPayload), 28u);
  EXPECT_EQ(sizeof(CmdCopyPixelsHeader), 40u);
  EXPECT_EQ(sizeof(CmdReadBackPayload), 20u);
  EXPECT_EQ(sizeof(TextureStage), 124u);
  EXPECT_EQ(sizeof(DrawState), 692u);
  EXPECT_EQ(sizeof(DrawRecord), 2704u);

  RecordedFrame* frame = FrameBeingRecorded();
  uint32_t expectedUsed = 0;
  for (const Case& c : cases) {
    uint8_t* payload = (uint8_t*)AppendRenderCommand(c.kind, c.payload);
    // The append returns the payload's address, and the entry's head lies in the 8 bytes before
    // it.
    const RenderCommand* entry = (const RenderCommand*)(payload - 8);
    EXPECT_EQ((uint8_t*)entry, frame->commands + expectedUsed);
    EXPECT_EQ(entry->kind, c.kind);
    EXPECT_EQ(entry->size, c.entry) << "payload " << c.payload;
    expectedUsed += c.entry;
    EXPECT_EQ(frame->used, expectedUsed);
    EXPECT_EQ((uintptr_t)payload % 4, 0u);
  }
  // The eleven entries add up to 1828 bytes, so the first block of 1 MB has not grown.
  EXPECT_EQ(frame->capacity, 0x100000u);
}

// A command buffer the system refuses stops the run with a message that names it; the frame keeps
// the commands it had.
TEST_F(CommandListTest, ARefusedCommandBufferIsAFatalErrorThatNamesIt) {
  // The filled bytes are recorded while memory can still be had. The refusal then starts at the
  // size of the block that the next append has to ask for.
  struct Case {
    uint32_t filled;
    uint32_t refusedFrom;
    const char* message;
  };
  // An empty list asks for its first block, 1 MB or 1024 KB. With 64 bytes left, an entry of 8 +
  // 64 = 72 bytes does not fit, so the list asks for 2 MB, and the message names the new size and
  // not the old one.
  const Case cases[] = {
      {0, 0x100000, "out of memory for the frame's commands (1024 KB)"},
      {0x100000 - 64, 0x200000, "out of memory for the frame's commands (2048 KB)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ResetRecordingForTest();
    // The entry's head takes 8 bytes, so the payload is that much smaller and the list's fill
    // comes out exactly.
    if (c.filled != 0) AppendRenderCommand(kCmdBlank, c.filled - 8);
    RecordedFrame before = *FrameBeingRecorded();
    TakeTestLog();
    gTestSwitches.refusePagesFrom = c.refusedFrom;
    std::string text;
    EXPECT_TRUE(RunUntilFatalError([] { AppendRenderCommand(kCmdBlank, 64); }, &text));
    // The refusal ends before the checks, so that later cases and tests get their memory again.
    gTestSwitches = {};
    EXPECT_EQ(text, c.message);
    const RecordedFrame* frame = FrameBeingRecorded();
    EXPECT_EQ(frame->commands, before.commands);
    EXPECT_EQ(frame->used, before.used);
    EXPECT_EQ(frame->capacity, before.capacity);
    // The old block must still be there after the failure: growth may release it only once the
    // larger block exists. The first case has no old block to look at.
    if (before.commands != nullptr) EXPECT_TRUE(TestPageIsAllocated(before.commands));
  }
}

TEST_F(CommandListTest, GrowsByDoublingWhenTwentyFourBytesOfRoomAreMissing) {
  RecordedFrame* frame = FrameBeingRecorded();
  EXPECT_EQ(frame->commands, nullptr);
  // Fill to 28 bytes below 1 MB: a 4-byte payload then needs exactly the capacity, which is enough.
  uint8_t* first = (uint8_t*)AppendRenderCommand(kCmdBlank, 0x100000 - 28 - 8);
  // These marks lie at the start of the old block and show later whether growth carried the
  // contents over.
  memset(first, 0x5A, 16);
  ASSERT_EQ(frame->used, 0x100000u - 28);
  AppendRenderCommand(kCmdDraw, 4);
  EXPECT_EQ(frame->capacity, 0x100000u);
  // Now 16 bytes are left: 12 + 4 + 24 would pass the end, and the list doubles with its contents.
  *(uint32_t*)AppendRenderCommand(kCmdDraw, 4) = 0xC0FFEE;
  // The list was filled to 16 bytes below 1 MB. The next command needs its 4-byte payload and 24
  // bytes more, 28 in all, which passes the end by 12.
  EXPECT_EQ(frame->capacity, 0x200000u);
  EXPECT_EQ(frame->used, 0x100000u - 4);
  // Byte 8 is the first payload byte of the first entry, just behind its head.
  EXPECT_EQ(frame->commands[8], 0x5A);
  EXPECT_EQ(*(uint32_t*)(frame->commands + frame->used - 4), 0xC0FFEEu);
  EXPECT_EQ(CommandKinds(frame), (std::vector<uint32_t>{kCmdBlank, kCmdDraw, kCmdDraw}));

  // A payload larger than twice the capacity doubles until it fits.
  AppendRenderCommand(kCmdCopyPixels, 5 * 0x100000);
  // 5 MB on top of the 1 MB in use fits neither 2 MB nor 4 MB, so one append doubles the capacity
  // twice, to 8 MB.
  EXPECT_EQ(frame->capacity, 0x800000u);
}

TEST_F(CommandListTest, DrawMemoryCountsCommittedStorageAndRecords) {
  AddTestDraw(&gRecordedFrames[0], kDrawDone);
  AddTestDraw(&gRecordedFrames[0], kDrawDone);
  AddTestDraw(&gRecordedFrames[1], kDrawDone);
  gRecordedFrames[0].drawCount = 0;  // records kept for reuse still count
  // The two allocations ask for little more than 5 MB, yet 12 MB is expected below: the figure
  // counts storage committed in larger steps, not the bytes handed out.
  ASSERT_NE(DrawStorageAlloc(&gDrawStorageArenas[0], 5 * 0x100000), nullptr);
  ASSERT_NE(DrawStorageAlloc(&gDrawStorageArenas[1], 16), nullptr);
  uint32_t records = 0;
  // 12 MB is 12288 KB, and three records of 2704 bytes are 8112 bytes, or 7.9 KB. The sum is
  // rounded down to 12295.
  EXPECT_EQ(DrawMemoryHeldKB(&records), (12u * 0x100000 + 3 * 2704) / 1024);
  EXPECT_EQ(records, 3u);
}

namespace {

// Gives the recorders a 640 x 480 back buffer that belongs to a parent texture. No render target
// slot is set, so a clear lands on the back buffer.
class RecorderTest : public CommandListTest {
 protected:
  void SetUp() override {
    CommandListTest::SetUp();
    target = MakeTestResource(kResourceSurface, 640, 480, 30);
    parent = MakeTestResource(kResourceTexture, 640, 480, 30);
    target->parent = AddressOf(parent);
    // Wiping the device comes before the fields below are set, and it also drops whatever slots an
    // earlier test left.
    gDevice = {};
    gDevice.backBuffer = target;
    gDevice.viewport = {0, 0, 640, 480, 0.0f, 1.0f};
    gHostSettings.hudWide = 1;
    gVrHeadPoseInUse = 0;
  }
  void TearDown() override {
    // The global device lets go of the surface before it is freed, so that no pointer to it stays
    // behind.
    gDevice = {};
    FreeTestResource(target);
    FreeTestResource(parent);
  }
  // Reads back from the end of the list, so the last command must be a clear. It works because the
  // payload's 328 bytes are a multiple of 4 and no padding follows them.
  const CmdClearPayload* LastClear() {
    RecordedFrame* frame = FrameBeingRecorded();
    return (const CmdClearPayload*)(frame->commands + frame->used - sizeof(CmdClearPayload));
  }
  FakeGuestMemory guest;
  HostResource* target = nullptr;
  HostResource* parent = nullptr;
};

}  // namespace

TEST_F(RecorderTest, ClearKeepsSixteenRectanglesAndTheSnapshot) {
  ClearRectangle rectangles[20];
  for (int i = 0; i < 20; i++) rectangles[i] = {i, i + 1, i + 2, i + 3};
  // The right edge, 100 + 1000 = 1100, lies past the target's 640 and must be cut. The bottom
  // edge, 50 + 100 = 150, lies inside and stays.
  gDevice.viewport = {100, 50, 1000, 100, 0.0f, 1.0f};
  uint32_t version = target->contentVersion.load();
  RecordClear(20, rectangles, 0xF1, 0x80402010, 0.5f, 7);
  const CmdClearPayload* clear = LastClear();
  EXPECT_EQ(clear->rectangleCount, 16u);
  EXPECT_EQ(memcmp(clear->rectangles, rectangles, sizeof(clear->rectangles)), 0);
  EXPECT_EQ(clear->targetData, target->dataAddress);
  // 640 pixels of 4 bytes each.
  EXPECT_EQ(clear->targetPitch, 2560u);
  EXPECT_EQ(clear->targetWidth, 640u);
  EXPECT_EQ(clear->targetHeight, 480u);
  EXPECT_EQ(clear->targetFormat, 30u);
  EXPECT_EQ(clear->depthBuffer, gDrawStateSnapshot.depthBuffer);
  EXPECT_NE(clear->depthBuffer, 0u);
  EXPECT_EQ(clear->depthRowLength, 640u);
  EXPECT_EQ(clear->area[0], 100);
  EXPECT_EQ(clear->area[1], 50);
  EXPECT_EQ(clear->area[2], 640);  // clipped to the target
  EXPECT_EQ(clear->area[3], 150);
  EXPECT_EQ(clear->flags, 0xF1u);
  EXPECT_EQ(clear->colour, 0x80402010u);
  // Depth is recorded on a 24-bit scale as a whole number, so 0.5 becomes 8388608.
  EXPECT_EQ(clear->depth, 8388608.0f);
  EXPECT_EQ(clear->target, AddressOf(target));
  EXPECT_EQ(clear->layout, kClearLayoutWhole);
  EXPECT_EQ(clear->padding[0] | clear->padding[1] | clear->padding[2], 0);
  EXPECT_EQ(target->contentVersion.load(), version + 1);
  EXPECT_EQ(parent->contentVersion.load(), 1u);
  EXPECT_EQ(target->drawnTo.load(), 1u);
}

TEST_F(RecorderTest, ClearDepthIsClampedAndScaled) {
  struct Case {
    float z, depth;
  };
  // Values outside 0 to 1 go to the nearer end, and 1 gives 16777215, the largest 24-bit number.
  // NaN must come out as 0: it fails every ordered comparison, so a clamp written carelessly would
  // let it through.
  const Case cases[] = {{0.0f, 0.0f},
                        {1.0f, 16777215.0f},
                        {2.0f, 16777215.0f},
                        {-3.0f, 0.0f},
                        {0.25f, 4194304.0f},
                        {__builtin_nanf(""), 0.0f}};
  for (const Case& c : cases) {
    RecordClear(0, nullptr, 1, 0, c.z, 0);
    EXPECT_EQ(LastClear()->depth, c.depth) << c.z;
    EXPECT_EQ(LastClear()->rectangleCount, 0u);
  }
}

TEST_F(RecorderTest, ClearLayoutOfTheWideRaceHud) {
  // A left or right layout needs the racing state, the wide HUD, no head pose and a viewport
  // within the outer 34 percent of the target. Each of the last three rows breaks one of the first
  // three conditions with a viewport that would otherwise count as left.
  struct Case {
    uint32_t state;
    int32_t hudWide;
    uint32_t vrPose;
    uint32_t x, width;
    uint8_t layout;
  };
  const Case cases[] = {
      {0x20, 1, 0, 0, 640, kClearLayoutWhole},
      {0x20, 1, 0, 423, 217, kClearLayoutRight},  // 423 >= 0.66 x 640 = 422.4
      {0x20, 1, 0, 422, 218, kClearLayoutWhole},
      {0x20, 1, 0, 0, 217, kClearLayoutLeft},  // 217 <= 217.6
      {0x20, 1, 0, 0, 218, kClearLayoutWhole},
      {0x40, 1, 0, 0, 100, kClearLayoutWhole},  // not racing
      {0x20, 0, 0, 0, 100, kClearLayoutWhole},  // centred HUD
      {0x20, 1, 1, 0, 100, kClearLayoutWhole},  // a head pose steers the view
  };
  for (const Case& c : cases) {
    // All the inputs are set anew for each case, so no row depends on the one before it.
    guest.Word(GAME_STATE_WORD) = c.state;
    gHostSettings.hudWide = c.hudWide;
    gVrHeadPoseInUse = c.vrPose;
    gDevice.viewport = {c.x, 0, c.width, 480, 0.0f, 1.0f};
    RecordClear(0, nullptr, 0xF0, 0, 0.0f, 0);
    EXPECT_EQ(LastClear()->layout, c.layout) << "state " << c.state << " x " << c.x << " width " << c.width;
  }
}

TEST_F(RecorderTest, CopyPixelsCarriesTheBlock) {
  uint32_t pixels[6] = {1, 2, 3, 4, 5, 6};
  RecordCopyPixels(target, 10, 20, 30, 40, 3, 2, pixels);
  RecordedFrame* frame = FrameBeingRecorded();
  // The 40-byte header is followed by the block's 3 x 2 x 4 = 24 bytes. The 30 x 40 area given in
  // the call does not affect the entry's size.
  ASSERT_EQ(frame->used, 8u + 40 + 24);
  auto* copy = (const CmdCopyPixelsHeader*)(frame->commands + 8);
  EXPECT_EQ(copy->targetData, target->dataAddress);
  EXPECT_EQ(copy->targetWidth, 640u);
  EXPECT_EQ(copy->targetHeight, 480u);
  EXPECT_EQ(copy->left, 10u);
  EXPECT_EQ(copy->top, 20u);
  EXPECT_EQ(copy->width, 30u);
  EXPECT_EQ(copy->height, 40u);
  EXPECT_EQ(copy->blockWidth, 3u);
  EXPECT_EQ(copy->blockHeight, 2u);
  // The pixels themselves are in the list, directly behind the header, so the recorded command
  // does not need the caller's buffer.
  EXPECT_EQ(memcmp(copy + 1, pixels, sizeof(pixels)), 0);
}
