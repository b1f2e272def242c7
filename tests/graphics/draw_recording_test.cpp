// The draw recorder over a fake block of the game's memory and the host's device slots: what a draw
// copies (its vertex range, streams and rebased indices), when it is dropped, how the frame's
// records grow and are reused, an arena that refuses, and the program decoded once per shader.
// Every draw here is processed on the game thread (--vertex-threads 1).
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/game_addresses.h"
#include "graphics/device_state.h"
#include "graphics/direct3d/direct3d_entry_points.h"
#include "graphics/direct3d/frame_pacing.h"
#include "graphics/direct3d/vertex_shaders.h"
#include "graphics/draw_recording.h"
#include "graphics/frame_recording.h"
#include "graphics/host_address.h"
#include "graphics/vertex/vertex_jobs.h"
#include "graphics/vertex/vertex_program.h"
#include "graphics_fixture.h"
#include "render_thread_stand_in.h"
#include "runtime/host_options.h"
#include "runtime/platform.h"
#include "runtime/settings.h"
#include "test_platform.h"

namespace {

// Position and diffuse colour: 16 bytes a vertex in stream 0.
constexpr uint32_t kFormatXyzDiffuse = 0x42;
constexpr uint32_t kStride = 16;

class DrawRecordingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gHostOptions.vertexThreads = 1;
    gHostOptions.debugFrame = 0;
    EnsureRenderThreadIdle();
    ResetRecordingForTest();
    ResetDrawRecorderForTest();
    ResetVertexShaders();
    TakeTestLog();
    gDevice = {};
    for (float* m : {gDevice.transforms[0], gDevice.transforms[1], gDevice.transforms[6]}) {
      for (uint32_t i = 0; i < 4; i++) m[5 * i] = 1.0f;
    }
    backBuffer = MakeTestResource(kResourceSurface, 640, 480, 30);
    gDevice.backBuffer = backBuffer;
    gDevice.viewport = {0, 0, 640, 480, 0.0f, 1.0f};
    gDevice.vertexShader = kFormatXyzDiffuse;
    UseBuffer(1000);
  }
  void TearDown() override {
    gTestSwitches = {};
    FreeTestResource(buffer);
    FreeTestResource(backBuffer);
    ResetVertexShaders();
  }

  // A vertex buffer of count vertices; byte b of vertex v holds (v * 7 + b) & 0xFF.
  void UseBuffer(uint32_t count) {
    FreeTestResource(buffer);
    buffer = MakeTestResource(kResourceVertexBuffer, count * kStride / 4, 1, 0);
    uint8_t* bytes = AtAddress<uint8_t>(buffer->storage);
    for (uint32_t v = 0; v < count; v++) {
      for (uint32_t b = 0; b < kStride; b++) bytes[v * kStride + b] = (uint8_t)(v * 7 + b);
    }
    gDevice.streams[0] = {buffer, kStride};
  }

  DrawRecord* LastDraw() {
    RecordedFrame* frame = FrameBeingRecorded();
    return frame->drawCount == 0 ? nullptr : frame->draws[frame->drawCount - 1];
  }

  // The record's copy of stream 0 equals vertices first.. of the buffer.
  void ExpectStreamHolds(const DrawRecord* record, uint32_t first, uint32_t bytes) {
    ASSERT_EQ(record->streamBytes[0], bytes);
    ASSERT_NE(record->streamData[0], 0u);
    EXPECT_EQ(
        memcmp(AtAddress<uint8_t>(record->streamData[0]), AtAddress<uint8_t>(buffer->storage) + first * kStride, bytes),
        0);
  }

  FakeGuestMemory guest;
  HostResource* backBuffer = nullptr;
  HostResource* buffer = nullptr;
};

std::vector<uint32_t> IndexList(const DrawRecord* record, uint32_t count) {
  const uint32_t* list = AtAddress<uint32_t>(record->indices);
  return std::vector<uint32_t>(list, list + count);
}

TEST_F(DrawRecordingTest, AnIndexedDrawCopiesOnlyItsRangeAndRebasesItsIndices) {
  struct Case {
    uint32_t base;
    std::vector<uint16_t> indices;
    uint32_t lowest;
    std::vector<uint32_t> recorded;
  };
  const Case cases[] = {
      {0, {100, 101, 102, 103}, 100, {0, 1, 2, 3}},
      {0, {103, 100, 102, 101, 100}, 100, {3, 0, 2, 1, 0}},
      {50, {100, 101, 102, 103}, 150, {0, 1, 2, 3}},
      {900, {7, 3, 5}, 903, {4, 0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    gDevice.baseVertexIndex = c.base;
    uint32_t count = (uint32_t)c.indices.size();
    RecordDraw(5, count, c.indices.data(), 0);
    DrawRecord* record = LastDraw();
    ASSERT_NE(record, nullptr);
    uint32_t span = c.recorded.empty() ? 0 : 1 + *std::max_element(c.recorded.begin(), c.recorded.end());
    EXPECT_EQ(record->primitiveCount, count);
    EXPECT_EQ(record->vertexCount, span);
    EXPECT_EQ(IndexList(record, count), c.recorded);
    // Every vertex of the range and nothing more: the stride for each step and the inputs' 16 bytes.
    ExpectStreamHolds(record, c.lowest, kStride * (span - 1) + 16);
    EXPECT_EQ(record->claim.load(), (uint32_t)kDrawDone);
  }
}

TEST_F(DrawRecordingTest, ADrawWithoutIndicesCopiesItsVerticesFromStart) {
  RecordDraw(5, 3, nullptr, 10);
  DrawRecord* record = LastDraw();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->indices, 0u);
  EXPECT_EQ(record->vertexCount, 3u);
  ExpectStreamHolds(record, 10, 48);
  // The record is announced and was processed once on this thread.
  std::vector<uint32_t> kinds = CommandKinds(FrameBeingRecorded());
  ASSERT_EQ(kinds, std::vector<uint32_t>{kCmdDraw});
  const RenderCommand* entry = (const RenderCommand*)FrameBeingRecorded()->commands;
  EXPECT_EQ(*(const uint32_t*)(entry + 1), AddressOf(record));
  EXPECT_EQ(gDrawRecordingStatistics.draws, 1u);
  EXPECT_EQ(gDrawRecordingStatistics.vertices, 3u);
  EXPECT_EQ(backBuffer->contentVersion.load(), 1u);
}

TEST_F(DrawRecordingTest, AVertexRangeOverAMillionIsDropped) {
  struct Case {
    uint32_t count;
    bool kept;
  };
  // Without indices the range is start to start + count - 1.
  const Case cases[] = {{1000000, true}, {1000001, false}, {1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    TakeTestLog();
    uint32_t before = FrameBeingRecorded()->drawCount;
    RecordDraw(5, c.count, nullptr, 0);
    std::vector<std::string> log = TakeTestLog();
    EXPECT_EQ(FrameBeingRecorded()->drawCount, before + (c.kept ? 1 : 0));
    EXPECT_EQ(CountLogLines(log, "WARN render: absurd vertex range 0-1000000"), c.kept ? 0u : 1u);
    if (c.kept) {
      EXPECT_EQ(LastDraw()->vertexCount, c.count);
      // The buffer holds 1000 vertices: the copy stops at its end.
      ExpectStreamHolds(LastDraw(), 0, c.count == 1 ? 16 : 1000 * kStride);
    }
  }
}

// The pool is set up on the first draw of the run; asking the system its processor count on every
// later draw cost more than the rest of the recording.
TEST_F(DrawRecordingTest, OnlyTheFirstDrawOfTheRunSetsUpTheWorkers) {
  RecordDraw(5, 3, nullptr, 0);
  ASSERT_EQ(gVertexJobRing.started.load(), 1u);
  uint32_t asked = TestProcessorCountCalls();
  for (uint32_t i = 0; i < 50; i++) RecordDraw(5, 3, nullptr, 0);
  EXPECT_EQ(TestProcessorCountCalls(), asked);
  EXPECT_EQ(FrameBeingRecorded()->drawCount, 51u);
}

TEST_F(DrawRecordingTest, AStreamIsCutAtItsBuffersEnd) {
  UseBuffer(10);
  struct Case {
    uint32_t start, count;
    uint32_t bytes;  // copied
  };
  const Case cases[] = {
      {0, 10, 160},  // all of it
      {8, 4, 32},    // vertices 8 and 9 only
      {9, 1, 16},
      {10, 2, 0},  // starts at the end
      {12, 2, 0},  // starts past it
      // A start whose byte offset passes 4 GB: the 64-bit product keeps it past the buffer.
      {0x10000000, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    RecordDraw(5, c.count, nullptr, c.start);
    DrawRecord* record = LastDraw();
    EXPECT_EQ(record->streamBytes[0], c.bytes);
    EXPECT_EQ(record->streamData[0] != 0, c.bytes != 0);
    EXPECT_EQ(record->streamStride[0], kStride);
    if (c.bytes != 0) ExpectStreamHolds(record, c.start, c.bytes);
    for (uint32_t s = 1; s < 16; s++) EXPECT_EQ(record->streamData[s], 0u) << s;
  }
  // A base vertex index near 4 G: index + base passes 32 bits and lands far past the buffer.
  gDevice.baseVertexIndex = 0xFFFFFFF0u;
  const uint16_t indices[] = {0x20, 0x21};
  RecordDraw(5, 2, indices, 0);
  EXPECT_EQ(LastDraw()->vertexCount, 2u);
  EXPECT_EQ(LastDraw()->streamBytes[0], 0u);
  EXPECT_EQ(IndexList(LastDraw(), 2), (std::vector<uint32_t>{0, 1}));
}

TEST_F(DrawRecordingTest, The257thDrawGrowsTheArrayAndEarlierRecordsAreReused) {
  RecordedFrame* frame = FrameBeingRecorded();
  uint32_t carved = DrawRecordsCarved();
  for (uint32_t i = 0; i < 256; i++) RecordDraw(5, 3, nullptr, 0);
  EXPECT_EQ(frame->drawCapacity, 256u);
  std::vector<DrawRecord*> first(frame->draws, frame->draws + 256);
  RecordDraw(5, 3, nullptr, 0);
  EXPECT_EQ(frame->drawCapacity, 512u);
  EXPECT_EQ(frame->drawCount, 257u);
  EXPECT_EQ(std::vector<DrawRecord*>(frame->draws, frame->draws + 256), first);
  EXPECT_EQ(DrawRecordsCarved() - carved, 257u);
  // Records are whole slots apart, each in a block of 64.
  EXPECT_EQ((uintptr_t)first[1] - (uintptr_t)first[0], (uintptr_t)kDrawRecordSlotBytes);

  // The next frame on this buffer reuses every record: nothing new is carved.
  DiscardRecordedFrame(frame);
  for (uint32_t i = 0; i < 300; i++) RecordDraw(5, 3, nullptr, 0);
  EXPECT_EQ(frame->drawCapacity, 512u);
  EXPECT_EQ(std::vector<DrawRecord*>(frame->draws, frame->draws + 256), first);
  EXPECT_EQ(DrawRecordsCarved() - carved, 300u);
}

TEST_F(DrawRecordingTest, AnArenaThatRefusesLeavesAnEmptyFinishedRecordAndNoCommand) {
  gTestSwitches.refuseReserve = 1;
  RecordDraw(5, 3, nullptr, 0);
  RecordedFrame* frame = FrameBeingRecorded();
  ASSERT_EQ(frame->drawCount, 1u);
  DrawRecord* record = frame->draws[0];
  EXPECT_EQ(record->claim.load(), (uint32_t)kDrawDone);
  EXPECT_EQ(record->triangleCount, 0u);
  EXPECT_EQ(record->placedCount, 0u);
  EXPECT_EQ(record->indexCount, 0u);
  EXPECT_EQ(record->storageBlock, 0u);
  EXPECT_EQ(CommandKinds(frame), std::vector<uint32_t>{});
  EXPECT_EQ(gDrawRecordingStatistics.draws, 0u);

  // Once the arena gives room again the next draw is recorded in full.
  gTestSwitches.refuseReserve = 0;
  RecordDraw(5, 3, nullptr, 0);
  EXPECT_EQ(CommandKinds(frame), std::vector<uint32_t>{kCmdDraw});
  EXPECT_NE(frame->draws[1]->storageBlock, 0u);
}

TEST_F(DrawRecordingTest, EachKindOfDroppedDrawLogsItsFirstFive) {
  // A shader with a program of no slots: the copy exists, but there is nothing to run.
  const uint32_t declaration[] = {0x20000000, 0x40420000, 0xFFFFFFFF};
  const uint32_t emptyProgram[] = {0x00000000};
  uint32_t emptyHandle = 0;
  CreateVertexShader(declaration, emptyProgram, &emptyHandle, 0);
  TakeTestLog();
  struct Case {
    uint32_t shader;
    uint32_t count;
    const char* line;
  };
  const Case cases[] = {
      {kTooManyShadersHandle, 3, "WARN render: unknown vertex shader 1011"},
      {emptyHandle, 3, "WARN render: programmable vertex shader 1 without a program skipped"},
      {kFormatXyzDiffuse, 2000000, "WARN render: absurd vertex range 0-1999999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    gDevice.vertexShader = c.shader;
    for (int i = 0; i < 7; i++) RecordDraw(5, c.count, nullptr, 0);
    std::vector<std::string> log = TakeTestLog();
    EXPECT_EQ(CountLogLines(log, c.line), 5u);
    size_t warnings =
        std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("WARN", 0) == 0; });
    EXPECT_EQ(warnings, 5u);
  }
  EXPECT_EQ(FrameBeingRecorded()->drawCount, 0u);
  // A draw of no vertices is dropped without a word.
  gDevice.vertexShader = kFormatXyzDiffuse;
  RecordDraw(5, 0, nullptr, 0);
  EXPECT_EQ(FrameBeingRecorded()->drawCount, 0u);
  EXPECT_EQ(TakeTestLog(), std::vector<std::string>{});
}

TEST_F(DrawRecordingTest, AShadersProgramIsDecodedOnceForAllItsDraws) {
  const uint32_t declaration[] = {0x20000000, 0x40420000, 0xFFFFFFFF};
  // Three slots: the u16 at byte 2 counts them.
  uint32_t program[1 + 12] = {3u << 16};
  for (uint32_t i = 1; i <= 12; i++) program[i] = 0x9E3779B9u * i;
  uint32_t handle = 0;
  CreateVertexShader(declaration, program, &handle, 0);
  gDevice.vertexShader = handle;
  for (uint32_t i = 0; i < 40; i++) gDevice.vertexConstants[i][0] = (float)i;

  RecordDraw(5, 3, nullptr, 0);
  const VertexShaderRecord* layout = GetVertexLayout(handle, nullptr);
  uint32_t decoded = layout->decodedProgram;
  ASSERT_NE(decoded, 0u);
  for (int i = 0; i < 20; i++) RecordDraw(5, 3, nullptr, 0);
  EXPECT_EQ(layout->decodedProgram, decoded);

  const DecodedVertexOp* ops = AtAddress<DecodedVertexOp>(decoded);
  for (uint32_t i = 0; i < 3; i++) {
    DecodedVertexOp expected = DecodeVertexOp((const uint8_t*)&program[1 + 4 * i]);
    EXPECT_EQ(memcmp(&ops[i], &expected, sizeof(expected)), 0) << i;
  }
  DrawRecord* record = LastDraw();
  EXPECT_EQ(record->layout.decodedProgram, decoded);
  EXPECT_EQ(record->programInstructions, 3u);
  // The constants ride in the draw's block, after the stream copy.
  ASSERT_NE(record->programConstants, 0u);
  EXPECT_EQ(memcmp(AtAddress<void>(record->programConstants), gDevice.vertexConstants, kDrawProgramRoom), 0);
  EXPECT_EQ(record->storageUsed, 48u + kDrawProgramRoom);
  EXPECT_EQ(gDrawRecordingStatistics.programVertices, 21u * 3);
}

TEST_F(DrawRecordingTest, TheMatricesAndTheClassificationGoWithTheDraw) {
  // World moves by (1, 2, 3), view scales by 2, projection is perspective (its [2][3] is 1).
  float* world = gDevice.transforms[6];
  world[12] = 1.0f, world[13] = 2.0f, world[14] = 3.0f;
  float* view = gDevice.transforms[0];
  view[0] = view[5] = view[10] = 2.0f;
  float* projection = gDevice.transforms[1];
  projection[11] = 1.0f;
  projection[15] = 0.0f;
  // A depth surface with depth test on.
  gDevice.depthSurfaceSlot = backBuffer;
  guest.RenderState(124) = 1;

  struct Case {
    uint32_t gameState;
    uint32_t racing, frontEnd;
  };
  const Case cases[] = {{0x20, 1, 0}, {0x8, 0, 1}, {0x2000, 0, 1}, {0x40, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gameState);
    guest.Word(GAME_STATE_WORD) = c.gameState;
    gFullScreen3DDrawSeen = 0;
    RecordDraw(5, 3, nullptr, 0);
    DrawRecord* record = LastDraw();
    EXPECT_EQ(record->racing, c.racing);
    EXPECT_EQ(record->frontEnd, c.frontEnd);
    EXPECT_EQ(record->widescreen, 1u);
    EXPECT_EQ((record->classification & kDrawClassRacing) != 0, c.racing != 0);
    EXPECT_EQ(gFullScreen3DDrawSeen, 1u);
    // The point (1, 1, 1) through world x view x projection: (4, 6, 8) then w = z = 8.
    const float* m = record->composite;
    float x = m[0] + m[4] + m[8] + m[12], y = m[1] + m[5] + m[9] + m[13];
    float z = m[2] + m[6] + m[10] + m[14], w = m[3] + m[7] + m[11] + m[15];
    EXPECT_FLOAT_EQ(x, 4.0f);
    EXPECT_FLOAT_EQ(y, 6.0f);
    EXPECT_FLOAT_EQ(z, 8.0f);
    EXPECT_FLOAT_EQ(w, 8.0f);
    EXPECT_FLOAT_EQ(record->depth[14], 6.0f) << "world x view: the fog distance's translation";
    EXPECT_FLOAT_EQ(record->lighting[13], 2.0f);
  }
  // Half the target's width is no full-screen 3D draw.
  gDevice.viewport = {0, 0, 320, 480, 0.0f, 1.0f};
  gFullScreen3DDrawSeen = 0;
  RecordDraw(5, 3, nullptr, 0);
  EXPECT_EQ(gFullScreen3DDrawSeen, 0u);
}

TEST_F(DrawRecordingTest, TheDebugFramesDrawsAreMarked) {
  gFrameNumber.store(5);
  gHostOptions.debugFrame = 6;
  RecordDraw(5, 3, nullptr, 0);
  EXPECT_EQ(LastDraw()->debugDraw, 0u);
  gHostOptions.debugFrame = 5;
  RecordDraw(5, 3, nullptr, 0);
  EXPECT_EQ(LastDraw()->debugDraw, 1u);
  EXPECT_EQ(LastDraw()->frameNumber, 5u);
  gHostOptions.debugFrame = 0;
  gFrameNumber.store(0);
}

TEST(MatrixMultiply, RowTimesColumnInRowMajorOrder) {
  // a x b with out[i][j] = sum of a[i][k] b[k][j], against products worked by hand.
  const float a[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const float b[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 1, 1, 1};
  const float ab[16] = {6, 10, 16, 4, 18, 26, 36, 8, 30, 42, 56, 12, 42, 58, 76, 16};
  const float ba[16] = {2, 4, 6, 8, 15, 18, 21, 24, 36, 40, 44, 48, 28, 32, 36, 40};
  float out[16];
  MatrixMultiply4x4(a, b, out);
  for (int i = 0; i < 16; i++) EXPECT_FLOAT_EQ(out[i], ab[i]) << i;
  MatrixMultiply4x4(b, a, out);
  for (int i = 0; i < 16; i++) EXPECT_FLOAT_EQ(out[i], ba[i]) << i;
}

TEST(RowBuckets, RowsAreCountedAboveTheNewestHighlight) {
  uint32_t now = CurrentFrameNumber() + 10;
  struct Entry {
    uint32_t slot;
    RowBucket bucket;
  };
  struct Case {
    const char* what;
    std::vector<Entry> entries;
    int32_t expected;
  };
  const Case cases[] = {
      {"no highlight", {{1, {100, 0, now}}}, -1},
      {"a highlight too old", {{1, {100, 1, now - 5}}, {2, {40, 0, now - 5}}}, -1},
      {"rows above, beside and below",
       {{10, {200, 1, now}}, {1, {100, 0, now}}, {2, {191.9f, 0, now - 1}}, {3, {192, 0, now}}, {4, {300, 0, now}}},
       2},
      {"rows of frames too far from the highlight's", {{10, {200, 1, now - 2}}, {1, {100, 0, now}}}, 0},
      {"the newest highlight wins",
       {{10, {200, 1, now - 3}}, {11, {120, 1, now}}, {1, {100, 0, now}}, {2, {150, 0, now}}},
       1},
  };
  gFrameNumber.store(now);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (RowBucket& bucket : gRowBuckets) bucket = {0, 0, 0};
    for (const Entry& entry : c.entries) gRowBuckets[entry.slot] = entry.bucket;
    EXPECT_EQ(CountRowsAboveNewest(), c.expected);
  }
  for (RowBucket& bucket : gRowBuckets) bucket = {0, 0, 0};
  gFrameNumber.store(0);
}

}  // namespace
