// The vertex jobs on the tests' platform: the pool's size policy, the ring's limit with its workers
// held, and the frame of a draw's processing (its output buffer and claim).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/vertex/vertex_jobs.h"
#include "runtime/platform.h"
#include "test_platform.h"

namespace {

TEST(VertexPool, ItsSizeFollowsTheProcessorsAndTheOption) {
  struct Case {
    uint32_t processors, option;
    uint32_t workers, spin;
    const char* line;
  };
  const Case cases[] = {
      {1, 0, 1, 0, "render: vertex processing on 1 worker thread"},
      {2, 0, 1, 0, "render: vertex processing on 1 worker thread"},
      {4, 0, 2, 0, "render: vertex processing on 2 worker threads"},
      {5, 0, 3, 0, "render: vertex processing on 3 worker threads"},
      {6, 0, 4, 1, "render: vertex processing on 4 worker threads"},
      {16, 0, 4, 1, "render: vertex processing on 4 worker threads"},
      // The option counts the game thread.
      {8, 1, 0, 0, "render: vertex processing on 0 worker threads (game thread)"},
      {8, 2, 1, 1, "render: vertex processing on 1 worker thread"},
      {4, 2, 1, 0, "render: vertex processing on 1 worker thread"},
      {2, 3, 2, 0, "render: vertex processing on 2 worker threads"},
      {4, 20, 8, 0, "render: vertex processing on 8 worker threads"},
      {6, 20, 8, 1, "render: vertex processing on 8 worker threads"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.processors) + " processors, option " + std::to_string(c.option));
    VertexPoolPolicy policy = ChooseVertexPool(c.processors, c.option);
    EXPECT_EQ(policy.workers, c.workers);
    EXPECT_EQ(policy.spin, c.spin);
    EXPECT_EQ(policy.makeSemaphore, c.option == 1 ? 0u : 1u);
    EXPECT_STREQ(policy.line, c.line);
  }
}

class HeldRingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One worker that never runs: nothing leaves the ring but what the test pops.
    records = (DrawRecord*)PageAlloc(kRecords * sizeof(DrawRecord));
    ASSERT_NE(records, nullptr);
    for (uint32_t i = 0; i < kRecords; i++) records[i].claim.store(kDrawRecording);
    gVertexJobRing.workerCount = 1;
  }
  void TearDown() override {
    while (PopVertexJob() != nullptr) {}
    gVertexJobRing.workerCount = 0;
    gVertexJobRing.producer.store(0);
    gVertexJobRing.consumer.store(0);
    PageFree(records, kRecords * sizeof(DrawRecord));
  }
  static constexpr uint32_t kRecords = 16400;
  DrawRecord* records = nullptr;
};

TEST_F(HeldRingTest, TheDrawAfter16382QueuedOnesIsProcessedOnTheGameThread) {
  // Counters far along, so that the limit holds across their wrap.
  gVertexJobRing.producer.store(0xFFFFFF00u);
  gVertexJobRing.consumer.store(0xFFFFFF00u);
  for (uint32_t i = 0; i < 16382; i++) {
    records[i].vertexCount = 3;
    QueueVertexJob(&records[i]);
    ASSERT_EQ(records[i].claim.load(), (uint32_t)kDrawQueued) << i;
  }
  records[16382].vertexCount = 3;
  QueueVertexJob(&records[16382]);
  EXPECT_EQ(records[16382].claim.load(), (uint32_t)kDrawDone) << "processed at once";
  EXPECT_EQ(gGameThreadVertexContext.record, &records[16382]);

  // One taken out makes room for one more.
  EXPECT_EQ(PopVertexJob(), &records[0]);
  QueueVertexJob(&records[16383]);
  EXPECT_EQ(records[16383].claim.load(), (uint32_t)kDrawQueued);
  // The rest come out in order, then the ring is empty.
  for (uint32_t i = 1; i < 16382; i++) ASSERT_EQ(PopVertexJob(), &records[i]) << i;
  EXPECT_EQ(PopVertexJob(), &records[16383]);
  EXPECT_EQ(PopVertexJob(), nullptr);
}

TEST_F(HeldRingTest, ADebuggedDrawIsProcessedAtOnceAndWithoutWorkersEveryDrawIs) {
  records[0].debugDraw = 1;
  QueueVertexJob(&records[0]);
  EXPECT_EQ(records[0].claim.load(), (uint32_t)kDrawDone);
  gVertexJobRing.workerCount = 0;
  QueueVertexJob(&records[1]);
  EXPECT_EQ(records[1].claim.load(), (uint32_t)kDrawDone);
  EXPECT_EQ(PopVertexJob(), nullptr);
}

TEST(ProcessDrawVertices, TheOutputBufferFollowsTheCopiedRangeAndOnlyGrows) {
  auto* context = (VertexWorkerContext*)PageAlloc(sizeof(VertexWorkerContext));
  auto* record = (DrawRecord*)PageAlloc(sizeof(DrawRecord));
  struct Case {
    uint32_t vertices;    // the copied range
    uint32_t primitive;   // the game's count, which the buffer does not follow
    uint32_t refuseFrom;  // PageAlloc refuses blocks this big (0: never)
    uint32_t capacity;
  };
  const Case cases[] = {
      {10, 5000, 0, 1034},
      {1034, 1, 0, 1034},  // fits
      {2000, 3, 0, 3024},
      {500, 9000, 0, 3024},  // never shrunk
      {100000, 3, 4096, 0},  // refused: no buffer, no triangles
      {20, 3, 0, 1044},      // the next draw tries again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vertices);
    gTestSwitches.refusePagesFrom = c.refuseFrom;
    record->vertexCount = c.vertices;
    record->primitiveCount = c.primitive;
    record->triangleCount = 7, record->indexCount = 8, record->placedCount = 9;
    record->claim.store(kDrawClaimed);
    ProcessDrawVertices(context, record);
    EXPECT_EQ(context->outputCapacity, c.capacity);
    EXPECT_EQ(context->output != nullptr, c.capacity != 0);
    if (c.capacity != 0) EXPECT_TRUE(TestPageIsAllocated(&context->output[c.capacity - 1]));
    EXPECT_EQ(context->record, record);
    EXPECT_EQ(record->claim.load(), (uint32_t)kDrawDone);
    // Until the transform stages exist every draw ends with nothing to draw.
    EXPECT_EQ(record->triangleCount, 0u);
    EXPECT_EQ(record->indexCount, 0u);
    EXPECT_EQ(record->placedCount, 0u);
  }
  gTestSwitches = {};
  PageFree(context->output, context->outputCapacity * sizeof(ScreenVertex));
  PageFree(context, sizeof(VertexWorkerContext));
  PageFree(record, sizeof(DrawRecord));
}

}  // namespace
